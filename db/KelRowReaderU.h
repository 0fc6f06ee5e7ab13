#pragma once
// Reads a query's rows straight from the driver library (sqlite3 or libpq):
// text arrives as the UTF-8 bytes the database holds, without a QString or a
// QVariant per value.  The framework dataset fetches through it.
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <vector>

class TKelConnection;

enum class TKelFieldKind : std::uint8_t { Text, Integer, Float, Boolean, Date, DateTime, Blob };

struct TKelColumn {
    QString name;
    TKelFieldKind kind = TKelFieldKind::Text;
};

// One value of a row.  `bytes`/`size` hold text (UTF-8) and blobs; `number`
// holds integers, booleans (0/1), dates (Julian day) and date-times
// (milliseconds since the epoch); `real` holds floating point values.
struct TKelCell {
    bool null = true;
    const char* bytes = nullptr;
    std::size_t size = 0;
    std::int64_t number = 0;
    double real = 0;
};

using TKelColumnsHandler = std::function<void(const std::vector<TKelColumn>& columns)>;
using TKelRowHandler = std::function<void(const TKelCell* cells)>;

// Runs `text` with its named parameters (":name" → params["name"], names
// matched without letter case), tells the columns once, before the first
// row, then calls `onRow` once per row.  Throws EKelDBError with the
// database's text.
void KelReadRows(TKelConnection& connection, const QString& text, const QVariantMap& params,
                 const TKelColumnsHandler& onColumns, const TKelRowHandler& onRow);
