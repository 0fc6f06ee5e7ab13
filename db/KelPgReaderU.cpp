/*
 * Runs a query on PostgreSQL and hands its rows to callbacks without building Qt values.
 * KelSendPgRowByRow numbers the named placeholders and sends the statement in single-row mode.
 * KelReadPgRows then drains every result, takes the columns from the first good one and decodes
 * each single-row result into reused cells. Text and blob cells point at memory that lives only
 * until onRow returns.
 */
#include "db/KelPgReaderU.h"

#include "db/KelErrorsU.h"
#include "db/KelPgParamsU.h"
#include "db/KelPgTypesU.h"
#include "db/KelReaderValuesU.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <memory>

namespace {

TKelFieldKind kindOfPgType(Oid type)
{
    switch (type) {
    case KelPgType::Int8:
    case KelPgType::Int2:
    case KelPgType::Int4:
    case KelPgType::ObjectId:
        return TKelFieldKind::Integer;
    case KelPgType::Float4:
    case KelPgType::Float8:
    case KelPgType::Numeric:
        return TKelFieldKind::Float;
    case KelPgType::Bool:
        return TKelFieldKind::Boolean;
    case KelPgType::Date:
        return TKelFieldKind::Date;
    case KelPgType::Timestamp:
    case KelPgType::TimestampTz:
        return TKelFieldKind::DateTime;
    case KelPgType::Bytea:
        return TKelFieldKind::Blob;
    default:
        // Codes not listed, such as text, varchar and bpchar, are read as text.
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
    // Unescaped blobs are freed when this function returns, after onRow, so a blob cell's bytes
    // are valid only during that call.
    std::vector<std::unique_ptr<unsigned char, decltype(&PQfreemem)>> blobs;
    for (int c = 0; c < int(columns.size()); ++c) {
        TKelCell& cell = cells[c];
        // Each cell is reset first, so a null value carries nothing over from the previous row.
        cell = TKelCell();
        if (PQgetisnull(result, 0, c))
            continue;
        // In single-row mode each result holds one row, so row 0 is read. The text points into the
        // result, which the caller clears after this returns.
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
            // The cell stays null unless KelSetTemporal reads the text as an ISO date, so an
            // unreadable date shows as null.
            cell.null = true;
            KelSetTemporal(cell, columns[c].kind, value, size);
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
} // namespace

void KelSendPgRowByRow(PGconn* conn, const QString& text, const QVariantMap& params)
{
    QStringList names;
    const QByteArray sql = KelPgText::numberNamed(text, names).toUtf8();
    TKelPgParams parameters;
    for (const QString& name : std::as_const(names))
        parameters.add(KelRowParameter(params, name));
    // Results the previous statement left unread must be drained before a new query can be sent.
    KelPgFinishPending(conn);
    // Parameters missing from params come back from KelRowParameter as null values and go as SQL
    // NULL. The final 0 asks for results as text.
    if (!PQsendQueryParams(conn, sql.constData(), parameters.count(), nullptr, parameters.values.data(),
                           parameters.lengths.data(), parameters.formats.data(), 0)
        || !PQsetSingleRowMode(conn))
        throw EKelDBError(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
}

void KelReadPgRows(PGconn* conn, const QString& text, const QVariantMap& params, const TKelColumnsHandler& onColumns,
                  const TKelRowHandler& onRow)
{
    // Row by row: the server produces rows on one core while this one packs them.
    KelSendPgRowByRow(conn, text, params);
    std::vector<TKelColumn> columns;
    std::vector<TKelCell> cells;
    QString failure;
    bool described = false;
    while (PGresult* next = PQgetResult(conn)) {
        PgResult result;
        result.handle = next;
        const ExecStatusType status = PQresultStatus(next);
        // After a failure the remaining results are still read, but no columns or rows are
        // reported; the last failure's text is thrown once the loop ends.
        if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            failure = KelPgErrorText(next, conn);
            continue; // the connection is usable again only once every result is read
        }
        // The first good result supplies the columns even when it is the empty final result of a
        // query with no rows, so onColumns runs once in either case.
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
