/*
 * Runs one SQLite query and hands its results to callbacks: onColumns once with each column's name
 * and kind, then onRow with one cell per column for each row. A column's kind comes from its
 * declared type. A column without one, an expression, takes the kind of its first non-empty value.
 * Rows read before every such column is decided are copied into SqliteHeldRows and replayed after
 * onColumns, so onRow still sees every row in read order. Text and blob cells point into memory
 * owned by the statement or by the held copies.
 */
#include "db/KelSqliteReaderU.h"

#include "db/KelDialectU.h"
#include "db/KelErrorsU.h"
#include "db/KelReaderValuesU.h"

#include <sqlite3.h>

namespace {
TKelFieldKind kindOfDeclared(const char* declared)
{
    // Matched by substring and checked in order, e.g. `DOUBLE PRECISION` gives Float, `TIMESTAMP
    // WITH TIME ZONE` gives DateTime, and `VARCHAR(20)` falls through to Text.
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

// Answers the same questions as SqliteColumn, but of a copied sqlite3_value, so the templates
// below serve live and held rows alike.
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
    // NULL and zero-byte text both count as empty.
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
        // The date test also requires the exact length of the date shape; for the date-time test,
        // length is left to KelHasShape.
        if (size == KelDateShape.size() && KelHasShape(text, size, KelDateShape))
            return TKelFieldKind::Date;
        if (KelHasShape(text, size, KelDateTimeShape))
            return TKelFieldKind::DateTime;
        return TKelFieldKind::Text;
    }
    }
}

template <typename Source> void fillCell(TKelCell& cell, TKelFieldKind kind, const Source& source)
{
    // The cell is reset first, so every early return leaves a null cell.
    cell = TKelCell();
    const int type = source.type();
    if (type == SQLITE_NULL)
        return;
    switch (kind) {
    case TKelFieldKind::Integer:
    case TKelFieldKind::Boolean:
    case TKelFieldKind::Float:
        // Empty text in a numeric column stays null instead of reading as 0.
        if (isEmptyValue(source))
            return;
        cell.null = false;
        if (kind == TKelFieldKind::Float)
            cell.real = source.real();
        else
            cell.number = source.integer();
        return;
    case TKelFieldKind::Date:
    case TKelFieldKind::DateTime: {
        const char* text = source.text();
        // Date kinds are read from the text form; NULL has already returned above.
        KelSetTemporal(cell, kind, text, source.bytes());
        return;
    }
    case TKelFieldKind::Blob:
        cell.null = false;
        // The pointer stays valid only as long as the row or copy it was read from.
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
    // Integer types and bool bind as 64-bit integers, e.g. true binds 1. Any other type goes
    // through the SQLite dialect's toDatabase and binds as UTF-8 text.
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
        // SQLITE_TRANSIENT makes SQLite take its own copy, since `bytes` is freed on return.
        sqlite3_bind_blob64(statement, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QByteArray text = TKelDialect::of(TKelBackend::SQLite).toDatabase(value).toString().toUtf8();
        sqlite3_bind_text64(statement, index, text.constData(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

// Owns duplicated values of the rows read before every column's kind is known, stored flat, row
// after row. replay fills the cells from them, calls onRow once per row and then frees them all.
class SqliteHeldRows {
public:
    explicit SqliteHeldRows(int columns) : m_columns(columns) {}
    SqliteHeldRows(const SqliteHeldRows&) = delete;
    SqliteHeldRows& operator=(const SqliteHeldRows&) = delete;
    ~SqliteHeldRows() { clear(); }

    void hold(sqlite3_stmt* statement)
    {
        for (int c = 0; c < m_columns; ++c) {
            // The duplicate carries its own text or blob, so it outlives the next sqlite3_step; a
            // null result means allocation failed.
            sqlite3_value* copy = sqlite3_value_dup(sqlite3_column_value(statement, c));
            if (!copy)
                throw std::bad_alloc();
            m_values.push_back(copy);
        }
    }

    void replay(const std::vector<TKelColumn>& columns, std::vector<TKelCell>& cells, const TKelRowHandler& onRow)
    {
        // first steps by m_columns: with 3 columns, the second row starts at index 3.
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
} // namespace

void KelReadSqliteRows(sqlite3* db, const QString& text, const QVariantMap& params, const TKelColumnsHandler& onColumns,
                const TKelRowHandler& onRow)
{
    SqliteStatement statement;
    const QByteArray sql = text.toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement.handle, nullptr) != SQLITE_OK)
        throw EKelDBError(QString::fromUtf8(sqlite3_errmsg(db)));
    // Parameters are numbered from 1. Each named one is looked up with KelRowParameter, and one
    // without a name is bound to NULL.
    for (int i = 1; i <= sqlite3_bind_parameter_count(statement.handle); ++i) {
        const char* name = sqlite3_bind_parameter_name(statement.handle, i);
        bindSqlite(statement.handle, i, name ? KelRowParameter(params, QString::fromUtf8(name)) : QVariant());
    }
    const int count = sqlite3_column_count(statement.handle);
    std::vector<TKelColumn> columns(count);
    std::vector<int> undecided; // expressions: no declared type, no value yet
    for (int c = 0; c < count; ++c) {
        columns[c].name = QString::fromUtf8(sqlite3_column_name(statement.handle, c));
        const char* declared = sqlite3_column_decltype(statement.handle, c);
        // A declared column gets its kind now; an expression starts as Text and is listed as
        // undecided.
        columns[c].kind = declared ? kindOfDeclared(declared) : TKelFieldKind::Text;
        if (!declared)
            undecided.push_back(c);
    }
    std::vector<TKelCell> cells(count);
    // Rows read while an expression's kind is still open wait here as copies.
    SqliteHeldRows held(count);
    bool described = false;
    // describe announces the columns, then replays the held rows before any later row is
    // delivered.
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
            // While any column is still open, the row is copied, not delivered. E.g. an expression
            // that is NULL in rows 1 and 2 and 5 in row 3: rows 1 and 2 are held, row 3 decides
            // Integer, and then rows 1 to 3 go out in order.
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
    // An error part-way through throws after the earlier rows have already gone to onRow.
    if (status != SQLITE_DONE)
        throw EKelDBError(QString::fromUtf8(sqlite3_errmsg(db)));
    // With no rows at all, or every row held, the columns are announced and the held rows replayed
    // here.
    if (!described)
        describe(); // an expression empty in every row stays text
}
