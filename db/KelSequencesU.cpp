/*
 * Draws keys and sequence values by running named statements on the connection. Every draw goes
 * through drawFrom, which throws EKelDBError when the statement returns no row, so a missing
 * sequence never yields a key of 0.
 */
#include "db/KelSequencesU.h"

#include "db/KelErrorsU.h"

namespace {
// The sequence's answer, on its first row.
QSqlQuery drawFrom(TKelConnection& connection, const QString& sequence, const QString& key, const QVariantMap& values = {})
{
    // `key` names the statement the connection runs; `sequence` is used only in the error message.
    QSqlQuery query = connection.run(key, values);
    if (!query.next())
        throw EKelDBError(QStringLiteral("التسلسل «%1» غير موجود أو لم يعط قيمة جديدة").arg(sequence));
    return query;
}

qlonglong nextValue(TKelConnection& connection, const QString& sequence, const QString& key, const QVariantMap& values = {})
{
    return drawFrom(connection, sequence, key, values).value(0).toLongLong();
}

const QString keySequence = QStringLiteral("SEQ");
} // namespace

qlonglong KelNextKey(TKelConnection& connection)
{
    return nextValue(connection, keySequence, QStringLiteral("session.next_id"));
}

qlonglong KelNextManagerKey(TKelConnection& connection)
{
    // The manager's name only shapes the error message, e.g. "<manager>.SEQ"; the statement itself
    // picks the sequence.
    return nextValue(connection, connection.names().manager + QLatin1Char('.') + keySequence,
                     QStringLiteral("session.next_manager_id"));
}

qlonglong KelNextSequenceValue(TKelConnection& connection, const QString& sequence)
{
    return nextValue(connection, sequence, QStringLiteral("session.next_value"), {{QStringLiteral("name"), sequence}});
}

QList<qlonglong> KelReserveKeys(TKelConnection& connection, int count)
{
    QList<qlonglong> keys;
    if (count <= 0)
        return keys;
    keys.reserve(count);
    QSqlQuery query = drawFrom(connection, keySequence, QStringLiteral("archive.reserve_keys"), {{QStringLiteral("count"), count}});
    // The first row is already current after drawFrom, hence the do-while: each further row adds
    // one key until count is reached.
    do
        keys << query.value(0).toLongLong();
    while (keys.size() < count && query.next());
    // A backend that reserves a block returns fewer rows, and the rest is counted up from the last
    // key, e.g. count 4 and a single row 100 gives 100, 101, 102, 103.
    while (keys.size() < count)
        keys << keys.last() + 1;
    return keys;
}
