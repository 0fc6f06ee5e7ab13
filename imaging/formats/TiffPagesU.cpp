/*
 * Appends the pages of one classic TIFF held in memory to a TIFF file in a seekable stream,
 * without decoding any image. TTiffOrder takes the byte order from a header and does
 * bounds-checked reads and writes in that order. LastNextPointer walks the stream's chain of
 * directories to the link field of the last one. RelocateDirectory adds the append position to
 * every offset in the new bytes, following sub-directories and the next-directory chain.
 * AppendTiffPage then writes the moved bytes at the end and points the old last link at them.
 */
#include "imaging/formats/TiffPagesU.h"

#include "imaging/ImagingErrorU.h"

#include <QIODevice>
#include <QSet>
#include <QtEndian>
#include <array>

namespace {

// An entry is a 2-byte tag, a 2-byte type, a 4-byte count and a 4-byte value or offset. A
// directory is a 2-byte entry count, then its entries, then the 4-byte offset of the next
// directory.
constexpr int EntrySize = 12;

EImagingError BadTiff(const QString& why)
{
    return EImagingError(QStringLiteral("Cannot append a TIFF page: %1").arg(why));
}

// Byte order of one TIFF file, from its first two bytes.
class TTiffOrder {
public:
    explicit TTiffOrder(const QByteArray& header)
    {
        // The header needs all 8 bytes: the byte-order mark, the version field and the offset of
        // the first directory.
        if (header.size() < 8 || (!header.startsWith("II") && !header.startsWith("MM")))
            throw BadTiff(QStringLiteral("not a TIFF file"));
        m_little = header.startsWith("II");
        if (Read16(header, 2) != 42)
            throw BadTiff(QStringLiteral("only classic TIFF files take pages"));
    }
    bool IsLittle() const { return m_little; }
    quint16 Read16(const QByteArray& b, qint64 at) const
    {
        Check(b, at, 2);
        const auto* p = reinterpret_cast<const uchar*>(b.constData() + at);
        return m_little ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
    }
    quint32 Read32(const QByteArray& b, qint64 at) const
    {
        Check(b, at, 4);
        const auto* p = reinterpret_cast<const uchar*>(b.constData() + at);
        return m_little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
    }
    void Write32(QByteArray& b, qint64 at, quint32 value) const
    {
        Check(b, at, 4);
        auto* p = reinterpret_cast<uchar*>(b.data() + at);
        m_little ? qToLittleEndian(value, p) : qToBigEndian(value, p);
    }
    QByteArray Bytes32(quint32 value) const
    {
        QByteArray b(4, '\0');
        Write32(b, 0, value);
        return b;
    }

private:
    // Every read and write goes through this check, so a corrupt offset raises an error instead of
    // touching memory outside the buffer.
    static void Check(const QByteArray& b, qint64 at, qint64 size)
    {
        if (at < 0 || at + size > b.size())
            throw BadTiff(QStringLiteral("offset out of the file"));
    }
    bool m_little = true;
};

int FieldTypeSize(quint16 type)
{
    // Bytes per value, indexed by field type. An unknown type has size 0, so its values count as
    // inline and are left in place.
    static constexpr std::array<int, 14> sizes{0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    return type < sizes.size() ? sizes[type] : 0;
}

bool PointsIntoData(quint16 tag)  // values are offsets of image data
{
    return tag == 273 || tag == 288 || tag == 324 || tag == 513;  // strips, free, tiles, JPEG
}

bool PointsToDirectory(quint16 tag)  // values are offsets of further directories
{
    return tag == 330 || tag == 34665 || tag == 34853 || tag == 40965;  // sub, Exif, GPS, interop
}

// Moves every offset of the directory at `at` (and of the directories it leads to) by `shift`.
void RelocateDirectory(QByteArray& page, const TTiffOrder& order, quint32 at, quint32 shift, int depth = 0)
{
    // Bounds the recursion through sub-directories and next-directory links, so a deep or looping
    // chain ends in an error rather than exhausting the stack. A chain longer than 17 directories
    // is refused as well.
    if (depth > 16)
        throw BadTiff(QStringLiteral("directories nest too deeply"));
    const quint16 count = order.Read16(page, at);
    for (quint16 i = 0; i < count; ++i) {
        const qint64 entry = at + 2 + qint64(i) * EntrySize;
        const quint16 tag = order.Read16(page, entry);
        const quint16 type = order.Read16(page, entry + 2);
        const quint32 values = order.Read32(page, entry + 4);
        // Values that fit in the 4-byte field sit in the entry itself; larger ones sit elsewhere
        // behind an offset. For example, 3 values of size 2 make 6 bytes and are out of line,
        // while 1 value of size 4 is inline.
        const bool inlineValues = qint64(values) * FieldTypeSize(type) <= 4;
        const qint64 valuesAt = inlineValues ? entry + 8 : qint64(order.Read32(page, entry + 8));
        // The stored offset moves, but valuesAt keeps the old position, because the values are
        // still read from this unshifted buffer.
        if (!inlineValues)
            order.Write32(page, entry + 8, quint32(valuesAt) + shift);
        if (!PointsIntoData(tag) && !PointsToDirectory(tag))
            continue;
        // Offsets are rewritten in place as 4-byte values. Any other type for these tags is
        // refused rather than misread.
        if (type != 4 && type != 13)
            throw BadTiff(QStringLiteral("tag %1 holds offsets of type %2").arg(tag).arg(type));
        for (quint32 v = 0; v < values; ++v) {
            const qint64 slot = valuesAt + qint64(v) * 4;
            const quint32 offset = order.Read32(page, slot);
            // A sub-directory is followed through its old offset, which is its position in this
            // buffer, before the slot is overwritten with the shifted value.
            if (PointsToDirectory(tag))
                RelocateDirectory(page, order, offset, shift, depth + 1);
            order.Write32(page, slot, offset + shift);
        }
    }
    const qint64 nextAt = at + 2 + qint64(count) * EntrySize;
    const quint32 next = order.Read32(page, nextAt);
    if (next != 0) {
        RelocateDirectory(page, order, next, shift, depth + 1);
        order.Write32(page, nextAt, next + shift);
    }
}

// Reads bytes the file holds; an offset or count that points past its end is refused
// before the stream moves (a buffer would grow to reach it).
QByteArray ReadAt(QIODevice& stream, qint64 at, qint64 size)
{
    if (at < 0 || size < 0 || at + size > stream.size())
        throw BadTiff(QStringLiteral("an offset points outside the file"));
    if (!stream.seek(at))
        throw BadTiff(stream.errorString());
    const QByteArray bytes = stream.read(size);
    if (bytes.size() != size)
        throw BadTiff(QStringLiteral("the file ends early"));
    return bytes;
}

// Position of the "next directory" field of the last directory in the stream.
qint64 LastNextPointer(QIODevice& stream, const TTiffOrder& order)
{
    // Starts at the header's first-directory field at offset 4. If the stream's file has no
    // directory, that header field is the link that gets rewritten.
    qint64 pointer = 4;
    quint32 directory = order.Read32(ReadAt(stream, 0, 8), pointer);
    QSet<quint32> visited;
    while (directory != 0) {
        // A directory inside the 8-byte header would overlap the header's own fields.
        if (directory < 8)
            throw BadTiff(QStringLiteral("a directory overlaps the header"));
        // Each visited offset is remembered, so a chain that leads back to an earlier directory
        // stops with an error instead of looping forever.
        if (visited.contains(directory))
            throw BadTiff(QStringLiteral("the directories form a loop"));
        visited.insert(directory);
        const quint16 count = order.Read16(ReadAt(stream, directory, 2), 0);
        pointer = qint64(directory) + 2 + qint64(count) * EntrySize;
        directory = order.Read32(ReadAt(stream, pointer, 4), 0);
    }
    return pointer;
}

} // namespace

void AppendTiffPage(QIODevice& stream, const QByteArray& tiffBytes)
{
    // An empty stream takes the bytes as they are, and they become the whole file. The page bytes
    // are not checked in this case.
    const qint64 end = stream.size();
    if (end == 0) {
        if (stream.write(tiffBytes) != tiffBytes.size())
            throw EImagingError(stream.errorString());
        return;
    }
    // Reading the existing directories and seeking back to rewrite a link both need random access.
    if (!stream.isReadable() || stream.isSequential())
        throw BadTiff(QStringLiteral("the output must be open for reading and writing"));

    const TTiffOrder order(ReadAt(stream, 0, 8));
    // The page's offsets are rewritten using the stream's order, so both files must share one byte
    // order.
    const TTiffOrder pageOrder(tiffBytes);
    if (pageOrder.IsLittle() != order.IsLittle())
        throw BadTiff(QStringLiteral("the byte orders differ"));
    const qint64 lastPointer = LastNextPointer(stream, order);

    // For example, a 1001-byte file gets one zero byte and the page starts at 1002; an even end is
    // used as it is. Every offset in the page moves by base, because the page's offsets count from
    // its own first byte.
    const qint64 base = end + (end % 2);  // directories start on a word boundary
    // Classic TIFF offsets are 32-bit, so the whole file must stay within their reach.
    if (base + tiffBytes.size() > qint64(std::numeric_limits<quint32>::max()))
        throw BadTiff(QStringLiteral("the file would exceed 4 GB"));
    QByteArray page = tiffBytes;
    // The page's own header is written too, but nothing reaches it. Only its first directory is
    // linked in.
    const quint32 firstDirectory = order.Read32(page, 4);
    RelocateDirectory(page, order, firstDirectory, quint32(base));

    stream.seek(end);
    const QByteArray padding(base - end, '\0');
    if (stream.write(padding + page) != padding.size() + page.size())
        throw EImagingError(stream.errorString());
    // The link is written only after the page is on the stream, so the old last directory never
    // points past the end of the file.
    stream.seek(lastPointer);
    if (stream.write(order.Bytes32(firstDirectory + quint32(base))) != 4)
        throw EImagingError(stream.errorString());
    // Leaves the position at the end for whatever the caller writes next.
    stream.seek(stream.size());
}
