/*
 * Draws new archive keys through two catalogue statements: a bulk reservation that is padded out
 * in order, and one key at a time.
 */
#include "archive/ArchiveKeysU.h"

QList<qlonglong> KelReserveKeys(TKelConnection& connection, int count)
{
    QList<qlonglong> keys;
    keys.reserve(count);
    QSqlQuery query = connection.run(QStringLiteral("archive.reserve_keys"), {{QStringLiteral("count"), count}});
    while (query.next() && keys.size() < count)
        keys << query.value(0).toLongLong();
    // A short answer is continued from its last key. For example, count 3 and a single row 100
    // give 100, 101, 102. No rows at all leaves the list empty.
    while (!keys.isEmpty() && keys.size() < count)
        keys << keys.last() + 1;
    return keys;
}

qlonglong KelNextKey(TKelConnection& connection)
{
    QSqlQuery query = connection.run(QStringLiteral("session.next_id"));
    query.next();
    return query.value(0).toLongLong();
}
