#pragma once
// The current user as the user table describes it.
#include <QDateTime>
#include <QString>

class TKelUser {
public:
    bool Locked = false;
    QString StoredPassword;      // a hash, or a plain password not yet rehashed
    QDateTime LastPwdChange;
    QDateTime LastLogin;
    QDate ExpireDate;
    bool Expired = false;
};
