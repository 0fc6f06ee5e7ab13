// The start-up benchmark's baseline: a Qt program that shows a dialog of the
// login dialog's size, right to left, with a line of text and two buttons,
// and ends once it is painted.
#include "bench/KelFirstPaintU.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    TKelFirstPaint firstPaint;
    application.installEventFilter(&firstPaint);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QDialog dialog;
    dialog.setFixedSize(501, 294);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("اسم المستخدم"), &dialog));
    layout->addWidget(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog));
    return dialog.exec();
}
