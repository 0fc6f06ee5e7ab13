#pragma once
// Pages for imaging benchmarks: an A4 sheet at 300 dpi that looks like typed text with a coloured block,
// and FreeImage's own decode of it, the limit opening a page is held to.

#include "imaging/formats/GraphicFormatsU.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

inline QImage KelBenchA4Page()
{
    QImage page(2480, 3508, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    QRandomGenerator random(11);
    for (int line = 0; line < 120; ++line)
        for (int word = 0; word < 14; ++word)
            painter.fillRect(150 + word * 155, 200 + line * 26, 60 + random.bounded(80), 16, QColor(20, 20, 30));
    painter.fillRect(300, 300, 800, 500, QColor(180, 60, 40));
    painter.end();
    return page;
}

// The page as a JPEG file (about 1 MB).
inline QByteArray KelBenchA4Jpeg()
{
    TJpegGraphic jpeg;
    jpeg.AssignImage(KelBenchA4Page());
    jpeg.SetResolution(300, 300);
    return jpeg.SaveToBytes();
}

// FreeImage's decode of JPEG bytes alone; the page's width.
inline unsigned KelFreeImageDecodeJpeg(const QByteArray& bytes)
{
    TFreeImageMemory memory(bytes);
    TBitmapPtr bitmap(FreeImage_LoadFromMemory(FIF_JPEG, memory.Handle()));
    return FreeImage_GetWidth(bitmap.get());
}
