#pragma once
// The application object: owns the framework's services for the life of the
// process.  One exists; KelApp() reaches it, KelCurrentUser() its user.
#include "core/KelAppDataU.h"
#include "core/KelMsgU.h"
#include "core/KelUsersU.h"

#include <QObject>

#include <memory>

class TKelDB;

class TKelApp : public QObject {
    Q_OBJECT
public:
    explicit TKelApp(QObject* owner = nullptr);
    ~TKelApp() override;

    QString UserName;
    QString PendingError;
    TKelAppData AppData;
    TKelMSG Messages;
    TKelUser User;
    std::unique_ptr<TKelDB> DB;

    QString VersionText() const;

    // Prepares the configuration: the build's site, then the settings root.
    void Init();

protected:
    // A build selects its site and export options here.
    virtual void ConfigureSite() {}
};

TKelApp* KelApp();
TKelUser* KelCurrentUser();
