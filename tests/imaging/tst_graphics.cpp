#include "ImagingTestSupport.h"

#include "imaging/GraphicFormatsU.h"
#include "imaging/ImagingErrorU.h"
#include "imaging/PdfGraphicU.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <unistd.h>

namespace {

TDibGraphic WithResolution(TDibGraphic graphic, double dpi)
{
    graphic.SetResolution(dpi, dpi);
    return graphic;
}

// Everything a block writes to standard error.
template <typename TBlock>
QByteArray StandardErrorOf(TBlock block)
{
    std::fflush(stderr);
    FILE* capture = std::tmpfile();
    const int saved = dup(2);
    dup2(fileno(capture), 2);
    block();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::rewind(capture);
    QByteArray text;
    char chunk[512];
    while (size_t n = std::fread(chunk, 1, sizeof chunk, capture))
        text.append(chunk, qsizetype(n));
    std::fclose(capture);
    return text;
}

} // namespace

class TstGraphics : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void multiPageTiffKeepsEachPageWithItsCompression();
    void pdfPagesAreWrittenAndRendered();
    void formatHintIsTriedFirstThenContent();
    void unregisteredExtensionIsRefused();
    void registeringAFormatMakesItKnown();
    void monoImageGetsBlackAndWhitePalette();
    void tiffLoadPrintsNoLibtiffNoise();
};

void TstGraphics::roundTrip_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("className");
    QTest::addColumn<bool>("lossless");
    QTest::addColumn<bool>("keepsResolution");

    QTest::newRow("jpeg colour") << "jpg" << int(QImage::Format_RGB32) << "JPEG" << false << true;
    QTest::newRow("jpeg black and white") << "jpg" << int(QImage::Format_Mono) << "JPEG" << false << true;
    QTest::newRow("png colour") << "png" << int(QImage::Format_RGB32) << "PNG" << true << true;
    QTest::newRow("png black and white") << "png" << int(QImage::Format_Mono) << "PNG" << true << true;
    QTest::newRow("bmp colour") << "bmp" << int(QImage::Format_RGB32) << "BMP" << true << true;
    QTest::newRow("bmp grey") << "bmp" << int(QImage::Format_Grayscale8) << "BMP" << true << true;
    QTest::newRow("gif grey") << "gif" << int(QImage::Format_Grayscale8) << "GIF" << true << false;
    QTest::newRow("gif black and white") << "gif" << int(QImage::Format_Mono) << "GIF" << true << false;
    QTest::newRow("ico colour") << "ico" << int(QImage::Format_RGB32) << "ICO" << true << false;
    QTest::newRow("tiff black and white") << "tif" << int(QImage::Format_Mono) << "TIFF" << true << true;
}

void TstGraphics::roundTrip()
{
    QFETCH(QString, extension);
    QFETCH(int, format);
    QFETCH(QString, className);
    QFETCH(bool, lossless);
    QFETCH(bool, keepsResolution);

    // Icons are square and small; pages are taller than wide.
    const QSize size = extension == "ico" ? QSize(48, 48) : QSize(120, 180);
    const TDibGraphic original = WithResolution(PatternGraphic(size.width(), size.height(), QImage::Format(format)), 200);
    auto writer = TGraphicFormats::Instance().CreateForExtension(extension);
    writer->Assign(original);
    const QByteArray bytes = writer->SaveToBytes();

    const auto loaded = TGraphicFormats::Instance().Load(bytes, extension);
    QCOMPARE(loaded->FormatName(), className);
    QCOMPARE(loaded->Width(), original.Width());
    QCOMPARE(loaded->Height(), original.Height());
    if (keepsResolution)
        QCOMPARE(loaded->XDotsPerInch(), 200.0);
    const QImage expected = Comparable(original);
    const QImage actual = Comparable(*loaded);
    if (lossless) {
        QCOMPARE(actual, expected);
    } else {
        // JPEG is lossy: the picture stays close on average.
        qint64 difference = 0;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                difference += qAbs(qGray(expected.pixel(x, y)) - qGray(actual.pixel(x, y)));
        QVERIFY(difference / (expected.width() * expected.height()) < 8);
    }
}

void TstGraphics::multiPageTiffKeepsEachPageWithItsCompression()
{
    const QList<TDibGraphic> pages{
        WithResolution(PatternGraphic(400, 300, QImage::Format_Mono, 0), 200),
        WithResolution(PatternGraphic(320, 240, QImage::Format_Mono, 40), 300),
        WithResolution(PatternGraphic(200, 500, QImage::Format_Mono, 80), 200),
    };
    QByteArray file;
    QBuffer stream(&file);
    QVERIFY(stream.open(QIODevice::ReadWrite));
    TTiffGraphic writer;
    for (int i = 0; i < pages.size(); ++i) {
        writer.Assign(pages[i]);
        writer.Compression = TTiffGraphic::CompressionFor(writer.BitsPerPixel());
        i == 0 ? writer.SaveToStream(stream) : writer.AppendToStream(stream);
    }
    stream.close();

    QCOMPARE(TiffCompressions(file), (QList<int>{4, 4, 4}));  // CCITT Group 4
    QCOMPARE(TGraphicFormats::Instance().ImageCount(file, "TIF"), 3);
    for (int i = 0; i < pages.size(); ++i) {
        const auto page = TGraphicFormats::Instance().Load(file, "TIF", i);
        QCOMPARE(page->BitsPerPixel(), 1);
        QCOMPARE(page->XDotsPerInch(), pages[i].XDotsPerInch());
        QCOMPARE(Comparable(*page), Comparable(pages[i]));
    }
}

void TstGraphics::pdfPagesAreWrittenAndRendered()
{
    const QList<TDibGraphic> pages{
        WithResolution(PatternGraphic(850, 1100, QImage::Format_Mono), 100),
        WithResolution(PatternGraphic(1100, 850, QImage::Format_RGB32), 100),
    };
    QByteArray file;
    QBuffer stream(&file);
    QVERIFY(stream.open(QIODevice::ReadWrite));
    {
        TPdfGraphic writer;
        for (int i = 0; i < pages.size(); ++i) {
            writer.Assign(pages[i]);
            i == 0 ? writer.SaveToStream(stream) : writer.AppendToStream(stream);
        }
    }
    QCOMPARE(TGraphicFormats::Instance().ImageCount(file, "PDF"), 2);
    for (int i = 0; i < pages.size(); ++i) {
        const auto page = TGraphicFormats::Instance().Load(file, "PDF", i);
        QCOMPARE(page->FormatName(), QString("PDF"));
        const double scale = TPdfGraphic::RenderDotsPerInch / pages[i].XDotsPerInch();
        QVERIFY(qAbs(page->Width() - pages[i].Width() * scale) <= 2);
        QVERIFY(qAbs(page->Height() - pages[i].Height() * scale) <= 2);
        // The top-left block is black and the middle right block red on every page.
        const QImage rendered = Comparable(*page);
        QCOMPARE(qGray(rendered.pixel(5, 5)) < 60, true);
        const QRgb red = rendered.pixel(rendered.width() * 5 / 8, rendered.height() * 2 / 3);
        const QRgb expected = Comparable(pages[i]).pixel(pages[i].Width() * 5 / 8, pages[i].Height() * 2 / 3);
        QVERIFY(qAbs(qRed(red) - qRed(expected)) < 40 && qAbs(qGreen(red) - qGreen(expected)) < 40);
    }
}

void TstGraphics::formatHintIsTriedFirstThenContent()
{
    TPngGraphic png;
    png.Assign(PatternGraphic(64, 64, QImage::Format_RGB32));
    const QByteArray bytes = png.SaveToBytes();
    const auto loaded = TGraphicFormats::Instance().Load(bytes, "JPG");
    QCOMPARE(loaded->FormatName(), QString("PNG"));
    QCOMPARE(Comparable(*loaded), Comparable(png));
}

void TstGraphics::unregisteredExtensionIsRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("drawing.wmf");
    QFile(path).open(QIODevice::WriteOnly);
    QVERIFY(!TGraphicFormats::Instance().IsFileFormatRegistered(path));
    try {
        TGraphicFormats::Instance().LoadFile(path);
        QFAIL("an unregistered format was loaded");
    } catch (const EImagingError& error) {
        QCOMPARE(error.Message(), QString("Graphic files of wmf format are not supported or not registered"));
    }
}

void TstGraphics::registeringAFormatMakesItKnown()
{
    TGraphicFormats formats;
    QVERIFY(!formats.IsFileFormatRegistered("page.dib"));
    formats.RegisterFileFormat("DIB", "Device independent bitmap", [] { return std::make_unique<TBitmapGraphic>(); });
    QVERIFY(formats.IsFileFormatRegistered("/tmp/Page.DIB"));
    QCOMPARE(formats.CreateForFileName("page.dib")->FormatName(), QString("BMP"));
    QCOMPARE(TGraphicFormats::Instance().DialogFilter("tif"), QString("Tagged Image File Format (*.tif *.tiff)"));
}

void TstGraphics::monoImageGetsBlackAndWhitePalette()
{
    QImage mono(16, 4, QImage::Format_Mono);  // no colour table at all
    mono.fill(1);
    TDibGraphic graphic;
    graphic.AssignImage(mono);
    const RGBQUAD* palette = FreeImage_GetPalette(graphic.Bitmap());
    QCOMPARE(int(palette[0].rgbRed), 0);
    QCOMPARE(int(palette[1].rgbRed), 255);
    QCOMPARE(Comparable(graphic).pixel(3, 2), qRgb(255, 255, 255));
}

void TstGraphics::tiffLoadPrintsNoLibtiffNoise()
{
    TTiffGraphic writer;
    writer.Assign(PatternGraphic(100, 100, QImage::Format_RGB32));
    const QByteArray noise = StandardErrorOf([&] {
        const QByteArray bytes = writer.SaveToBytes();
        TGraphicFormats::Instance().Load(bytes, "TIF");
    });
    QVERIFY2(!noise.contains("TIFFFieldWithTag"), noise.constData());
}

QTEST_GUILESS_MAIN(TstGraphics)
#include "tst_graphics.moc"
