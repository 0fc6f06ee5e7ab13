#pragma once
// Test pictures and comparisons shared by the imaging tests.

#include "imaging/formats/DibGraphicU.h"

#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <cstring>
#include <memory>

// Pictures with structure enough that a wrong row order, bit order or palette shows.
inline QImage PatternImage(int width, int height, QImage::Format format, int seed = 0)
{
    QImage colour(width, height, QImage::Format_RGB32);
    colour.fill(Qt::white);
    QPainter painter(&colour);
    painter.fillRect(0, 0, width / 3, height / 4 + seed, Qt::black);
    painter.fillRect(width / 2, height / 2, width / 4, height / 3, QColor(200, 40, 60));
    painter.fillRect(width / 5, height - height / 5, width / 2, height / 10, QColor(30, 160, 90));
    painter.end();
    if (format == QImage::Format_Mono)
        return colour.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    return colour.convertToFormat(format);
}

inline TDibGraphic PatternGraphic(int width, int height, QImage::Format format, int seed = 0)
{
    TDibGraphic graphic;
    graphic.AssignImage(PatternImage(width, height, format, seed));
    return graphic;
}

inline QImage Comparable(const TDibGraphic& graphic)
{
    return graphic.ToImage().convertToFormat(QImage::Format_RGB32);
}

// A 1-bit page in the program's convention: all white (blank) or with every other row black.
inline std::unique_ptr<TDibGraphic> StripedSheet(int width, int height, bool blank)
{
    TBitmapPtr bitmap(AllocateBlackWhiteBitmap(width, height));
    for (int y = 0; y < height; ++y)
        memset(FreeImage_GetScanLine(bitmap.get(), y), blank || y % 2 ? 0xFF : 0x00, FreeImage_GetPitch(bitmap.get()));
    auto page = std::make_unique<TDibGraphic>();
    page->AdoptBitmap(std::move(bitmap));
    return page;
}

// Compression tag (259) of every directory of a little-endian TIFF.
inline QList<int> TiffCompressions(const QByteArray& tiff)
{
    auto at16 = [&](qint64 o) { return qFromLittleEndian<quint16>(tiff.constData() + o); };
    auto at32 = [&](qint64 o) { return qFromLittleEndian<quint32>(tiff.constData() + o); };
    QList<int> result;
    for (quint32 dir = at32(4); dir != 0; dir = at32(dir + 2 + at16(dir) * 12)) {
        for (int i = 0; i < at16(dir); ++i)
            if (at16(dir + 2 + i * 12) == 259)
                result << at16(dir + 2 + i * 12 + 8);
    }
    return result;
}

// A bitmap file's headers alone, declaring a picture whose pixels are not there.
inline QByteArray BitmapHeaders(int width, int height, int bitsPerPixel)
{
    QByteArray bytes(54, '\0');
    auto put32 = [&](int at, quint32 value) { qToLittleEndian(value, bytes.data() + at); };
    auto put16 = [&](int at, quint16 value) { qToLittleEndian(value, bytes.data() + at); };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, quint32(width));
    put32(22, quint32(height));
    put16(26, 1);
    put16(28, quint16(bitsPerPixel));
    return bytes;
}
