#pragma once
// Rows of one archive table written many to a statement, for bulk writers:
// one round trip carries a batch of rows, every value bound.
#include "db/KelConnectionU.h"

#include <optional>

class TKelBatchInsert {
public:
    // `table` and `columns` are the program's own names, never data.
    TKelBatchInsert(TKelConnection& connection, const QString& table, const QStringList& columns, int rowsPerStatement = 200);

    // Queues one row (values in column order); writes a full batch.
    void add(const QVariantList& row);
    // Writes what is queued.
    void flush();

private:
    QString statementFor(int rows) const;
    void write(QSqlQuery& query, int rows);

    TKelConnection& m_connection;
    QString m_table;
    QStringList m_columns;
    int m_rowsPerStatement;
    QVariantList m_pending;
    std::optional<QSqlQuery> m_full; // the prepared statement of a full batch
};
