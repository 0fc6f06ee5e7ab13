/*
 * Reads a query's whole result into a TKelBareRows with no layer between the program and the
 * driver library. KelBareRead opens the connection if needed and passes its native handle to
 * readSqlite or readPostgres. Each of these binds the parameters, steps through the rows and
 * appends every value in column order, so a row is `columns` consecutive values. Both raise
 * EKelDBError with the driver's message.
 */
#include "bench/KelBareReadU.h"

#include "db/KelConnectionU.h"
#include "db/KelErrorsU.h"
#include "db/KelPgParamsU.h"
#include "db/KelPgReaderU.h"
#include "db/KelPgTypesU.h"
#include "db/KelReaderValuesU.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstring>

// A value never spans two blocks. When it does not fit in what is left, a block of max(size,
// BlockSize) starts and the old block's tail goes unused. With m_used at 65530, a 9-byte integer
// gives 65539 > 65536 and opens a block. Since m_used starts at BlockSize, the first call always
// allocates.
char* TKelBareRows::reserve(std::size_t size)
{
    if (m_used + size > BlockSize || m_blocks.empty()) {
        m_blocks.emplace_back(new char[std::max(size, BlockSize)]);
        m_used = 0;
    }
    char* place = m_blocks.back().get() + m_used;
    m_used += size;
    return place;
}

void TKelBareRows::append(Kind kind, const void* data, std::size_t size)
{
    char* place = reserve(1 + size);
    place[0] = kind;
    if (size)
        std::memcpy(place + 1, data, size);
}

// The layout is the kind byte, the length as a native-order uint32, then the bytes.
void TKelBareRows::addBytes(const char* bytes, std::uint32_t size)
{
    char* place = reserve(1 + sizeof size + size);
    place[0] = Bytes;
    std::memcpy(place + 1, &size, sizeof size);
    if (size)
        std::memcpy(place + 1 + sizeof size, bytes, size);
}

// The first value of the first row is always at offset 0 of the first block, because the first
// reserve opened a fresh block; the rows check covers an empty buffer.
std::int64_t TKelBareRows::firstInteger() const
{
    std::int64_t value = 0;
    if (rows && m_blocks.front()[0] == Integer)
        std::memcpy(&value, m_blocks.front().get() + 1, sizeof value);
    return value;
}

namespace {
TKelBareRows readSqlite(sqlite3* db, const QString& text, const QVariantMap& params)
{
    const QByteArray sql = text.toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK)
        throw EKelDBError(QString::fromUtf8(sqlite3_errmsg(db)));
    for (int i = 1; i <= sqlite3_bind_parameter_count(statement); ++i) {
        // The driver's name keeps its prefix character, so skipping one turns ":pid" into "pid".
        const QVariant value = KelRowParameter(params, QString::fromUtf8(sqlite3_bind_parameter_name(statement, i) + 1));
        if (value.isNull())
            continue; // an unbound parameter is NULL
        // SQLite copies the text (SQLITE_TRANSIENT) because utf8 is gone at the end of the branch;
        // any other value is bound as a 64-bit integer.
        if (value.typeId() == QMetaType::QString) {
            const QByteArray utf8 = value.toString().toUtf8();
            sqlite3_bind_text(statement, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(statement, i, value.toLongLong());
        }
    }
    TKelBareRows rows;
    rows.columns = sqlite3_column_count(statement);
    int status;
    while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int c = 0; c < rows.columns; ++c) {
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_NULL:
                rows.addNull();
                break;
            case SQLITE_INTEGER:
                rows.addInteger(sqlite3_column_int64(statement, c));
                break;
            // Text, reals and blobs all keep the bytes sqlite3_column_blob gives; the blob is
            // fetched before its length, the order SQLite documents.
            default:
                rows.addBytes(static_cast<const char*>(sqlite3_column_blob(statement, c)),
                              std::uint32_t(sqlite3_column_bytes(statement, c)));
            }
        }
        ++rows.rows;
    }
    // Finalised before the status check, so a failed step releases the statement too.
    sqlite3_finalize(statement);
    if (status != SQLITE_DONE)
        throw EKelDBError(QString::fromUtf8(sqlite3_errmsg(db)));
    return rows;
}

// Only int2, int4 and int8 become numbers; every other type, numeric included, keeps the text
// libpq sends.
bool isIntegerType(Oid type)
{
    return type == KelPgType::Int8 || type == KelPgType::Int2 || type == KelPgType::Int4;
}

TKelBareRows readPostgres(PGconn* conn, const QString& text, const QVariantMap& params)
{
    KelSendPgRowByRow(conn, text, params);
    TKelBareRows rows;
    std::vector<bool> integer;
    QString failure;
    // PQgetResult is drained until null even after a failure, so the connection is ready for its
    // next command; later rows are dropped and only the first error is kept.
    while (PGresult* result = PQgetResult(conn)) {
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_SINGLE_TUPLE && failure.isEmpty()) {
            // The column count and which columns are integers come from the first row only.
            if (integer.empty()) {
                rows.columns = PQnfields(result);
                for (int c = 0; c < rows.columns; ++c)
                    integer.push_back(isIntegerType(PQftype(result, c)));
            }
            for (int c = 0; c < rows.columns; ++c) {
                const char* value = PQgetvalue(result, 0, c);
                const int size = PQgetlength(result, 0, c);
                if (PQgetisnull(result, 0, c)) {
                    rows.addNull();
                } else if (integer[c]) {
                    std::int64_t number = 0;
                    std::from_chars(value, value + size, number);
                    rows.addInteger(number);
                } else {
                    rows.addBytes(value, std::uint32_t(size));
                }
            }
            ++rows.rows;
        } else if (status != PGRES_TUPLES_OK && status != PGRES_SINGLE_TUPLE && failure.isEmpty()) {
            failure = KelPgErrorText(result, conn);
        }
        PQclear(result);
    }
    if (!failure.isEmpty())
        throw EKelDBError(failure);
    return rows;
}
} // namespace

TKelBareRows KelBareRead(TKelConnection& connection, const QString& text, const QVariantMap& params)
{
    connection.ensureOpen();
    if (connection.dialect().backend() == TKelBackend::SQLite)
        return readSqlite(connection.nativeHandle<sqlite3*>(), text, params);
    return readPostgres(connection.nativeHandle<PGconn*>(), text, params);
}
