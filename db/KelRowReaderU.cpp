/*
 * Opens the connection if needed, fills the statement's schema tokens, and passes the text to the
 * SQLite or PostgreSQL reader according to the dialect.
 */
#include "db/KelRowReaderU.h"

#include "db/KelConnectionU.h"
#include "db/KelPgReaderU.h"
#include "db/KelSqliteReaderU.h"

void KelReadRows(TKelConnection& connection, const QString& text, const QVariantMap& params,
                 const TKelColumnsHandler& onColumns, const TKelRowHandler& onRow)
{
    connection.ensureOpen();
    const QString rendered = connection.render(text);
    if (connection.dialect().backend() == TKelBackend::SQLite)
        KelReadSqliteRows(connection.nativeHandle<sqlite3*>(), rendered, params, onColumns, onRow);
    else
        KelReadPgRows(connection.nativeHandle<PGconn*>(), rendered, params, onColumns, onRow);
}
