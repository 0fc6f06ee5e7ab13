#pragma once
// The program's one database session: the connection every dataset uses, the
// framework's fixed statements (server date, the user and privilege
// statements of the login) and the services offered at login.  New keys come
// from db/KelSequencesU, on this connection or any other.
#include "core/KelAppDataU.h"
#include "core/KelSetU.h"
#include "core/KelUsersU.h"
#include "db/KelConnectionU.h"

#include <QDateTime>
#include <QObject>

#include <memory>

class TKelDB : public QObject {
    Q_OBJECT
public:
    TKelDB(TKelAppData& config, TKelUser& user);
    ~TKelDB() override;

    QString ConnUser;
    QString ConnPassword;
    QString ConnService; // without a password a URI may carry
    QString SeqName = QStringLiteral("SEQ");
    QString UserTable = QStringLiteral("KEL_USER");
    TKelConnection Connection;
    // The privilege rows of the logged-in user, loaded once by AfterLogin.
    std::unique_ptr<TKelSet> Privileges;
    // The service files ListServices read, in the order it read them.
    QStringList ServiceFiles;

    // Opens the database the service names; false, changing nothing, when
    // already connected.  `user` and `password` are the configured account,
    // used when the service names no account of its own.  The embedded database is created or upgraded on
    // the way; a server database must already carry this program's schema.
    bool Connect(const QString& user, const QString& password, const QString& service);
    void Disconnect();
    // The Arabic sentence put before the server's own text when a connection fails.
    static QString ConnectFailure(TKelBackend backend, const QString& account);
    bool Connected() const { return Connection.isOpen(); }
    // Opens `other` on the session's database with the session's account (a worker thread's own
    // connection).
    void OpenAlike(TKelConnection& other) const;
    // user@service: the password never travels in it.
    QString ConnectText() const;

    void Execute(const QString& text, const QVariantList& values = {});
    QDateTime ServerDate();
    // The session's keys, as texts; drawn through db/KelSequencesU like every key.
    QString NextId();
    QString NextManagerId();
    QString NextValue(const QString& sequence);

    // Reads the user's row into the current user; false when there is none.
    bool LoadUser(const QString& name);
    // Whether the typed password is the loaded user's; a plain stored
    // password that matches is replaced by its hash.
    bool CheckPassword(const QString& name, const QString& typed);
    void AfterLogin(const QString& name);
    // "OK" or "BAD_OPASS".
    QString ChangePassword(const QString& name, const QString& newPassword, const QString& oldPassword);
    // Stores a new password's hash without asking for the old one (first run
    // and scripted installs); false when there is no such user.
    bool SetPassword(const QString& name, const QString& newPassword);
    void IncBadLogins(const QString& name);
    bool HasPrivilege(const QString& key) const;
    void ListServices(QStringList& list);
    bool SortDataSet(TKelSet* dataset, const QString& field, const QString& direction);

private:
    void requireProgramSchema();

    TKelAppData& m_config;
    QString m_service; // as given at login: a URI may carry the password
    TKelUser& m_user;
};
