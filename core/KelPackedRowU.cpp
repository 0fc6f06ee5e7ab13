/*
 * Packs a row of typed values into one heap buffer. The buffer holds a byte giving the bitmap's
 * size, then a null bitmap with one bit per column, then, for each non-null column in order, a
 * base-128 length followed by its payload. A column is read by walking the lengths of the non-null
 * columns before it. The QVariant overload converts each value with cellOf and keeps the text
 * bytes alive until the other overload has copied them.
 */
#include "core/KelPackedRowU.h"

#include <QDate>
#include <QDateTime>

#include <cstring>
#include <vector>

namespace {
// Little-endian base-128 lengths: one byte for values under 128 bytes.
char* writeLength(char* out, std::uint32_t length)
{
    // Example: 300 is written as 0xAC (the low seven bits, 0x2C, plus the continuation bit)
    // followed by 0x02.
    while (length >= 0x80) {
        *out++ = char((length & 0x7f) | 0x80);
        length >>= 7;
    }
    *out++ = char(length);
    return out;
}

const char* readLength(const char* in, std::uint32_t* length)
{
    // Reverses writeLength. Example: 0xAC then 0x02 gives 0x2C + (2 << 7) = 44 + 256 = 300.
    std::uint32_t value = 0;
    int shift = 0;
    unsigned char byte;
    do {
        byte = static_cast<unsigned char>(*in++);
        value |= std::uint32_t(byte & 0x7f) << shift;
        shift += 7;
    } while (byte & 0x80);
    *length = value;
    return in;
}

template <typename T> T readScalar(const char* data)
{
    T value;
    // memcpy is used because payloads sit at any byte offset, with no alignment.
    std::memcpy(&value, data, sizeof(T));
    return value;
}

std::size_t lengthSize(std::size_t length)
{
    // Counts the same bytes writeLength writes. Example: 300 takes 2 bytes and 127 takes 1.
    std::size_t bytes = 1;
    while (length >= 0x80) {
        length >>= 7;
        ++bytes;
    }
    return bytes;
}

// How many bytes a present value takes, and its payload's size.
std::size_t payloadSize(const TKelCell& cell, TKelFieldKind kind)
{
    switch (kind) {
    case TKelFieldKind::Boolean:
        return 1;
    case TKelFieldKind::Text:
    case TKelFieldKind::Blob:
        return cell.size;
    default:
        // Integer, Float, Date and DateTime all take 8 bytes.
        return 8;
    }
}

char* writeCell(char* out, const TKelCell& cell, TKelFieldKind kind, std::size_t size)
{
    // Fixed-size kinds also get a length, so locate can skip any value the same way.
    out = writeLength(out, std::uint32_t(size));
    switch (kind) {
    case TKelFieldKind::Boolean:
        *out = cell.number ? 1 : 0;
        break;
    case TKelFieldKind::Float:
        std::memcpy(out, &cell.real, 8);
        break;
    case TKelFieldKind::Text:
    case TKelFieldKind::Blob:
        // A size of 0 copies nothing, so the pointer is not read.
        if (size)
            std::memcpy(out, cell.bytes, size);
        break;
    default:
        std::memcpy(out, &cell.number, 8);
        break;
    }
    return out + size;
}

// The cell of an edited value; `text` keeps the bytes the cell points at.
TKelCell cellOf(const QVariant& value, TKelFieldKind kind, QByteArray& text)
{
    TKelCell cell;
    // A null value returns the cell unchanged from its defaults.
    if (value.isNull())
        return cell;
    cell.null = false;
    switch (kind) {
    case TKelFieldKind::Integer:
    case TKelFieldKind::Boolean:
        cell.number = value.toLongLong();
        break;
    case TKelFieldKind::Float:
        cell.real = value.toDouble();
        break;
    case TKelFieldKind::Date:
        // Dates are stored as Julian day numbers and date-times as milliseconds since the epoch;
        // value() reverses both.
        cell.number = value.toDate().toJulianDay();
        break;
    case TKelFieldKind::DateTime:
        cell.number = value.toDateTime().toMSecsSinceEpoch();
        break;
    case TKelFieldKind::Blob:
        text = value.toByteArray();
        break;
    case TKelFieldKind::Text:
        text = value.toString().toUtf8();
        break;
    }
    // For kinds other than text and blob, `text` stays empty; the pointer and size are then
    // unused, because payloadSize and writeCell do not read them.
    cell.bytes = text.constData();
    cell.size = std::size_t(text.size());
    return cell;
}
} // namespace

TKelPackedRow TKelPackedRow::pack(const TKelCell* cells, const TKelFieldKind* kinds, int count)
{
    // One byte tells the bitmap's size, so a row reads without its field list.
    const int bitmapSize = (count + 7) / 8;
    Q_ASSERT(bitmapSize < 256);
    // A first pass sizes the row so the buffer is allocated once; the second pass fills it.
    std::size_t total = 1 + bitmapSize;
    for (int i = 0; i < count; ++i) {
        if (!cells[i].null) {
            const std::size_t size = payloadSize(cells[i], kinds[i]);
            total += lengthSize(size) + size;
        }
    }
    TKelPackedRow row;
    row.m_data.reset(new char[total]);
    char* out = row.m_data.get();
    out[0] = char(bitmapSize);
    std::memset(out + 1, 0, bitmapSize);
    char* bitmap = out + 1;
    out += 1 + bitmapSize;
    for (int i = 0; i < count; ++i) {
        // A null column only sets its bit and writes no bytes.
        if (cells[i].null)
            bitmap[i / 8] = char(bitmap[i / 8] | (1 << (i % 8)));
        else
            out = writeCell(out, cells[i], kinds[i], payloadSize(cells[i], kinds[i]));
    }
    return row;
}

TKelPackedRow TKelPackedRow::pack(const QVariant* values, const TKelFieldKind* kinds, int count)
{
    std::vector<TKelCell> cells(count);
    // `texts` outlives the inner pack call, so each cell's pointer stays valid while its bytes are
    // copied.
    std::vector<QByteArray> texts(count);
    for (int i = 0; i < count; ++i)
        cells[i] = cellOf(values[i], kinds[i], texts[i]);
    return pack(cells.data(), kinds, count);
}

bool TKelPackedRow::isNull(int column) const
{
    // A row without data and a column past the bitmap both count as null. Example: with 2 bitmap
    // bytes, columns 16 and above are null.
    return !m_data || column >= 8 * static_cast<unsigned char>(m_data[0])
        || (m_data[1 + column / 8] & (1 << (column % 8)));
}

const char* TKelPackedRow::locate(int column, std::uint32_t* size) const
{
    // Values have no offsets: walking the present values before the column
    // costs little for the widths of a screen and saves memory on every row.
    const char* p = m_data.get() + 1 + static_cast<unsigned char>(m_data[0]);
    for (int i = 0; i < column; ++i) {
        if (isNull(i))
            continue;
        std::uint32_t length;
        p = readLength(p, &length);
        p += length;
    }
    // Returns the start of the payload, with `size` set to its length.
    return readLength(p, size);
}

QVariant TKelPackedRow::value(int column, TKelFieldKind kind) const
{
    if (isNull(column))
        return QVariant();
    std::uint32_t size = 0;
    const char* data = locate(column, &size);
    switch (kind) {
    case TKelFieldKind::Integer:
        return readScalar<qint64>(data);
    case TKelFieldKind::Float:
        return readScalar<double>(data);
    case TKelFieldKind::Boolean:
        // Booleans are stored as a single byte, 1 or 0.
        return readScalar<char>(data) != 0;
    case TKelFieldKind::Date:
        return QDate::fromJulianDay(readScalar<qint64>(data));
    case TKelFieldKind::DateTime:
        return QDateTime::fromMSecsSinceEpoch(readScalar<qint64>(data));
    case TKelFieldKind::Blob:
        return QByteArray(data, size);
    case TKelFieldKind::Text:
        return QString::fromUtf8(data, size);
    }
    return QVariant();
}
