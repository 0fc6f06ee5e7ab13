/*
 * Writes rows whose large content is read piece by piece, through one of two backends chosen by
 * the connection's dialect. The public add, addWithoutContent and finish each forward to that
 * backend; add first refuses contents larger than a signed 32-bit size. The SQLite backend inserts
 * each row, sizes its content column with a zero blob and writes the pieces into it through
 * incremental blob I/O. The PostgreSQL backend opens one binary COPY in its constructor, encodes
 * each row's fields by the column types it asked the server for, and ends the stream in finish;
 * destroying it before finish abandons the copy.
 */
#include "db/KelContentWriterU.h"

#include "db/KelErrorsU.h"
#include "db/KelPgParamsU.h"
#include "db/KelPgTypesU.h"

#include <QtEndian>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <limits>
#include <vector>

// Base of the two writers; stream() gives both the same chunking, each piece at most ChunkBytes
// long.
class TKelContentWriter::Backend {
public:
    virtual ~Backend() = default;
    virtual void add(const QVariantList& values, const TKelContentSource& content) = 0;
    virtual void addWithoutContent(const QVariantList& values) = 0;
    virtual void finish() = 0;

protected:
    // Hands the content to `write` piece by piece through one reused buffer.
    template <typename Write> void stream(const TKelContentSource& content, Write&& write)
    {
        // The buffer never grows past ChunkBytes; an empty content (size 0) leaves it empty and
        // the loop never runs, so nothing is read or written.
        m_chunk.resize(size_t(std::min(content.size, ChunkBytes)));
        for (qint64 offset = 0; offset < content.size;) {
            // For a content of 2.5 MiB the pieces are 1 MiB, 1 MiB and 0.5 MiB at offsets 0,
            // 1048576 and 2097152; the offset goes to the writer so it can place each piece
            // itself.
            const qint64 length = std::min(content.size - offset, ChunkBytes);
            content.read(m_chunk.data(), length);
            write(m_chunk.data(), length, offset);
            offset += length;
        }
    }

private:
    std::vector<char> m_chunk;
};

namespace {
// Positional markers for the INSERT: a count of 3 gives "?,?,?".
QString placeholders(qsizetype count)
{
    return QStringList(count, QStringLiteral("?")).join(QLatin1Char(','));
}

// The row goes in without its content, so that the table's triggers see a
// small row; then the content is sized with a zero-filled blob (stored as
// a count of zeros when it is the row's last column and no trigger watches
// it) and filled in place through incremental blob I/O.
class TSqliteContentRows : public TKelContentWriter::Backend {
public:
    // Both texts keep the {archive} token for execWrite to render; the table and column names are
    // also kept as UTF-8 because sqlite3_blob_open takes C strings.
    TSqliteContentRows(TKelConnection& connection, const QString& table, const QStringList& columns, const QString& contentColumn)
        : m_connection(connection),
          m_insert(QStringLiteral("INSERT INTO {archive}.%1 (%2) VALUES (%3)")
                       .arg(table, columns.join(QStringLiteral(", ")), placeholders(columns.size()))),
          m_size(QStringLiteral("UPDATE {archive}.%1 SET %2 = zeroblob(?) WHERE rowid = ?").arg(table, contentColumn)),
          m_table(table.toUtf8()),
          m_column(contentColumn.toUtf8())
    {
    }

    // The content column is not among the inserted columns, so the row keeps that column's
    // default.
    void addWithoutContent(const QVariantList& values) override { m_connection.execWrite(m_insert, values); }

    void add(const QVariantList& values, const TKelContentSource& content) override
    {
        // execWrite keeps both statements prepared, so each further row reuses them instead of
        // preparing them again.
        m_connection.execWrite(m_insert, values);
        sqlite3* db = m_connection.nativeHandle<sqlite3*>();
        // Read right after the insert on the same handle, so it names the row just inserted.
        const sqlite3_int64 row = sqlite3_last_insert_rowid(db);
        // Gives the column exactly content.size bytes; blob I/O can overwrite bytes but cannot
        // change a blob's length, so this must come before any write.
        m_connection.execWrite(m_size, {content.size, qlonglong(row)});
        sqlite3_blob* blob = nullptr;
        // The flag 1 opens the blob for writing.
        if (sqlite3_blob_open(db, "main", m_table.constData(), m_column.constData(), row, 1, &blob)
            != SQLITE_OK) {
            sqlite3_blob_close(blob);
            throw EKelDBError(QString::fromUtf8(sqlite3_errmsg(db)));
        }
        // A failed read or write must still close the blob handle before the error goes on to the
        // caller.
        try {
            stream(content, [&](const char* bytes, qint64 length, qint64 offset) {
                if (sqlite3_blob_write(blob, bytes, int(length), int(offset)) != SQLITE_OK)
                    throw EKelDBError(QString::fromUtf8(sqlite3_errmsg(db)));
            });
        } catch (...) {
            sqlite3_blob_close(blob);
            throw;
        }
        // Closing can report an error of its own, which is thrown like the others.
        if (sqlite3_blob_close(blob) != SQLITE_OK)
            throw EKelDBError(QString::fromUtf8(sqlite3_errmsg(db)));
    }

    // Each row is complete once add returns, so there is nothing left to end.
    void finish() override {}

private:
    TKelConnection& m_connection;
    QString m_insert;
    QString m_size;
    QByteArray m_table;
    QByteArray m_column;
};

// PostgreSQL's binary COPY: the rows travel as one stream, libpq sending
// each piece as it comes, so neither side waits for a round trip per row.
class TPgContentCopy : public TKelContentWriter::Backend {
public:
    // The column types are learnt before COPY starts, because while the connection is copying no
    // other statement can run on it.
    TPgContentCopy(TKelConnection& connection, const QString& table, const QStringList& columns, const QString& contentColumn)
    {
        // The native handle is used directly, so the connection is revived first if the server was
        // lost.
        connection.ensureOpen();
        m_conn = connection.nativeHandle<PGconn*>();
        KelPgFinishPending(m_conn);
        // A query that returns no rows but describes the columns; describe stores one type per
        // column, in the order of columns.
        describe(connection.render(QStringLiteral("SELECT %1 FROM {archive}.%2 WHERE false").arg(columns.join(QStringLiteral(", ")), table)));
        // The content column is last in the COPY list, which is why every row carries one more
        // field than its values.
        run(connection.render(QStringLiteral("COPY {archive}.%1 (%2, %3) FROM STDIN (FORMAT binary)")
                                  .arg(table, columns.join(QStringLiteral(", ")), contentColumn)),
            PGRES_COPY_IN);
        m_copying = true;
        // The binary COPY header: this signature, then a 32-bit flags word and a 32-bit
        // header-extension length, both zero.
        static const char signature[] = "PGCOPY\n\377\r\n";
        QByteArray header(signature, sizeof signature); // with its closing zero byte
        appendInt<qint32>(header, 0);                   // flags
        appendInt<qint32>(header, 0);                   // no header extension
        put(header.constData(), header.size());
    }

    // m_copying is cleared in finish, so a finished copy is never ended a second time here.
    ~TPgContentCopy() override
    {
        if (!m_copying)
            return;
        PQputCopyEnd(m_conn, "abandoned"); // the transaction around it fails and is rolled back
        // Collects the server's answers so the connection is not left mid-copy; their error text
        // is dropped.
        drain();
    }

    void addWithoutContent(const QVariantList& values) override
    {
        QByteArray row = rowValues(values);
        appendInt<qint32>(row, -1); // NULL in the binary COPY format
        put(row.constData(), row.size());
    }

    void add(const QVariantList& values, const TKelContentSource& content) override
    {
        QByteArray row = rowValues(values);
        // The content's 32-bit length precedes its bytes, which then follow unframed in ChunkBytes
        // pieces; the cast holds because TKelContentWriter::add refuses larger sizes.
        appendInt<qint32>(row, qint32(content.size));
        put(row.constData(), row.size());
        stream(content, [this](const char* bytes, qint64 length, qint64) { put(bytes, length); });
    }

    // A row's field count and its values before the content.
    QByteArray rowValues(const QVariantList& values) const
    {
        QByteArray row;
        // Three values give a field count of 4, the fourth field being the content or its NULL.
        appendInt<qint16>(row, qint16(values.size() + 1));
        for (qsizetype i = 0; i < values.size(); ++i)
            appendField(row, m_types.at(size_t(i)), values.at(i));
        return row;
    }

    void finish() override
    {
        QByteArray trailer;
        // A 16-bit field count of -1 is the format's end-of-data marker.
        appendInt<qint16>(trailer, -1);
        put(trailer.constData(), trailer.size());
        // Cleared before ending so the destructor does not end the copy again when one of the
        // steps below throws.
        m_copying = false;
        if (PQputCopyEnd(m_conn, nullptr) != 1)
            fail(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
        // A row the server refused is reported here, from the results of the ended COPY.
        const QString failure = drain();
        if (!failure.isEmpty())
            fail(failure);
    }

private:
    template <typename T> static void appendInt(QByteArray& out, T value)
    {
        const T big = qToBigEndian(value);
        out.append(reinterpret_cast<const char*>(&big), sizeof big);
    }

    // A value in the binary form of its column's type.
    static void appendField(QByteArray& out, Oid type, const QVariant& value)
    {
        // NULL is a length of -1 with no bytes, whatever the column type.
        if (value.isNull()) {
            appendInt<qint32>(out, -1);
            return;
        }
        QByteArray bytes;
        switch (type) {
        // Integers go at their column's width in network order: an Int4 of 7 becomes the length 00
        // 00 00 04, then 00 00 00 07.
        case KelPgType::Int8:
            appendInt<qint32>(out, 8);
            appendInt<qint64>(out, value.toLongLong());
            return;
        case KelPgType::Int4:
            appendInt<qint32>(out, 4);
            appendInt<qint32>(out, qint32(value.toLongLong()));
            return;
        case KelPgType::Int2:
            appendInt<qint32>(out, 2);
            appendInt<qint16>(out, qint16(value.toLongLong()));
            return;
        // Text types and bytea share the framing below: a 32-bit length, then the bytes, so "ab"
        // gives 00 00 00 02 and the two bytes.
        case KelPgType::Text:
        case KelPgType::Bpchar:
        case KelPgType::Varchar:
            bytes = value.toString().toUtf8();
            break;
        case KelPgType::Bytea:
            bytes = value.toByteArray();
            break;
        // Any other column type cannot be encoded here, so the row is refused before any of it is
        // sent.
        default:
            throw EKelDBError(QStringLiteral("لا يمكن كتابة عمود من النوع %1 مع محتوى ملف").arg(type));
        }
        appendInt<qint32>(out, qint32(bytes.size()));
        out.append(bytes);
    }

    void describe(const QString& text)
    {
        PGresult* result = PQexec(m_conn, text.toUtf8().constData());
        const bool ok = PQresultStatus(result) == PGRES_TUPLES_OK;
        // The error text is taken before PQclear frees the result it comes from.
        const QString failure = ok ? QString() : KelPgErrorText(result, m_conn);
        for (int i = 0; ok && i < PQnfields(result); ++i)
            m_types.push_back(PQftype(result, i));
        PQclear(result);
        if (!ok)
            throw EKelDBError(failure);
    }

    void run(const QString& text, ExecStatusType expected)
    {
        PGresult* result = PQexec(m_conn, text.toUtf8().constData());
        const QString failure = PQresultStatus(result) == expected ? QString() : KelPgErrorText(result, m_conn);
        PQclear(result);
        if (!failure.isEmpty()) {
            KelPgFinishPending(m_conn);
            throw EKelDBError(failure);
        }
    }

    void put(const char* bytes, qint64 length)
    {
        // PQputCopyData returns 1 when the data is queued; anything else is a failure that fail()
        // reports as a lost connection or a database error.
        if (PQputCopyData(m_conn, bytes, int(length)) != 1)
            fail(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
    }

    // The server's answers to the stream; a lost connection, which would
    // answer "still copying" for ever, ends the wait.
    QString drain()
    {
        QString failure;
        while (PGresult* result = PQgetResult(m_conn)) {
            const ExecStatusType status = PQresultStatus(result);
            // Only the first non-OK result's text is kept.
            if (status != PGRES_COMMAND_OK && failure.isEmpty())
                failure = KelPgErrorText(result, m_conn);
            PQclear(result);
            if (status == PGRES_COPY_IN || PQstatus(m_conn) == CONNECTION_BAD)
                break;
        }
        return failure;
    }

    [[noreturn]] void fail(const QString& text)
    {
        // A dead connection throws EKelConnectionLost with TKelConnection's shared message rather
        // than libpq's text.
        if (PQstatus(m_conn) == CONNECTION_BAD)
            throw EKelConnectionLost(TKelConnection::connectionLostText());
        throw EKelDBError(text);
    }

    PGconn* m_conn = nullptr;
    std::vector<Oid> m_types;
    bool m_copying = false;
};
} // namespace

TKelContentWriter::TKelContentWriter(TKelConnection& connection, const QString& table, const QStringList& columns,
                                     const QString& contentColumn)
{
    // Every backend other than SQLite gets the COPY writer.
    if (connection.dialect().backend() == TKelBackend::SQLite)
        m_backend = std::make_unique<TSqliteContentRows>(connection, table, columns, contentColumn);
    else
        m_backend = std::make_unique<TPgContentCopy>(connection, table, columns, contentColumn);
}

// Defined here, where Backend is complete, so the unique_ptr can delete it.
TKelContentWriter::~TKelContentWriter() = default;

void TKelContentWriter::add(const QVariantList& values, const TKelContentSource& content)
{
    // Both backends address a content with 32-bit offsets.
    if (content.size > std::numeric_limits<qint32>::max())
        throw EKelDBError(QStringLiteral("المحتوى أكبر من أن يخزن في قاعدة البيانات"));
    m_backend->add(values, content);
}

void TKelContentWriter::addWithoutContent(const QVariantList& values)
{
    m_backend->addWithoutContent(values);
}

void TKelContentWriter::finish()
{
    m_backend->finish();
}
