/*
 * Renders the sample archive's file contents in memory, with Qt painting and, for the TIFF pages,
 * FreeImage. Each image generator seeds its own QRandomGenerator from its seed, so the result
 * depends only on that seed. encode turns a QImage into bytes of a Qt-supported format,
 * encodeTiffG4 produces the one-bit CCITT Group 4 page, and pdf assembles its bytes by hand. A
 * failed encoding raises EKelError.
 */
#include "archive/sample/SampleFilesU.h"

#include "db/KelErrorsU.h"
#include "imaging/formats/FreeImageSupportU.h"

#include <FreeImage.h>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QtMath>

namespace {
// Writes the image into an in-memory buffer in the named format, where quality -1 leaves the
// format's default. A failed save throws instead of returning empty bytes.
QByteArray encode(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, quality))
        throw EKelError(QStringLiteral("تعذر إنشاء صورة %1 للأرشيف التجريبي").arg(QLatin1String(format)));
    return bytes;
}

// A white page with dark "words" on text lines, drawn slightly rotated.
QImage scannedPageImage(int seed)
{
    constexpr int Width = 1654, Height = 2339; // A4 at 200 dpi
    // Seeding from seed makes the same page come back for the same seed; fill asks for seeds 1 to
    // 4.
    QRandomGenerator random(quint32(seed) * 7919u + 17u);
    QImage page(Width, Height, QImage::Format_Grayscale8);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.translate(Width / 2.0, Height / 2.0);
    // bounded(200) gives 0 to 199, so the angle runs from -1.00 to 0.99 degrees, turned about the
    // page centre by the translate pair.
    painter.rotate((random.bounded(200) - 100) / 100.0); // up to one degree of skew
    painter.translate(-Width / 2.0, -Height / 2.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // A heading, then paragraphs of right-aligned lines as Arabic text sits.
    painter.drawRect(Width - 160 - 700, 180, 700, 34);
    // Text lines fall every 52 pixels between y 320 and 2099. A one-in-nine break skips that line
    // and puts the next one 92 pixels down instead of 52.
    for (int y = 320; y < Height - 240; y += 52) {
        if (random.bounded(9) == 0) {
            y += 40; // paragraph break
            continue;
        }
        int x = Width - 160;
        // One line in five ends early: its left limit moves up to 599 pixels in from the 160-pixel
        // margin.
        const int lineStart = 160 + (random.bounded(5) == 0 ? random.bounded(600) : 0);
        while (x > lineStart) {
            const int word = 30 + random.bounded(140);
            // Words run right to left from the right margin, and the last one is clipped at
            // lineStart. With x = 200 and a 100-pixel word, the box spans 160 to 200.
            painter.drawRect(std::max(lineStart, x - word), y, std::min(word, x - lineStart), 18 + random.bounded(6));
            x -= word + 14 + random.bounded(10);
        }
    }
    // The painter is ended so the speckles are written straight into the image, outside the
    // rotation.
    painter.end();
    // Speckles of a scanner glass.
    for (int i = 0; i < 1500; ++i)
        page.setPixel(random.bounded(Width), random.bounded(Height), qRgb(0, 0, 0));
    // Thresholding leaves no dither pattern; which palette index ends up white is checked in
    // encodeTiffG4.
    return page.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
}

// FreeImage keeps rows bottom-up; the page keeps them top-down.
QByteArray encodeTiffG4(const QImage& mono)
{
    EnsureFreeImageReady(); // quiets libtiff's unknown-tag chatter
    FIBITMAP* bitmap = FreeImage_Allocate(mono.width(), mono.height(), 1);
    RGBQUAD* palette = FreeImage_GetPalette(bitmap);
    // Index 0 black, index 1 white: the program's one-bit convention.
    palette[0] = RGBQUAD{0, 0, 0, 0};
    palette[1] = RGBQUAD{255, 255, 255, 0};
    // The mono palette order is read rather than assumed. When white is index 0, every byte is
    // inverted so that white becomes 1, as in the palette above.
    const bool whiteIsOne = qGray(mono.color(1)) > qGray(mono.color(0));
    // Bytes per row, rounded up: 1654 pixels need 207 bytes.
    const int bytes = (mono.width() + 7) / 8;
    for (int y = 0; y < mono.height(); ++y) {
        const uchar* source = mono.constScanLine(y);
        BYTE* target = FreeImage_GetScanLine(bitmap, mono.height() - 1 - y);
        for (int i = 0; i < bytes; ++i)
            target[i] = whiteIsOne ? source[i] : BYTE(~source[i]);
    }
    FreeImage_SetDotsPerMeterX(bitmap, 7874); // 200 dpi
    FreeImage_SetDotsPerMeterY(bitmap, 7874);
    FIMEMORY* memory = FreeImage_OpenMemory();
    const bool saved = FreeImage_SaveToMemory(FIF_TIFF, bitmap, memory, TIFF_CCITTFAX4);
    BYTE* data = nullptr;
    DWORD size = 0;
    // data points into FreeImage's memory stream, so it is copied into the QByteArray before
    // FreeImage_CloseMemory releases it. A failed save leaves the result empty, which throws after
    // cleanup.
    FreeImage_AcquireMemory(memory, &data, &size);
    const QByteArray tiff = saved ? QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)) : QByteArray();
    FreeImage_CloseMemory(memory);
    FreeImage_Unload(bitmap);
    if (tiff.isEmpty())
        throw EKelError(QStringLiteral("تعذر إنشاء صفحة TIFF للأرشيف التجريبي"));
    return tiff;
}
} // namespace

QByteArray KelSampleFiles::scannedPageTiff(int seed)
{
    return encodeTiffG4(scannedPageImage(seed));
}

QByteArray KelSampleFiles::photoJpeg(int seed)
{
    // The sky hue runs from 200 to 229 and the sun's centre x from 200 to 799. Three hill layers
    // follow, each lower and darker than the one before and drawn over it, each a polygon closed
    // along the bottom edge.
    QRandomGenerator random(quint32(seed) * 104729u + 3u);
    QImage photo(1024, 768, QImage::Format_RGB32);
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 500);
    sky.setColorAt(0, QColor::fromHsv(200 + random.bounded(30), 160, 230));
    sky.setColorAt(1, QColor::fromHsv(40, 40, 250));
    painter.fillRect(photo.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 215, 90));
    painter.drawEllipse(QPointF(200 + random.bounded(600), 150), 60, 60);
    for (int layer = 0; layer < 3; ++layer) {
        QPolygonF hills;
        hills << QPointF(0, 768);
        for (int x = 0; x <= 1024; x += 64)
            hills << QPointF(x, 420 + layer * 90 + 60 * qSin(x / 140.0 + seed + layer) + random.bounded(30));
        hills << QPointF(1024, 768);
        painter.setBrush(QColor::fromHsv(90 + layer * 15, 120 + layer * 30, 170 - layer * 40));
        painter.drawPolygon(hills);
    }
    painter.end();
    return encode(photo, "JPEG", 85);
}

// Eight bars 40 to 319 pixels tall stand on the axis at y 360, 72 pixels apart, in four repeating
// colours inside a rounded card. The ARGB format and transparent fill keep the corners outside the
// card transparent in the PNG.
QByteArray KelSampleFiles::diagramPng(int seed)
{
    QRandomGenerator random(quint32(seed) * 7u + 11u);
    QImage chart(640, 400, QImage::Format_ARGB32);
    chart.fill(Qt::transparent);
    QPainter painter(&chart);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(250, 250, 250));
    painter.setPen(QPen(QColor(60, 60, 60), 2));
    painter.drawRoundedRect(QRectF(4, 4, 632, 392), 12, 12);
    const QColor colours[] = {QColor(31, 119, 180), QColor(255, 127, 14), QColor(44, 160, 44), QColor(214, 39, 40)};
    for (int i = 0; i < 8; ++i) {
        const int height = 40 + random.bounded(280);
        painter.setBrush(colours[i % 4]);
        painter.setPen(Qt::NoPen);
        painter.drawRect(QRectF(40 + i * 72, 360 - height, 48, height));
    }
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(30, 360, 610, 360);
    painter.end();
    return encode(chart, "PNG");
}

// Backslashes are escaped before parentheses; in the other order, the backslashes added for
// parentheses would be doubled. toLatin1 turns characters outside Latin-1 into question marks.
QByteArray KelSampleFiles::pdf(const QString& title)
{
    // A minimal PDF 1.4: catalog, pages, one A4 page, its content, a base font.
    const QByteArray text = title.toLatin1().replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
    const QByteArray content = "BT /F1 24 Tf 72 760 Td (" + text + ") Tj ET\n"
                               "BT /F1 12 Tf 72 730 Td (Sample archive document) Tj ET\n"
                               "2 w 50 50 495 742 re S\n";
    // Objects are numbered by position from 1, which the references 2 0 R, 4 0 R and 5 0 R rely
    // on; Length is the byte size of the content stream.
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    QByteArray out = "%PDF-1.4\n";
    // The byte offset of each object, recorded before the object is appended, for the
    // cross-reference table.
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // Each xref entry is exactly 20 bytes: a 10-digit offset, a 5-digit generation, the type and a
    // two-byte line end. Entry 0 is the free head, so the count and Size are the object count plus
    // one, 6 here.
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // startxref gives the byte offset where the xref keyword begins.
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
         + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

QByteArray KelSampleFiles::textFile(const QString& title)
{
    // The title heads a fixed memo body, and the bytes are UTF-8.
    return (title + QStringLiteral("\n\nمذكرة داخلية\n"
                                   "يرجى الاطلاع على الوثائق المرفقة وإبداء الملاحظات خلال أسبوع من تاريخه.\n"
                                   "مع الشكر والتقدير.\n"))
        .toUtf8();
}

// A 120-pixel white square with two concentric red rings and a bar across, saved as BMP through
// Qt.
QByteArray KelSampleFiles::stampBitmap()
{
    QImage stamp(120, 120, QImage::Format_RGB32);
    stamp.fill(Qt::white);
    QPainter painter(&stamp);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(180, 20, 20), 6));
    painter.drawEllipse(QRectF(8, 8, 104, 104));
    painter.drawEllipse(QRectF(26, 26, 68, 68));
    painter.drawLine(30, 60, 90, 60);
    painter.end();
    return encode(stamp, "BMP");
}
