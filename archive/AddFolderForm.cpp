/*
 * Builds a fixed-size, right-to-left dialog with a name field and OK and Cancel buttons; after
 * acceptance the typed name is in EfolderName.
 */
#include "archive/AddFolderForm.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFAddFolder::TFAddFolder(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("إضافة مجلد"));
    setLayoutDirection(Qt::RightToLeft);
    setFixedSize(323, 177);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("اسم المجلد"), this), 0, 0, 1, 2);
    EfolderName = new QLineEdit(this);
    EfolderName->setObjectName(QStringLiteral("EfolderName"));
    EfolderName->setToolTip(QStringLiteral("الرجاء تحديد اسم المجلد هنا"));
    layout->addWidget(EfolderName, 1, 0, 1, 2);
    auto* ok = new QPushButton(QStringLiteral("موافق"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    auto* cancel = new QPushButton(QStringLiteral("إلغاء"), this);
    cancel->setObjectName(QStringLiteral("Button2"));
    layout->addWidget(ok, 2, 0);
    layout->addWidget(cancel, 2, 1);
    // OK with an empty name does nothing and the dialog stays open; only emptiness is checked, so
    // a name of spaces alone is accepted.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (!EfolderName->text().isEmpty())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}
