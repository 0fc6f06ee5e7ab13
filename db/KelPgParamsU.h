#pragma once
// What libpq needs to run a statement with parameters: "$n" placeholders and
// the values as text, or as raw bytes for binary data (no escaping, no
// doubling of the size on the wire).
#include <QStringList>
#include <QVariant>

#include <vector>

struct TKelPgParams {
    std::vector<QByteArray> storage;
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;

    void add(const QVariant& value);
    int count() const { return int(values.size()); }
};

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

// The server's own words for a failed result.
QString KelPgErrorText(const PGresult* result, PGconn* connection);

// The Qt driver may not yet have read the end of its last statement; a new
// command on the same connection can start only once that is done.
void KelPgFinishPending(PGconn* connection);

namespace KelPgText {
// ":name" placeholders become "$n" (one number per distinct name, letter
// case ignored); quoted text, quoted identifiers and "::" casts stay.
QString numberNamed(const QString& text, QStringList& names);
// "?" placeholders become "$1", "$2"...; quoted text stays.
QString numberPositional(const QString& text);
}
