#include "db/KelRowReaderU.h"

#include "db/KelConnectionU.h"
#include "db/KelErrorsU.h"
#include "db/KelPgParamsU.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdlib>
#include <memory>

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

// "yyyy-mm-dd" with an optional " hh:mm:ss[.fff...]" or "Thh:mm:ss".
bool parseIsoDate(const char* text, std::size_t size, QDate* date, QTime* time)
{
    if (size < 10 || text[4] != '-' || text[7] != '-')
        return false;
    *date = QDate(digits(text, 4), digits(text + 5, 2), digits(text + 8, 2));
    *time = QTime(0, 0);
    if (size >= 19 && (text[10] == ' ' || text[10] == 'T'))
        *time = QTime(digits(text + 11, 2), digits(text + 14, 2), digits(text + 17, 2),
                      size >= 23 && text[19] == '.' ? digits(text + 20, 3) : 0);
    return date->isValid() && time->isValid();
}

void setTemporal(TKelCell& cell, TKelFieldKind kind, const char* text, std::size_t size)
{
    QDate date;
    QTime time;
    if (!parseIsoDate(text, size, &date, &time))
        return; // not a date: shown empty rather than wrong
    cell.null = false;
    cell.number = kind == TKelFieldKind::Date ? date.toJulianDay() : QDateTime(date, time).toMSecsSinceEpoch();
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

TKelFieldKind kindOfStorage(int storage)
{
    switch (storage) {
    case SQLITE_INTEGER:
        return TKelFieldKind::Integer;
    case SQLITE_FLOAT:
        return TKelFieldKind::Float;
    case SQLITE_BLOB:
        return TKelFieldKind::Blob;
    default:
        return TKelFieldKind::Text;
    }
}

// --- SQLite -----------------------------------------------------------------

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
    std::vector<bool> undeclared(count, false);
    for (int c = 0; c < count; ++c) {
        columns[c].name = QString::fromUtf8(sqlite3_column_name(statement.handle, c));
        const char* declared = sqlite3_column_decltype(statement.handle, c);
        undeclared[c] = !declared;
        columns[c].kind = declared ? kindOfDeclared(declared) : TKelFieldKind::Text;
    }
    std::vector<TKelCell> cells(count);
    bool first = true;
    int status;
    while ((status = sqlite3_step(statement.handle)) == SQLITE_ROW) {
        if (first) {
            // An expression has no declared type: its first value tells.
            for (int c = 0; c < count; ++c)
                if (undeclared[c])
                    columns[c].kind = kindOfStorage(sqlite3_column_type(statement.handle, c));
            onColumns(columns);
            first = false;
        }
        for (int c = 0; c < count; ++c) {
            TKelCell& cell = cells[c];
            cell = TKelCell();
            const int storage = sqlite3_column_type(statement.handle, c);
            if (storage == SQLITE_NULL)
                continue;
            switch (columns[c].kind) {
            case TKelFieldKind::Integer:
            case TKelFieldKind::Boolean:
                cell.null = false;
                cell.number = sqlite3_column_int64(statement.handle, c);
                break;
            case TKelFieldKind::Float:
                cell.null = false;
                cell.real = sqlite3_column_double(statement.handle, c);
                break;
            case TKelFieldKind::Date:
            case TKelFieldKind::DateTime:
                setTemporal(cell, columns[c].kind,
                            reinterpret_cast<const char*>(sqlite3_column_text(statement.handle, c)),
                            std::size_t(sqlite3_column_bytes(statement.handle, c)));
                break;
            case TKelFieldKind::Blob:
                cell.null = false;
                cell.bytes = static_cast<const char*>(sqlite3_column_blob(statement.handle, c));
                cell.size = std::size_t(sqlite3_column_bytes(statement.handle, c));
                break;
            case TKelFieldKind::Text:
                cell.null = false;
                cell.bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement.handle, c));
                cell.size = std::size_t(sqlite3_column_bytes(statement.handle, c));
                break;
            }
        }
        onRow(cells.data());
    }
    if (status != SQLITE_DONE)
        throw EKelDBError(QString::fromUtf8(sqlite3_errmsg(db)));
    if (first)
        onColumns(columns);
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
