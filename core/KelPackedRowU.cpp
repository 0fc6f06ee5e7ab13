#include "core/KelPackedRowU.h"

#include <QDate>
#include <QDateTime>
#include <QStringEncoder>

#include <cstring>

namespace {
// Little-endian base-128 lengths: one byte for values under 128 bytes.
char* writeLength(char* out, std::uint32_t length)
{
    while (length >= 0x80) {
        *out++ = char((length & 0x7f) | 0x80);
        length >>= 7;
    }
    *out++ = char(length);
    return out;
}

const char* readLength(const char* in, std::uint32_t* length)
{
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

template <typename T> void appendScalar(QByteArray& scratch, T value)
{
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    char header[5];
    scratch.append(header, writeLength(header, sizeof(T)) - header);
    scratch.append(bytes, sizeof(T));
}

template <typename T> T readScalar(const char* data)
{
    T value;
    std::memcpy(&value, data, sizeof(T));
    return value;
}

void appendBytes(QByteArray& scratch, const char* data, qsizetype size)
{
    char header[5];
    scratch.append(header, writeLength(header, std::uint32_t(size)) - header);
    scratch.append(data, size);
}

void appendText(QByteArray& scratch, QStringView text)
{
    // Encode straight into the scratch buffer: no temporary per value.
    static thread_local QStringEncoder encoder(QStringEncoder::Utf8);
    const qsizetype worst = encoder.requiredSpace(text.size());
    const qsizetype start = scratch.size();
    scratch.resize(start + 5 + worst);
    char* body = scratch.data() + start + 5;
    const qsizetype used = encoder.appendToBuffer(body, text) - body;
    char header[5];
    const qsizetype headerSize = writeLength(header, std::uint32_t(used)) - header;
    std::memmove(scratch.data() + start + headerSize, body, used);
    std::memcpy(scratch.data() + start, header, headerSize);
    scratch.resize(start + headerSize + used);
}

void appendValue(QByteArray& scratch, const QVariant& value, TKelFieldKind kind)
{
    switch (kind) {
    case TKelFieldKind::Integer:
        appendScalar<qint64>(scratch, value.toLongLong());
        break;
    case TKelFieldKind::Float:
        appendScalar<double>(scratch, value.toDouble());
        break;
    case TKelFieldKind::Boolean:
        appendScalar<char>(scratch, value.toBool() ? 1 : 0);
        break;
    case TKelFieldKind::Date:
        appendScalar<qint64>(scratch, value.toDate().toJulianDay());
        break;
    case TKelFieldKind::DateTime:
        appendScalar<qint64>(scratch, value.toDateTime().toMSecsSinceEpoch());
        break;
    case TKelFieldKind::Blob: {
        const QByteArray bytes = value.toByteArray();
        appendBytes(scratch, bytes.constData(), bytes.size());
        break;
    }
    case TKelFieldKind::Text:
        if (value.typeId() == QMetaType::QString)
            appendText(scratch, *static_cast<const QString*>(value.constData())); // no copy
        else
            appendText(scratch, value.toString());
        break;
    }
}
} // namespace

TKelPackedRow TKelPackedRow::pack(const QVariant* values, const TKelFieldKind* kinds, int count)
{
    static thread_local QByteArray scratch;
    // One byte tells the bitmap's size, so a row reads without its field list.
    const int bitmapSize = (count + 7) / 8;
    Q_ASSERT(bitmapSize < 256);
    scratch.resize(1 + bitmapSize);
    std::memset(scratch.data(), 0, 1 + bitmapSize);
    scratch[0] = char(bitmapSize);
    for (int i = 0; i < count; ++i) {
        if (values[i].isNull()) {
            scratch[1 + i / 8] = char(scratch[1 + i / 8] | (1 << (i % 8)));
            continue;
        }
        appendValue(scratch, values[i], kinds[i]);
    }
    TKelPackedRow row;
    row.m_data.reset(new char[scratch.size()]);
    std::memcpy(row.m_data.get(), scratch.constData(), scratch.size());
    return row;
}

bool TKelPackedRow::isNull(int column) const
{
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
