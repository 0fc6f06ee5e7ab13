/*
 * Builds a dialog that asks twice for the administrator's first password and shows a sample-data
 * box only when the application offers it. Pressing OK runs confirm, which checks the entries with
 * Problem and shows any problem in the label. It then hands the password to CompleteFirstRun. The
 * dialog closes as accepted only when that call succeeds; an error is logged and the dialog stays
 * open.
 */
#include "core/KelFirstRunU.h"

#include "core/KelAppU.h"
#include "core/VyLogU.h"
#include "db/KelErrorsU.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Only a reference to the application is kept, so the application has to outlive the dialog.
TKelFirstRun::TKelFirstRun(TKelApp& app, QWidget* parent) : QDialog(parent), m_app(app)
{
    setObjectName(QStringLiteral("TKelFirstRun"));
    setWindowTitle(app.AppData.ProgName() + QStringLiteral(" - التشغيل الأول"));
    setLayoutDirection(Qt::RightToLeft);
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("قاعدة البيانات جديدة. اختر كلمة مرور لمدير النظام \"%1\" واكتبها مرتين.")
                                 .arg(app.User.AdminName),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* form = new QFormLayout;
    Pass1 = new QLineEdit(this);
    Pass2 = new QLineEdit(this);
    for (QLineEdit* edit : {Pass1, Pass2})
        edit->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("كلمة المـــرور الجديدة:"), Pass1);
    form->addRow(QStringLiteral("تأكيد كلمة المـــــــرور:"), Pass2);
    layout->addLayout(form);

    // When no sample data is offered, SampleData stays nullptr, and confirm checks for that.
    if (app.OffersSampleData()) {
        SampleData = new QCheckBox(QStringLiteral("تعبئة الأرشيف ببيانات نموذجية للتجربة"), this);
        layout->addWidget(SampleData);
    }
    ProblemLabel = new QLabel(this);
    ProblemLabel->setStyleSheet(QStringLiteral("color: #800000"));
    layout->addWidget(ProblemLabel);

    auto* buttons = new QDialogButtonBox(this);
    BOk = buttons->addButton(QStringLiteral("موافق"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("إلغاء"), QDialogButtonBox::RejectRole);
    BOk->setDefault(true);
    layout->addWidget(buttons);
    // OK is tied to confirm rather than to accept, so the dialog closes only after the checks and
    // the first run succeed.
    connect(buttons, &QDialogButtonBox::accepted, this, &TKelFirstRun::confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setMinimumWidth(420);
}

QString TKelFirstRun::Problem(const QString& password, const QString& repeated, const QString& differMessage)
{
    // Emptiness is checked first. Example: "" and "" give the empty-password message, not the
    // mismatch message.
    if (password.isEmpty())
        return QStringLiteral("كلمة المرور لا يمكن أن تكون فارغة");
    if (password != repeated)
        return differMessage;
    return QString();
}

void TKelFirstRun::confirm()
{
    const QString problem = Problem(Pass1->text(), Pass2->text(), m_app.Messages.MsgPasswordsDiffer);
    // The label is set even when the text is empty, which clears a problem shown earlier.
    ProblemLabel->setText(problem);
    if (!problem.isEmpty())
        return;
    try {
        m_app.CompleteFirstRun(Pass1->text(), SampleData && SampleData->isChecked());
    } catch (const EKelError& error) {
        // The dialog stays open after a failure, so the person can try again or cancel.
        m_app.Log->HandleError(error.message());
        return;
    }
    accept();
}
