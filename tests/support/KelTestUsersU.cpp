/*
 * Prepares the application's session and a user's rights on a test database. Connecting first
 * applies the schema through a temporary connection, then connects the application. Granting
 * writes user, role, user-role and role-privilege rows in the manager schema, taking keys from
 * KelNextManagerKey.
 */
#include "KelTestUsersU.h"

#include "core/kelDbU.h"
#include "db/KelSequencesU.h"

namespace {
int scalar(TKelConnection& db, const QString& text, const QVariantList& values)
{
    return KelScalar(db, text, values).toInt();
}
} // namespace

void KelConnectApp(TKelApp& app, const TKelTestDatabase& db)
{
    app.AppData.setDbmgruser(TKelSchemaNames().manager); // the schema the test database was made with
    {
        TKelConnection prepare(QStringLiteral("prepare"));
        // open applies the schema by default, and the connection goes out of scope before the
        // application connects.
        db.open(prepare);
    }
    // On failure QVERIFY returns from this function only, and the calling test goes on.
    QVERIFY(app.DB->Connect(QString(), QString(), db.service()));
}

void KelGrantKeys(TKelApp& app, const QString& user, const QStringList& keys)
{
    TKelConnection& db = app.DB->Connection;
    // The user is added only when missing, so a second call for the same user gives it another
    // role.
    if (scalar(db, QStringLiteral("SELECT count(*) FROM {manager}.KEL_USER WHERE USRNAME = ?"), {user}) == 0)
        db.exec(QStringLiteral("INSERT INTO {manager}.KEL_USER (USRNAME, LOCKD) VALUES (?, 'لا')"), {user});
    const qlonglong role = KelNextManagerKey(db);
    db.exec(QStringLiteral("INSERT INTO {manager}.KEL_ROLE (ID, NAME) VALUES (?, ?)"), {role, user});
    db.exec(QStringLiteral("INSERT INTO {manager}.KEL_USER_ROLE (ID, USRNAME, ROLEID) VALUES (?, ?, ?)"),
            {KelNextManagerKey(db), user, role});
    for (const QString& key : keys) {
        // A missing privilege is created with its key as its name.
        if (scalar(db, QStringLiteral("SELECT count(*) FROM {manager}.KEL_PRIVS WHERE ID = ?"), {key}) == 0)
            db.exec(QStringLiteral("INSERT INTO {manager}.KEL_PRIVS (ID, NAME) VALUES (?, ?)"), {key, key});
        db.exec(QStringLiteral("INSERT INTO {manager}.KEL_ROLE_PRIV (ID, ROLEID, PRIVID) VALUES (?, ?, ?)"),
                {KelNextManagerKey(db), role, key});
    }
}

void KelLogInAs(TKelApp& app, const QString& user)
{
    app.UserName = user;
    app.DB->AfterLogin(user);
}
