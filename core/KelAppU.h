#pragma once
// The application object: owns the framework's services for the life of the
// process and drives start-up: Init, Login, Run.  One exists; KelApp()
// reaches it, KelCurrentUser() its user.
#include "core/KelAppDataU.h"
#include "core/KelMsgU.h"
#include "core/KelUsersU.h"
#include "core/VyDests.h"

#include <QObject>

#include <memory>

class TKelDB;
class TKelLog;

class TKelApp : public QObject {
    Q_OBJECT
public:
    explicit TKelApp(QObject* owner = nullptr);
    ~TKelApp() override;

    QString UserName;
    QString PendingError;
    TKelAppData AppData;
    TKelDest Dest;
    TKelMSG Messages;
    TKelUser User;
    std::unique_ptr<TKelDB> DB;
    std::unique_ptr<TKelLog> Log;

    QString VersionText() const;

    // Prepares configuration and main window before the login.
    void Init();
    // Shows the first-run dialog when it is due, then the login dialog; true
    // when a user was accepted.  The caller ends the process on false.
    virtual bool Login();
    // Builds the main window for the logged-in user and runs the message
    // loop; the loop's exit status.
    int Run();
    // Run without the message loop: the main window stands ready.
    void BuildMainWindow();

    // The login dialog's entries: the last user (or ArDefUser), the services
    // and the last service.
    void PrepareLoginDialog(QString& user, QStringList* services, QString& serviceText);
    // Connects and checks the entries; remembers user and service on success.
    // A connection failure throws.  An SQLite file that does not exist is
    // made only when the person confirms a new archive there; the first run
    // follows, and its administrator logs in with the password just chosen.
    bool ValidateLogin(const QString& user, const QString& password, const QString& service);
    // The question asked before a new archive is made at a path (%1).
    static const QString NewArchiveQuestion;

    // The service the login starts on: the last one chosen, or the embedded database.
    QString StartService() const;
    // Whether `service` is an embedded database whose administrator has no
    // password yet.  When it is, the connection stays open for CompleteFirstRun.
    bool NeedsFirstRun(const QString& service);
    // Stores the administrator's first password, prepares the new archive
    // and, when asked, fills the sample archive; then closes the connection.
    void CompleteFirstRun(const QString& password, bool sampleData);
    // Whether the first-run dialog offers the sample archive.
    virtual bool OffersSampleData() const { return false; }

    void WriteSetting(const QString& name, const QString& value);
    QString ReadSetting(const QString& name) const;

protected:
    // A build selects its site and export options here.
    virtual void ConfigureSite() {}
    virtual void AfterMenus() {}
    virtual void CreateMainFrame() {}
    virtual void PrepareMainForm() {}
    // The framework attaches its page manager to the main frame and registers
    // its own menu here, before RegisterMenus; FinishPages completes the menus.
    virtual void AttachPages() {}
    virtual void RegisterMenus() {}
    virtual void FinishPages() {}
    // The framework creates its main form here (the core has none).
    virtual void SetUpMainForm() {}
    virtual void ShowMainForm() {}
    // Runs the first-run dialog; on success `chosenPassword`, when given,
    // receives the administrator's new password.
    virtual bool RunFirstRun(QString* chosenPassword = nullptr);
    // False only for an SQLite file that does not exist (a server is not judged here).
    static bool ArchiveExists(const QString& service);
    // Asks whether a new archive is to be made at `service`.
    bool ConfirmNewArchive(const QString& service);
    // A build puts into a new archive what it needs to work from the start.
    virtual void PrepareNewArchive() {}
    virtual void FillSampleData() {}
};

TKelApp* KelApp();
TKelUser* KelCurrentUser();
