/*
 * Gives a user a framework role in one transaction. The user row is inserted only if the count
 * finds none. The role is looked up by name; if absent, makeRole creates it with one privilege row
 * per privilege of the program. The user-role link is added only when missing, and every new key
 * comes from KelNextManagerKey.
 */
#include "archive/rights/RoleGrantU.h"

#include "db/KelSequencesU.h"

namespace {
QVariant first(QSqlQuery query)
{
    // An empty result gives a null QVariant, which toInt reads as 0 and isNull reports as missing.
    return query.next() ? query.value(0) : QVariant();
}

qlonglong makeRole(TKelConnection& connection, const QString& role, const QString& program)
{
    const qlonglong key = KelNextManagerKey(connection);
    connection.run(QStringLiteral("rights.insert_named_role"),
                   {{QStringLiteral("id"), key}, {QStringLiteral("role"), role}, {QStringLiteral("program"), program}});
    // Privileges are gathered first and then inserted, each with its own key; a program with no
    // privileges yields a role with none.
    QVariantList privileges;
    QSqlQuery rows = connection.run(QStringLiteral("rights.program_privileges"), {{QStringLiteral("program"), program}});
    while (rows.next())
        privileges << rows.value(0);
    for (const QVariant& privilege : std::as_const(privileges))
        connection.run(QStringLiteral("rights.insert_role_privilege"), {{QStringLiteral("id"), KelNextManagerKey(connection)},
                                                                        {QStringLiteral("role"), key},
                                                                        {QStringLiteral("privilege"), privilege},
                                                                        {QStringLiteral("program"), program}});
    return key;
}
} // namespace

qlonglong KelGrantRole(TKelConnection& connection, const QString& user, const QString& role, const QString& program)
{
    TKelTransaction transaction(connection);
    const QVariantMap named{{QStringLiteral("user"), user}};
    if (first(connection.run(QStringLiteral("rights.user_count"), named)).toInt() == 0)
        connection.run(QStringLiteral("rights.insert_user"), named);
    const QVariant existing = first(connection.run(QStringLiteral("rights.role_named"), {{QStringLiteral("role"), role}}));
    // An existing role is reused as it stands; its privileges are not topped up from the
    // program's.
    const qlonglong key = existing.isNull() ? makeRole(connection, role, program) : existing.toLongLong();
    const QVariantMap link{{QStringLiteral("user"), user}, {QStringLiteral("role"), key}};
    // A second run for the same user and role inserts nothing and returns the same key.
    if (first(connection.run(QStringLiteral("rights.user_role_count"), link)).toInt() == 0)
        connection.run(QStringLiteral("rights.insert_user_role"), {{QStringLiteral("id"), KelNextManagerKey(connection)},
                                                                   {QStringLiteral("user"), user},
                                                                   {QStringLiteral("role"), key},
                                                                   {QStringLiteral("program"), program}});
    transaction.commit();
    return key;
}
