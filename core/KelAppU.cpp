/*
 * Ties the configuration, the database object, the log and the user together into one application
 * object that the free functions at the end expose. Startup runs `Init`, then `Login` or
 * `ValidateLogin`, then `Run`, which builds the main window in a fixed order. An embedded SQLite
 * archive whose administrator has no stored password goes through the first-run dialog first.
 * Settings such as the last user and service are read and written through the log object.
 */
#include "core/KelAppU.h"

#include "core/KelDialogsU.h"
#include "core/KelFirstRunU.h"
#include "core/VyLogU.h"
#include "core/VyloginU.h"
#include "core/kelDbU.h"
#include "db/KelErrorsU.h"
#include "db/KelServiceU.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>

// `%1` is filled with the service's display name in `ConfirmNewArchive`.
const QString TKelApp::NewArchiveQuestion = QStringLiteral("لا يوجد أرشيف في «%1». هل تريد إنشاء أرشيف جديد هناك؟");

namespace {
// Set by the most recently constructed application and cleared only by that same one, so
// destroying an older instance leaves a newer one in place.
TKelApp* g_app = nullptr;
const QString userNameKey = QStringLiteral("VYUSERNAME");
const QString serviceKey = QStringLiteral("ORADB");
} // namespace

// The error sink looks up `KelApp()` each time it is called, so once no application is registered,
// refused writes are dropped.
TKelApp::TKelApp(QObject* owner) : QObject(owner), User(*this)
{
    g_app = this;
    DB = std::make_unique<TKelDB>(AppData, User);
    Log = std::make_unique<TKelLog>();
    // The dataset knows no application: its refused writes come here, for
    // the command that caused them to report.
    TKelSet::setPendingErrorSink([](const QString& message) {
        if (TKelApp* app = KelApp())
            app->PendingError = message;
    });
}

TKelApp::~TKelApp()
{
    // The database goes first, while `KelApp()` still returns this object, so messages raised as
    // it closes still reach `PendingError`.
    DB.reset();
    if (g_app == this)
        g_app = nullptr;
}

QString TKelApp::VersionText() const
{
    return QStringLiteral("%1.%2.%3").arg(AppData.VersionMajor()).arg(AppData.VersionMinor()).arg(AppData.VersionBuild());
}

void TKelApp::Init()
{
    ConfigureSite();
    // Filled only when empty; for example a ProgID of "X" gives "\KelSoft\X\". The log receives
    // the root after this step.
    if (AppData.RegRoot().isEmpty())
        AppData.setRegRoot(QStringLiteral("\\KelSoft\\") + AppData.ProgID() + QStringLiteral("\\"));
    Log->RegRoot = AppData.RegRoot();
    // Under a plain `QCoreApplication` the layout direction and display name are left untouched.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QApplication::setLayoutDirection(Qt::RightToLeft);
        QApplication::setApplicationDisplayName(AppData.ProgName());
    }
    SetUpMainForm();
    PrepareMainForm();
}

bool TKelApp::Login()
{
    // A declined first run ends the login. A connection error is logged instead, and the login
    // dialog still opens.
    try {
        if (NeedsFirstRun(StartService()) && !RunFirstRun())
            return false;
    } catch (const EKelError& error) {
        // The login dialog offers the other services.
        DB->Disconnect();
        Log->HandleError(error.message());
    }
    TVylogin dialog(*this);
    return KelDialogs().exec(dialog) == QDialog::Accepted;
}

bool TKelApp::RunFirstRun(QString* chosenPassword)
{
    TKelFirstRun dialog(*this);
    const bool done = KelDialogs().exec(dialog) == QDialog::Accepted;
    // The password is copied only when the dialog was accepted and the caller asked for it; the
    // connection is closed either way.
    if (done && chosenPassword)
        *chosenPassword = dialog.Pass1->text();
    DB->Disconnect();
    return done;
}

bool TKelApp::ArchiveExists(const QString& service)
{
    const TKelServiceAddress address = TKelServiceAddress::parse(service);
    // Any backend other than SQLite counts as existing; a SQLite archive exists only when its file
    // does.
    return address.backend != TKelBackend::SQLite || QFileInfo::exists(address.sqliteFile);
}

bool TKelApp::ConfirmNewArchive(const QString& service)
{
    return KelDialogs().message(nullptr, TKelDialogs::Kind::Question, AppData.ProgName(),
                                NewArchiveQuestion.arg(TKelServiceAddress::displayName(service)),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

void TKelApp::BuildMainWindow()
{
    DB->AfterLogin(UserName);
    CreateMainFrame();
    AttachPages();
    RegisterMenus();
    FinishPages();
    AfterMenus();
    ShowMainForm();
}

int TKelApp::Run()
{
    BuildMainWindow();
    return QCoreApplication::exec();
}

void TKelApp::PrepareLoginDialog(QString& user, QStringList* services, QString& serviceText)
{
    // A null `services` leaves both the list and the service text untouched. The user falls back
    // to `ArDefUser` when none is stored.
    if (services) {
        DB->ListServices(*services);
        serviceText = ReadSetting(serviceKey);
    }
    user = ReadSetting(userNameKey);
    if (user.isEmpty())
        user = AppData.ArDefUser();
}

bool TKelApp::ValidateLogin(const QString& user, const QString& password, const QString& service)
{
    QString name = user;
    QString typed = password;
    // Only when nothing is connected and the SQLite file is missing. Declining any of the three
    // steps returns false before connecting. Otherwise the login proceeds as the administrator,
    // with the password chosen in the dialog.
    if (!DB->Connected() && !ArchiveExists(service)) {
        // A new archive, made only when asked; its administrator logs in
        // with the password just chosen.
        if (!ConfirmNewArchive(service) || !NeedsFirstRun(service) || !RunFirstRun(&typed))
            return false;
        name = User.AdminName;
    }
    DB->Connect(AppData.DbUserName(), AppData.DBPasswd(), service);
    if (!User.CheckLogin(name, typed))
        return false;
    // Settings are written only after a successful check. The password is stripped from the stored
    // service text.
    WriteSetting(userNameKey, name);
    WriteSetting(serviceKey, TKelServiceAddress::withoutPassword(service));
    return true;
}

QString TKelApp::StartService() const
{
    const QString last = ReadSetting(serviceKey);
    // With no stored service, the local one is used.
    return last.isEmpty() ? QString::fromLatin1(TKelServiceAddress::LocalService) : last;
}

// Every backend except SQLite skips the first run. When it is due, the connection stays open for
// `CompleteFirstRun`; otherwise it is closed.
bool TKelApp::NeedsFirstRun(const QString& service)
{
    if (TKelServiceAddress::parse(service).backend != TKelBackend::SQLite)
        return false;
    // Connecting creates the embedded database when it is missing.
    DB->Connect(AppData.DbUserName(), AppData.DBPasswd(), service);
    const bool due = DB->LoadUser(User.AdminName) && User.StoredPassword.isEmpty();
    if (!due)
        DB->Disconnect();
    return due;
}

// Relies on the connection that `NeedsFirstRun` left open. Sample data is added after the new
// archive is prepared, and the connection is closed at the end.
void TKelApp::CompleteFirstRun(const QString& password, bool sampleData)
{
    DB->SetPassword(User.AdminName, password);
    PrepareNewArchive();
    if (sampleData)
        FillSampleData();
    DB->Disconnect();
}

void TKelApp::WriteSetting(const QString& name, const QString& value)
{
    Log->WriteSetting(name, value);
}

QString TKelApp::ReadSetting(const QString& name) const
{
    return Log->ReadSetting(name);
}

TKelApp* KelApp()
{
    return g_app;
}

// Null when no application is registered.
TKelUser* KelCurrentUser()
{
    return g_app ? &g_app->User : nullptr;
}
