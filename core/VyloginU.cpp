#include "core/VyloginU.h"

#include "core/KelAppU.h"
#include "core/KelFontsU.h"
#include "core/VyLogU.h"
#include "db/KelErrorsU.h"
#include "db/KelServiceU.h"
#include "ui_VyloginU.h"

TVylogin::TVylogin(TKelApp& app, QWidget* parent) : QDialog(parent), m_app(app), m_ui(std::make_unique<Ui::TVylogin>())
{
    m_ui->setupUi(this);
    setWindowTitle(app.AppData.ProgName());
    setFixedSize(501, 294);
    for (QFrame* band : {m_ui->TopBand, m_ui->BottomBand}) {
        QPalette palette = band->palette();
        palette.setColor(QPalette::Window, BandColor());
        band->setPalette(palette);
    }
    for (QLabel* title : {m_ui->VyDest, m_ui->Vyprog, m_ui->VyVersion, m_ui->VyDate}) {
        title->setFont(KelFont(QStringLiteral("Simplified Arabic"), 19, true));
        QPalette palette = title->palette();
        palette.setColor(QPalette::WindowText, QColor(0x80, 0, 0)); // maroon
        title->setPalette(palette);
    }
    m_ui->VyDest->setText(app.Dest.Dest);
    m_ui->Vyprog->setText(app.AppData.ProgName());
    m_ui->VyVersion->setText(QStringLiteral(" الإصدار: ") + app.VersionText());
    m_ui->VyDate->setText(QStringLiteral(" تاريخ: ") + app.AppData.DatYY());
    m_ui->VyRights->setText(app.AppData.KrRights());

    QString user, serviceText;
    QStringList services;
    app.PrepareLoginDialog(user, &services, serviceText);
    m_ui->EUser->setText(user);
    // Each service in words, its service text kept as the item's data.
    for (const QString& service : std::as_const(services))
        m_ui->ETNS->addItem(service == QLatin1String(TKelServiceAddress::LocalService)
                                ? TKelServiceAddress::displayName(service)
                                : service,
                            service);
    // Nothing remembered yet: the embedded database, where the first start left the person.
    const int known = m_ui->ETNS->findData(serviceText.isEmpty() ? QString::fromLatin1(TKelServiceAddress::LocalService)
                                                                 : serviceText);
    if (known >= 0)
        m_ui->ETNS->setCurrentIndex(known);
    else
        m_ui->ETNS->setCurrentText(serviceText);
    (user.isEmpty() ? m_ui->EUser : m_ui->EPass)->setFocus();

    // OK is the default button: Enter in the password presses it.
    connect(m_ui->BOk, &QPushButton::clicked, this, &TVylogin::confirm);
    connect(m_ui->BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TVylogin::~TVylogin() = default;

QString TVylogin::Service() const
{
    // A listed service chosen by its words means its service text; anything
    // else is what was typed.
    const int listed = m_ui->ETNS->findText(m_ui->ETNS->currentText());
    return listed >= 0 ? m_ui->ETNS->itemData(listed).toString() : m_ui->ETNS->currentText().trimmed();
}

QColor TVylogin::BandColor()
{
    return QColor(0x80, 0xB4, 0xEA);
}

void TVylogin::confirm()
{
    // A connection that fails goes to the log's error handler and the dialog
    // stays open for another attempt.
    try {
        if (m_app.ValidateLogin(m_ui->EUser->text(), m_ui->EPass->text(), Service()))
            accept();
    } catch (const EKelError& error) {
        m_app.Log->HandleError(error.message());
    }
}
