#pragma once
// The SQLite row reader: sqlite3's statement API straight into cells.  A
// column's kind comes from its declared type; an expression's from its first
// value that is not empty (rows read before it wait as copies).
#include "db/KelRowReaderU.h"

struct sqlite3;

void KelReadSqliteRows(sqlite3* db, const QString& text, const QVariantMap& params, const TKelColumnsHandler& onColumns,
                       const TKelRowHandler& onRow);
