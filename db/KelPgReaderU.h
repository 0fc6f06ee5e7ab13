#pragma once
// The PostgreSQL row reader: libpq in single-row mode, so that the server
// produces rows on one core while the program packs them on the other.  A
// column's kind comes from its type code.
#include "db/KelRowReaderU.h"

typedef struct pg_conn PGconn;

// Sends `text` with its named parameters (":name" → params["name"], names
// matched without letter case) in single-row mode; the caller reads the
// results.  Throws EKelDBError.
void KelSendPgRowByRow(PGconn* conn, const QString& text, const QVariantMap& params);

void KelReadPgRows(PGconn* conn, const QString& text, const QVariantMap& params, const TKelColumnsHandler& onColumns,
                   const TKelRowHandler& onRow);
