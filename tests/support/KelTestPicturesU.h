#pragma once
// Pictures for tests that import files: real ones, since pictures are decoded before
// they are stored.
#include <QBuffer>
#include <QImage>

// A PNG file's bytes: a small page with a pattern, so that no two sizes look alike.
inline QByteArray KelPngBytes(int width = 40, int height = 30)
{
    QImage page(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            page.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x ^ y) & 0xff));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "PNG");
    return bytes;
}
