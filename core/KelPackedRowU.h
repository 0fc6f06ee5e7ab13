#pragma once
// One row's values packed into a single allocation: a null bitmap, then each
// present value as a length-prefixed run of bytes (text as UTF-8).  A packed
// row costs little more than its values, which keeps large result sets small.
#include "db/KelRowReaderU.h"

#include <QVariant>

#include <memory>

class TKelPackedRow {
public:
    TKelPackedRow() = default;
    // Packs one row of cells as the reader gives them (one per field, in field order).
    static TKelPackedRow pack(const TKelCell* cells, const TKelFieldKind* kinds, int count);
    // Packs values as an edit holds them.
    static TKelPackedRow pack(const QVariant* values, const TKelFieldKind* kinds, int count);

    bool isNull(int column) const;
    QVariant value(int column, TKelFieldKind kind) const;
    bool isEmpty() const { return !m_data; }

private:
    // The bytes of one column's value and where they start.
    const char* locate(int column, std::uint32_t* size) const;
    std::unique_ptr<char[]> m_data;
};
