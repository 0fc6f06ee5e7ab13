/*
 * Builds the change-password screen and checks its input. The constructor puts a save action on
 * the action bar, whose handler calls save, and adds a form of four line edits. PrepareScreen sets
 * the title and copies the application's user name into the read-only first field. save checks
 * that the two new entries match and are not empty, then asks the database to make the change, and
 * reports the result through the handler's failure flag and message.
 */
#include "framework/mainform/KelChPassU.h"

#include "core/KelAppU.h"
#include "core/kelDbU.h"
#include "framework/actions/KelactionsU.h"

#include <QFormLayout>
#include <QLineEdit>

TKelChPassF::TKelChPassF(QWidget* parent) : TVyPmaster(parent)
{
    // DoneMsg is set only when an application object exists; otherwise the action keeps whatever
    // it had.
    SaveAction = VyRActions->AddAction(TKelActionType::act_Custom, QStringLiteral("حفظ"));
    SaveAction->setObjectName(QStringLiteral("KelActionSave"));
    SaveAction->setToolTip(QStringLiteral("حفظ"));
    SaveAction->Imageid = TKelActionImage::file_save;
    SaveAction->BtnShowCaption = true;
    if (const TKelApp* app = KelApp())
        SaveAction->DoneMsg = app->Messages.MsgPasswordChanged;
    SaveAction->OnHandle = [this](QObject*, bool& isFailed, QString& errorMsg) { save(isFailed, errorMsg); };
    VyRActions->KelActionBar.BtnShowCaption = true;
    PlaceActionBar(*VyRActions);

    auto* content = new QWidget(this);
    auto* form = new QFormLayout(content);
    // Adds one captioned row of at most 260 pixels; a secret row hides the typed characters.
    auto edit = [&](const char* name, const QString& caption, bool secret) {
        auto* line = new QLineEdit(content);
        line->setObjectName(QLatin1String(name));
        line->setMaximumWidth(260);
        if (secret)
            line->setEchoMode(QLineEdit::Password);
        form->addRow(caption, line);
        return line;
    };
    UName = edit("UName", QStringLiteral("اسم المســـــــتخدم:"), false);
    // The field is filled in PrepareScreen, so the name given to ChangePassword is always the
    // application's user name, not typed input.
    UName->setReadOnly(true);
    OPass = edit("OPass", QStringLiteral("كلمة المــرور السابقة:"), true);
    Pass1 = edit("Pass1", QStringLiteral("كلمة المـــرور الجديدة:"), true);
    Pass2 = edit("Pass2", QStringLiteral("تأكيد كلمة المـــــــرور:"), true);
    Body()->addWidget(content, 1);
}

void TKelChPassF::PrepareScreen()
{
    Title = QStringLiteral("تغيير كلمة المرور");
    if (const TKelApp* app = KelApp())
        UName->setText(app->UserName);
}

void TKelChPassF::save(bool& isFailed, QString& errorMsg)
{
    TKelApp* app = KelApp();
    // isFailed starts true, so every branch but the last reports failure. The equality test comes
    // first: two empty entries are equal and are then caught as empty. Any reply from
    // ChangePassword other than exactly "OK" is reported as a wrong old password.
    isFailed = true;
    if (Pass1->text() != Pass2->text())
        errorMsg = app->Messages.MsgPasswordsDiffer;
    else if (Pass1->text().isEmpty())
        errorMsg = app->Messages.MsgPasswordEmpty;
    else if (app->DB->ChangePassword(UName->text(), Pass1->text(), OPass->text()) != QLatin1String("OK"))
        errorMsg = app->Messages.MsgOldPasswordWrong;
    else
        isFailed = false;
}
