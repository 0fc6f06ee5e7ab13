#include "db/KelRowReaderU.h"

#include "db/KelConnectionU.h"
#include "db/KelErrorsU.h"
#include "db/KelPgParamsU.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QTimeZone>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string_view>

namespace {
QVariant parameter(const QVariantMap& params, QString name)
{
    if (name.startsWith(QLatin1Char(':')))
        name.remove(0, 1);
    for (auto it = params.begin(); it != params.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return QVariant();
}

int digits(const char* text, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// Whether text matches a pattern where '9' stands for any digit.
bool hasShape(const char* text, std::size_t size, std::string_view shape)
{
    if (size < shape.size())
        return false;
    for (std::size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == '9' ? (text[i] < '0' || text[i] > '9') : text[i] != shape[i])
            return false;
    return true;
}

constexpr std::string_view DateShape = "9999-99-99";
constexpr std::string_view DateTimeShape = "9999-99-99 99:99:99";

// Milliseconds of a fraction of a second: PostgreSQL drops trailing zeros (".25").
int fractionMSecs(const char* text, std::size_t size)
{
    int msecs = 0;
    int scale = 100;
    for (std::size_t i = 0; i < size && scale > 0 && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10)
        msecs += (text[i] - '0') * scale;
    return msecs;
}

// "yyyy-mm-dd" with an optional " hh:mm:ss[.fff...]" or "Thh:mm:ss".
bool parseIsoDate(const char* text, std::size_t size, QDate* date, QTime* time)
{
    if (!hasShape(text, size, DateShape))
        return false;
    *date = QDate(digits(text, 4), digits(text + 5, 2), digits(text + 8, 2));
    *time = QTime(0, 0);
    if (size >= 19 && (text[10] == ' ' || text[10] == 'T'))
        *time = QTime(digits(text + 11, 2), digits(text + 14, 2), digits(text + 17, 2),
                      size > 20 && text[19] == '.' ? fractionMSecs(text + 20, size - 20) : 0);
    return date->isValid() && time->isValid();
}

// Local date-times as milliseconds since the epoch, worked out from their
// fields.  The zone's recorded offsets are read once per process as stretches
// between its changes, so a value costs a binary search instead of mktime's
// system calls.  A local time that a change skips or repeats takes the offset
// of the stretch that begins at or before it.  After the last recorded change
// of a zone that still moves its clocks (2037 in today's data), the zone's
// rules decide each value.
class TKelLocalZone {
public:
    static const TKelLocalZone& system()
    {
        static const TKelLocalZone zone(QTimeZone::systemTimeZone());
        return zone;
    }

    std::int64_t toEpochMSecs(const QDate& date, const QTime& time) const
    {
        const std::int64_t local = (date.toJulianDay() - EpochJulianDay) * MSecsPerDay + time.msecsSinceStartOfDay();
        if (local >= m_rulesFrom)
            return QDateTime(date, time, m_zone).toMSecsSinceEpoch();
        auto after = std::upper_bound(m_stretches.begin(), m_stretches.end(), local,
                                      [](std::int64_t value, const Stretch& stretch) { return value < stretch.localStart; });
        return local - std::prev(after)->offset;
    }

private:
    struct Stretch {
        std::int64_t localStart; // local milliseconds since the epoch where the offset begins
        std::int64_t offset;     // milliseconds ahead of UTC
    };
    static constexpr std::int64_t EpochJulianDay = 2440588;
    static constexpr std::int64_t MSecsPerDay = 86400000;

    explicit TKelLocalZone(const QTimeZone& zone) : m_zone(zone)
    {
        const QDateTime from(QDate(1800, 1, 1), QTime(0, 0), Qt::UTC);
        const QDateTime to(QDate(2200, 1, 1), QTime(0, 0), Qt::UTC);
        m_stretches.push_back({std::numeric_limits<std::int64_t>::min(), zone.offsetFromUtc(from) * 1000LL});
        for (const QTimeZone::OffsetData& change : zone.transitions(from, to)) {
            const std::int64_t offset = change.offsetFromUtc * 1000LL;
            m_stretches.push_back({change.atUtc.toMSecsSinceEpoch() + offset, offset});
        }
        // Changes hours apart may begin out of order in local time; the search needs them ordered.
        std::stable_sort(m_stretches.begin(), m_stretches.end(),
                         [](const Stretch& a, const Stretch& b) { return a.localStart < b.localStart; });
        if (zone.hasDaylightTime() && m_stretches.size() > 1)
            m_rulesFrom = m_stretches.back().localStart;
    }

    QTimeZone m_zone;
    std::vector<Stretch> m_stretches;
    std::int64_t m_rulesFrom = std::numeric_limits<std::int64_t>::max();
};

void setTemporal(TKelCell& cell, TKelFieldKind kind, const char* text, std::size_t size)
{
    QDate date;
    QTime time;
    if (!parseIsoDate(text, size, &date, &time))
        return; // not a date: shown empty rather than wrong
    cell.null = false;
    cell.number = kind == TKelFieldKind::Date ? date.toJulianDay() : TKelLocalZone::system().toEpochMSecs(date, time);
}

TKelFieldKind kindOfDeclared(const char* declared)
{
    const QByteArray type = QByteArray(declared).toUpper();
    if (type.contains("INT"))
        return TKelFieldKind::Integer;
    if (type.contains("REAL") || type.contains("FLOA") || type.contains("DOUB") || type.contains("NUMERIC")
        || type.contains("DECIMAL"))
        return TKelFieldKind::Float;
    if (type.contains("BLOB") || type.contains("BYTEA"))
        return TKelFieldKind::Blob;
    if (type.startsWith("BOOL"))
        return TKelFieldKind::Boolean;
    if (type == "DATE")
        return TKelFieldKind::Date;
    if (type.startsWith("TIMESTAMP") || type == "DATETIME")
        return TKelFieldKind::DateTime;
    return TKelFieldKind::Text;
}

// --- SQLite -----------------------------------------------------------------

// One value of the current row (the statement's column) or of a row held
// back (a copy): the same questions either way.
struct SqliteColumn {
    sqlite3_stmt* statement;
    int column;
    int type() const { return sqlite3_column_type(statement, column); }
    sqlite3_int64 integer() const { return sqlite3_column_int64(statement, column); }
    double real() const { return sqlite3_column_double(statement, column); }
    const char* text() const { return reinterpret_cast<const char*>(sqlite3_column_text(statement, column)); }
    const char* blob() const { return static_cast<const char*>(sqlite3_column_blob(statement, column)); }
    std::size_t bytes() const { return std::size_t(sqlite3_column_bytes(statement, column)); }
};

struct SqliteValue {
    sqlite3_value* value;
    int type() const { return sqlite3_value_type(value); }
    sqlite3_int64 integer() const { return sqlite3_value_int64(value); }
    double real() const { return sqlite3_value_double(value); }
    const char* text() const { return reinterpret_cast<const char*>(sqlite3_value_text(value)); }
    const char* blob() const { return static_cast<const char*>(sqlite3_value_blob(value)); }
    std::size_t bytes() const { return std::size_t(sqlite3_value_bytes(value)); }
};

// Empty text counts as no value, as it does in the original database.
template <typename Source> bool isEmptyValue(const Source& source)
{
    const int type = source.type();
    return type == SQLITE_NULL || (type == SQLITE_TEXT && source.bytes() == 0);
}

// The kind an expression's value tells: its storage class, and for text the
// shape of an ISO date or date-time (SQLite keeps dates as text).
template <typename Source> TKelFieldKind kindOfValue(const Source& source)
{
    switch (source.type()) {
    case SQLITE_INTEGER:
        return TKelFieldKind::Integer;
    case SQLITE_FLOAT:
        return TKelFieldKind::Float;
    case SQLITE_BLOB:
        return TKelFieldKind::Blob;
    default: {
        const char* text = source.text();
        const std::size_t size = source.bytes();
        if (size == DateShape.size() && hasShape(text, size, DateShape))
            return TKelFieldKind::Date;
        if (hasShape(text, size, DateTimeShape))
            return TKelFieldKind::DateTime;
        return TKelFieldKind::Text;
    }
    }
}

template <typename Source> void fillCell(TKelCell& cell, TKelFieldKind kind, const Source& source)
{
    cell = TKelCell();
    const int type = source.type();
    if (type == SQLITE_NULL)
        return;
    switch (kind) {
    case TKelFieldKind::Integer:
    case TKelFieldKind::Boolean:
        if (isEmptyValue(source))
            return;
        cell.null = false;
        cell.number = source.integer();
        return;
    case TKelFieldKind::Float:
        if (isEmptyValue(source))
            return;
        cell.null = false;
        cell.real = source.real();
        return;
    case TKelFieldKind::Date:
    case TKelFieldKind::DateTime: {
        const char* text = source.text();
        setTemporal(cell, kind, text, source.bytes());
        return;
    }
    case TKelFieldKind::Blob:
        cell.null = false;
        cell.bytes = source.blob();
        cell.size = source.bytes();
        return;
    case TKelFieldKind::Text:
        cell.null = false;
        cell.bytes = source.text();
        cell.size = source.bytes();
        return;
    }
}

struct SqliteStatement {
    sqlite3_stmt* handle = nullptr;
    ~SqliteStatement() { sqlite3_finalize(handle); }
};

void bindSqlite(sqlite3_stmt* statement, int index, const QVariant& value)
{
    if (value.isNull()) {
        sqlite3_bind_null(statement, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        sqlite3_bind_int64(statement, index, value.toLongLong());
        return;
    case QMetaType::Double:
        sqlite3_bind_double(statement, index, value.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        sqlite3_bind_blob64(statement, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QByteArray text = TKelDialect::of(TKelBackend::SQLite).toDatabase(value).toString().toUtf8();
        sqlite3_bind_text64(statement, index, text.constData(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

class SqliteHeldRows {
public:
    explicit SqliteHeldRows(int columns) : m_columns(columns) {}
    SqliteHeldRows(const SqliteHeldRows&) = delete;
    SqliteHeldRows& operator=(const SqliteHeldRows&) = delete;
    ~SqliteHeldRows() { clear(); }

    void hold(sqlite3_stmt* statement)
    {
        for (int c = 0; c < m_columns; ++c) {
            sqlite3_value* copy = sqlite3_value_dup(sqlite3_column_value(statement, c));
            if (!copy)
                throw std::bad_alloc();
            m_values.push_back(copy);
        }
    }

    void replay(const std::vector<TKelColumn>& columns, std::vector<TKelCell>& cells, const TKelRowHandler& onRow)
    {
        for (std::size_t first = 0; first < m_values.size(); first += std::size_t(m_columns)) {
            for (int c = 0; c < m_columns; ++c)
                fillCell(cells[c], columns[c].kind, SqliteValue{m_values[first + std::size_t(c)]});
            onRow(cells.data());
        }
        clear();
    }

private:
    void clear()
    {
        for (sqlite3_value* value : m_values)
            sqlite3_value_free(value);
        m_values.clear();
    }

    int m_columns;
    std::vector<sqlite3_value*> m_values; // row after row
};

void readSqlite(sqlite3* db, const QString& text, const QVariantMap& params, const TKelColumnsHandler& onColumns,
                const TKelRowHandler& onRow)
{
    SqliteStatement statement;
    const QByteArray sql = text.toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement.handle, nullptr) != SQLITE_OK)
        throw EKelDBError(QString::fromUtf8(sqlite3_errmsg(db)));
    for (int i = 1; i <= sqlite3_bind_parameter_count(statement.handle); ++i) {
        const char* name = sqlite3_bind_parameter_name(statement.handle, i);
        bindSqlite(statement.handle, i, name ? parameter(params, QString::fromUtf8(name)) : QVariant());
    }
    const int count = sqlite3_column_count(statement.handle);
    std::vector<TKelColumn> columns(count);
    std::vector<int> undecided; // expressions: no declared type, no value yet
    for (int c = 0; c < count; ++c) {
        columns[c].name = QString::fromUtf8(sqlite3_column_name(statement.handle, c));
        const char* declared = sqlite3_column_decltype(statement.handle, c);
        columns[c].kind = declared ? kindOfDeclared(declared) : TKelFieldKind::Text;
        if (!declared)
            undecided.push_back(c);
    }
    std::vector<TKelCell> cells(count);
    // Rows read while an expression's kind is still open wait here as copies.
    SqliteHeldRows held(count);
    bool described = false;
    auto describe = [&] {
        onColumns(columns);
        described = true;
        held.replay(columns, cells, onRow);
    };
    int status;
    while ((status = sqlite3_step(statement.handle)) == SQLITE_ROW) {
        if (!described) {
            // An expression's first value that is not empty tells its kind.
            std::erase_if(undecided, [&](int c) {
                const SqliteColumn value{statement.handle, c};
                if (isEmptyValue(value))
                    return false;
                columns[c].kind = kindOfValue(value);
                return true;
            });
            if (!undecided.empty()) {
                held.hold(statement.handle);
                continue;
            }
            describe();
        }
        for (int c = 0; c < count; ++c)
            fillCell(cells[c], columns[c].kind, SqliteColumn{statement.handle, c});
        onRow(cells.data());
    }
    if (status != SQLITE_DONE)
        throw EKelDBError(QString::fromUtf8(sqlite3_errmsg(db)));
    if (!described)
        describe(); // an expression empty in every row stays text
}

// --- PostgreSQL ---------------------------------------------------------------

TKelFieldKind kindOfPgType(Oid type)
{
    switch (type) {
    case 20: case 21: case 23: case 26: // int8, int2, int4, oid
        return TKelFieldKind::Integer;
    case 700: case 701: case 1700:      // float4, float8, numeric
        return TKelFieldKind::Float;
    case 16:
        return TKelFieldKind::Boolean;
    case 1082:
        return TKelFieldKind::Date;
    case 1114: case 1184:
        return TKelFieldKind::DateTime;
    case 17:
        return TKelFieldKind::Blob;
    default:
        return TKelFieldKind::Text;
    }
}

struct PgResult {
    PGresult* handle = nullptr;
    ~PgResult() { PQclear(handle); }
};

std::vector<TKelColumn> describePostgres(const PGresult* result)
{
    std::vector<TKelColumn> columns(PQnfields(result));
    for (int c = 0; c < int(columns.size()); ++c) {
        columns[c].name = QString::fromUtf8(PQfname(result, c));
        columns[c].kind = kindOfPgType(PQftype(result, c));
    }
    return columns;
}

void readPostgresRow(const PGresult* result, const std::vector<TKelColumn>& columns, std::vector<TKelCell>& cells,
                     const TKelRowHandler& onRow)
{
    std::vector<std::unique_ptr<unsigned char, decltype(&PQfreemem)>> blobs;
    for (int c = 0; c < int(columns.size()); ++c) {
        TKelCell& cell = cells[c];
        cell = TKelCell();
        if (PQgetisnull(result, 0, c))
            continue;
        const char* value = PQgetvalue(result, 0, c);
        const std::size_t size = std::size_t(PQgetlength(result, 0, c));
        cell.null = false;
        switch (columns[c].kind) {
        case TKelFieldKind::Integer:
            cell.number = std::strtoll(value, nullptr, 10);
            break;
        case TKelFieldKind::Float:
            cell.real = std::strtod(value, nullptr);
            break;
        case TKelFieldKind::Boolean:
            cell.number = value[0] == 't' ? 1 : 0;
            break;
        case TKelFieldKind::Date:
        case TKelFieldKind::DateTime:
            cell.null = true;
            setTemporal(cell, columns[c].kind, value, size);
            break;
        case TKelFieldKind::Blob: {
            std::size_t length = 0;
            unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(value), &length);
            blobs.emplace_back(bytes, &PQfreemem);
            cell.bytes = reinterpret_cast<const char*>(bytes);
            cell.size = length;
            break;
        }
        case TKelFieldKind::Text:
            cell.bytes = value;
            cell.size = size;
            break;
        }
    }
    onRow(cells.data());
}

void readPostgres(PGconn* conn, const QString& text, const QVariantMap& params, const TKelColumnsHandler& onColumns,
                  const TKelRowHandler& onRow)
{
    QStringList names;
    const QByteArray sql = KelPgText::numberNamed(text, names).toUtf8();
    TKelPgParams parameters;
    for (const QString& name : std::as_const(names))
        parameters.add(parameter(params, name));
    KelPgFinishPending(conn);
    // Row by row: the server produces rows on one core while this one packs them.
    if (!PQsendQueryParams(conn, sql.constData(), parameters.count(), nullptr, parameters.values.data(),
                           parameters.lengths.data(), parameters.formats.data(), 0))
        throw EKelDBError(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
    PQsetSingleRowMode(conn);
    std::vector<TKelColumn> columns;
    std::vector<TKelCell> cells;
    QString failure;
    bool described = false;
    while (PGresult* next = PQgetResult(conn)) {
        PgResult result;
        result.handle = next;
        const ExecStatusType status = PQresultStatus(next);
        if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            failure = KelPgErrorText(next, conn);
            continue; // the connection is usable again only once every result is read
        }
        if (!described && failure.isEmpty()) {
            columns = describePostgres(next);
            cells.resize(columns.size());
            onColumns(columns);
            described = true;
        }
        if (status == PGRES_SINGLE_TUPLE && failure.isEmpty())
            readPostgresRow(next, columns, cells, onRow);
    }
    if (!failure.isEmpty())
        throw EKelDBError(failure);
}

template <typename Handle> Handle nativeHandle(TKelConnection& connection)
{
    const QVariant handle = connection.database().driver()->handle();
    return handle.isValid() ? *static_cast<const Handle*>(handle.constData()) : nullptr;
}
} // namespace

void KelReadRows(TKelConnection& connection, const QString& text, const QVariantMap& params,
                 const TKelColumnsHandler& onColumns, const TKelRowHandler& onRow)
{
    connection.ensureOpen();
    if (connection.dialect().backend() == TKelBackend::SQLite)
        readSqlite(nativeHandle<sqlite3*>(connection), text, params, onColumns, onRow);
    else
        readPostgres(nativeHandle<PGconn*>(connection), text, params, onColumns, onRow);
}
