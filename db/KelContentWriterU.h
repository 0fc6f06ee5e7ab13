#pragma once
// Rows with a large content, written while the content is read: the content
// is never held whole in memory.  SQLite inserts the row, sizes the content
// with a zero-filled blob and fills it in chunks through incremental blob
// I/O (flat only when the content is the table's last column and no trigger
// watches it); PostgreSQL streams the rows through one binary COPY.
#include "db/KelConnectionU.h"

#include <functional>
#include <memory>

// Content handed over in pieces: `size` bytes in all, asked for in order.
struct TKelContentSource {
    qint64 size = 0;
    // Fills `into` with exactly `length` further bytes, or throws EKelError.
    std::function<void(char* into, qint64 length)> read;
};

class TKelContentWriter {
public:
    static constexpr qint64 ChunkBytes = 1024 * 1024;

    // `table` (in the archive schema), `columns` and `contentColumn` are the
    // program's own names, never data.  The rows written between construction
    // and finish() stand or fall together: a failed row leaves the caller's
    // transaction (or savepoint) to be rolled back.
    TKelContentWriter(TKelConnection& connection, const QString& table, const QStringList& columns,
                      const QString& contentColumn);
    ~TKelContentWriter();
    TKelContentWriter(const TKelContentWriter&) = delete;
    TKelContentWriter& operator=(const TKelContentWriter&) = delete;

    // One row: `values` for `columns` in order, then the content.
    void add(const QVariantList& values, const TKelContentSource& content);
    // One row whose content stays empty (NULL), in its place among the others.
    void addWithoutContent(const QVariantList& values);
    // Ends the rows; throws EKelDBError when the database refused any of them.
    void finish();

    class Backend;

private:
    std::unique_ptr<Backend> m_backend;
};
