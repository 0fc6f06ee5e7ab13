/*
 * Queues rows and writes them as multi-row INSERTs with every value bound. add writes a full batch
 * through one prepared statement kept for reuse, and flush writes the rest through a statement
 * sized to it.
 */
#include "archive/BatchInsertU.h"

TKelBatchInsert::TKelBatchInsert(TKelConnection& connection, const QString& table, const QStringList& columns,
                                 int rowsPerStatement)
    : m_connection(connection), m_table(table), m_columns(columns), m_rowsPerStatement(rowsPerStatement)
{
}

QString TKelBatchInsert::statementFor(int rows) const
{
    // For 3 columns and 2 rows the VALUES part reads (?,?,?),(?,?,?).
    const QString row = QLatin1Char('(') + QStringList(m_columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    return QStringLiteral("INSERT INTO {archive}.%1 (%2) VALUES %3")
        .arg(m_table, m_columns.join(QStringLiteral(", ")), QStringList(rows, row).join(QLatin1Char(',')));
}

void TKelBatchInsert::write(QSqlQuery& query, int rows)
{
    // Pending values sit flat, row after row, so position i is bound to the i-th queued value
    // after conversion by toDatabase.
    for (qsizetype i = 0; i < qsizetype(rows) * m_columns.size(); ++i)
        query.bindValue(int(i), m_connection.toDatabase(m_pending.at(i)));
    m_connection.execPrepared(query);
    // Only the values just written are dropped.
    m_pending.remove(0, qsizetype(rows) * m_columns.size());
}

void TKelBatchInsert::add(const QVariantList& row)
{
    Q_ASSERT(row.size() == m_columns.size());
    m_pending += row;
    if (m_pending.size() < qsizetype(m_rowsPerStatement) * m_columns.size())
        return;
    if (!m_full)
        m_full = m_connection.prepare(statementFor(m_rowsPerStatement));
    write(*m_full, m_rowsPerStatement);
}

void TKelBatchInsert::flush()
{
    // add writes as soon as a batch is full, so fewer than rowsPerStatement rows remain here.
    const int rows = int(m_pending.size() / m_columns.size());
    if (rows == 0)
        return;
    QSqlQuery rest = m_connection.prepare(statementFor(rows));
    write(rest, rows);
}
