#pragma once
// The current user: the row of the user table the login loaded, the login
// check and the privilege check.
#include <QDateTime>
#include <QString>

class TKelApp;

class TKelUser {
public:
    explicit TKelUser(TKelApp& app) : m_app(app) {}

    const QString AdminName = QStringLiteral("المدير");
    QDateTime LastPwdChange;
    QDateTime LastLogin;
    QDate ExpireDate;
    bool Expired = false;
    bool Locked = false;
    QString StoredPassword;      // a hash, or a plain password not yet rehashed

    // Whether `name` may log in with `typed`.  A refusal is reported through
    // the log and closes the connection so that the next attempt connects
    // anew; a wrong password counts a bad login.
    bool CheckLogin(const QString& name, const QString& typed);
    // The built-in administrator holds every key; anyone else exactly the
    // keys of the privilege rows loaded at login (compared exactly).
    bool HasPrivilege(const QString& key) const;

private:
    TKelApp& m_app;
};
