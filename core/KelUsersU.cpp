/*
 * Checks a login against the application's database and answers privilege queries for the current
 * user.
 */
#include "core/KelUsersU.h"

#include "core/KelAppU.h"
#include "core/VyLogU.h"
#include "core/kelDbU.h"

bool TKelUser::CheckLogin(const QString& name, const QString& typed)
{
    TKelDB& db = *m_app.DB;
    // Without a connection the login is refused silently: no message is shown and the connection
    // is left as it is.
    if (!db.Connected())
        return false;
    QString message;
    if (!db.LoadUser(name)) {
        message = m_app.Messages.MsgNoSuchUser;
    } else if (!db.CheckPassword(name, typed)) {
        // CheckPassword never accepts an empty password, stored or typed.
        message = m_app.Messages.MsgWrongPassword;
        db.IncBadLogins(name);
    } else if (Locked) {
        message = m_app.Messages.MsgAccountLocked;
    }
    // An empty message means every check passed. Only then is the name recorded as the current
    // user.
    if (message.isEmpty()) {
        m_app.UserName = name;
        return true;
    }
    m_app.Log->ShowError(message, TKelLog::TypeCaption(0));
    db.Disconnect();
    return false;
}

bool TKelUser::HasPrivilege(const QString& key) const
{
    return m_app.UserName == AdminName || m_app.DB->HasPrivilege(key);
}
