/*
 * Builds the fixed-size right-to-left message dialog and the static helper that fills one in and
 * runs it. The constructor lays out the icon, the word-wrapped text and the buttons.
 * ShowMessageBox makes a box on the stack, sets its caption, text and icon, and passes it to the
 * dialog service to run modally.
 */
#include "framework/controls/VyMsgU.h"

#include "core/KelDialogsU.h"
#include "core/KelFontsU.h"
#include "framework/mainform/KelFormU.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

TVyMsg::TVyMsg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TVyMsg"));
    setLayoutDirection(Qt::RightToLeft);
    setFont(KelFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(336, 145);
    auto* grid = new QGridLayout(this);
    ImageICON = new QLabel(this);
    ImageICON->setFixedSize(32, 32);
    Label_Win_Message = new QLabel(this);
    Label_Win_Message->setFont(KelFont(QStringLiteral("Tahoma"), 12));
    Label_Win_Message->setWordWrap(true);
    Label_Win_Message->setMinimumSize(261, 80);
    Label_Win_Message->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    BOk = new QPushButton(QStringLiteral("موافق"), this);
    BOk->setDefault(true);
    BCancel = new QPushButton(QStringLiteral("إلغاء"), this);
    // Cancel is created but hidden, so by default the box offers only OK; if shown, a click on it
    // rejects.
    BCancel->hide();
    // In a right-to-left layout column 0 is the right edge: the icon sits
    // at the top right in reading order.
    grid->addWidget(ImageICON, 0, 0, Qt::AlignTop);
    grid->addWidget(Label_Win_Message, 0, 1);
    auto* buttons = new QHBoxLayout;
    // Stretches on both sides centre the buttons under the text.
    buttons->addStretch();
    buttons->addWidget(BOk);
    buttons->addWidget(BCancel);
    buttons->addStretch();
    grid->addLayout(buttons, 1, 0, 1, 2);
    connect(BOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TVyMsg::ShowMessageBox(const QString& caption, const QString& text, int icon)
{
    // A local box with no parent: it lives only until the dialog service returns.
    TVyMsg box;
    box.setWindowTitle(caption);
    box.Label_Win_Message->setText(text);
    box.ImageICON->setPixmap(TKelForm::MessageIcon(icon).pixmap(32, 32));
    KelDialogs().exec(box);
}
