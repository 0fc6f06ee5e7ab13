/*
 * Encodes patterned pages with each registered graphic format and reads them back through the
 * shared `TGraphicFormats::Instance()` registry, comparing size, resolution and pixels. Multi-page
 * TIFF and PDF files are built on one `QBuffer`: the first page goes through `SaveToStream` and
 * every later one through `AppendToStream`, then each page is loaded by index. Other slots check
 * how a source's name and MIME type decide whether content is read or refused, that header sizes
 * are checked against `Limits` before decoding, and that appending to a damaged TIFF leaves its
 * bytes untouched. The registry is shared across slots, so any slot that changes its `Limits` puts
 * them back before it ends.
 */
#include "KelTestMainU.h"
#include "ImagingTestSupport.h"

#include "imaging/formats/GraphicFormatsU.h"
#include "imaging/ImagingErrorU.h"
#include "imaging/formats/PdfGraphicU.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <unistd.h>

namespace {

// Takes the graphic by value and sets the same resolution on both axes, so a pattern page carries
// a known dpi (for example 200) that a round trip can be checked against.
TDibGraphic WithResolution(TDibGraphic graphic, double dpi)
{
    graphic.SetResolution(dpi, dpi);
    return graphic;
}

// Everything a block writes to standard error.
template <typename TBlock>
QByteArray StandardErrorOf(TBlock block)
{
    // Flushing first keeps text already buffered for stderr out of the capture.
    std::fflush(stderr);
    FILE* capture = std::tmpfile();
    // Saves descriptor 2 so it can be restored. `dup2` then points descriptor 2 at the temporary
    // file, so writes that go straight to the descriptor, as from a C library, are captured too.
    const int saved = dup(2);
    dup2(fileno(capture), 2);
    block();
    // A second flush moves the block's buffered output into the file before descriptor 2 goes back
    // to the terminal.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    // Reading starts from the file's beginning; the loop ends when `fread` returns 0.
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
    void aPageMovesWithoutCopyingItsPixels();
    void pdfPagesAreWrittenAndRendered();
    void contentIsReadOnlyAsAFormatTheFileClaims_data();
    void contentIsReadOnlyAsAFormatTheFileClaims();
    void headerAbovePixelLimitIsRefusedBeforeDecoding_data();
    void headerAbovePixelLimitIsRefusedBeforeDecoding();
    void pixelLimitIsASetting();
    void appendingToADamagedTiffFollowsNoOffsetOutsideIt_data();
    void appendingToADamagedTiffFollowsNoOffsetOutsideIt();
    void unregisteredExtensionIsRefused();
    void registeringAFormatMakesItKnown();
    void monoImageGetsBlackAndWhitePalette();
    void tiffLoadPrintsNoLibtiffNoise();
};

// `lossless` is false only for JPEG, which is checked by average grey difference instead.
// `keepsResolution` is false for GIF, ICO and JPEG 2000, so those rows skip the dpi check.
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
    QTest::newRow("jpeg 2000 colour") << "jp2" << int(QImage::Format_RGB32) << "JP2" << true << false;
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
    // The pattern page is stamped at 200 dpi, which is the value `keepsResolution` rows expect
    // back after loading.
    const TDibGraphic original = WithResolution(PatternGraphic(size.width(), size.height(), QImage::Format(format)), 200);
    auto writer = TGraphicFormats::Instance().CreateForExtension(extension);
    writer->Assign(original);
    const QByteArray bytes = writer->SaveToBytes();

    // Only a file name is given as the source, so the extension is what points the registry at a
    // format.
    const auto loaded = TGraphicFormats::Instance().Load(bytes, {"page." + extension, {}, {}});
    // The loaded graphic must report the class's format name, which shows the registry picked the
    // matching decoder.
    QCOMPARE(loaded->FormatName(), className);
    QCOMPARE(loaded->Width(), original.Width());
    QCOMPARE(loaded->Height(), original.Height());
    if (keepsResolution)
        QCOMPARE(loaded->XDotsPerInch(), 200.0);
    // Both sides go through `Comparable` before comparing, so pages whose pixel formats differ are
    // compared in one form.
    const QImage expected = Comparable(original);
    const QImage actual = Comparable(*loaded);
    if (lossless) {
        QCOMPARE(actual, expected);
    } else {
        // JPEG is lossy: the picture stays close on average.
        qint64 difference = 0;
        // Sums the absolute grey difference over every pixel and then divides by the pixel count.
        // For a 120 x 180 page that is 21600 pixels, so the total must stay below 172800.
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                difference += qAbs(qGray(expected.pixel(x, y)) - qGray(actual.pixel(x, y)));
        QVERIFY(difference / (expected.width() * expected.height()) < 8);
    }
}

void TstGraphics::multiPageTiffKeepsEachPageWithItsCompression()
{
    // Three 1-bit pages of different sizes, at 200, 300 and 200 dpi, so each page must keep its
    // own resolution.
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
        // The compression is chosen again for each page from its bit depth before the page is
        // written.
        writer.Compression = TTiffGraphic::CompressionFor(writer.BitsPerPixel());
        // Page 0 starts the file; each later page is appended to the same stream.
        i == 0 ? writer.SaveToStream(stream) : writer.AppendToStream(stream);
    }
    stream.close();

    QCOMPARE(TiffCompressions(file), (QList<int>{4, 4, 4}));  // CCITT Group 4
    // `ImageCount` must see all three directories that were written.
    QCOMPARE(TGraphicFormats::Instance().ImageCount(file, {"scan.tif", {}, {}}), 3);
    for (int i = 0; i < pages.size(); ++i) {
        // The third argument selects the page by index.
        const auto page = TGraphicFormats::Instance().Load(file, {"scan.tif", {}, {}}, i);
        QCOMPARE(page->BitsPerPixel(), 1);
        QCOMPARE(page->XDotsPerInch(), pages[i].XDotsPerInch());
        QCOMPARE(Comparable(*page), Comparable(pages[i]));
    }
}

void TstGraphics::aPageMovesWithoutCopyingItsPixels()
{
    // A 300 dpi RGB page whose bitmap pointer is noted so it can be followed through both moves.
    TDibGraphic scanned = WithResolution(PatternGraphic(400, 300, QImage::Format_RGB888, 0), 300);
    FIBITMAP* const pixels = scanned.Bitmap();

    // Move construction: the new graphic must hold the same `FIBITMAP` pointer and the same 300
    // dpi.
    const auto handedOn = std::make_unique<TDibGraphic>(std::move(scanned));
    QCOMPARE(handedOn->Bitmap(), pixels);
    QCOMPARE(handedOn->XDotsPerInch(), 300.0);
    TDibGraphic shown;
    // Move assignment must hand over the same pointer again and leave the source empty.
    shown = std::move(*handedOn);
    QCOMPARE(shown.Bitmap(), pixels);
    QVERIFY(handedOn->IsEmpty());
}

void TstGraphics::pdfPagesAreWrittenAndRendered()
{
    // One portrait 1-bit page and one landscape colour page, both at 100 dpi.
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
    QCOMPARE(TGraphicFormats::Instance().ImageCount(file, {"scan.pdf", {}, {}}), 2);
    for (int i = 0; i < pages.size(); ++i) {
        const auto page = TGraphicFormats::Instance().Load(file, {"scan.pdf", {}, {}}, i);
        QCOMPARE(page->FormatName(), QString("PDF"));
        // The rendered size follows `RenderDotsPerInch` over the page's dpi. An 850-pixel page at
        // 100 dpi must render as 850 times that ratio, give or take 2 pixels.
        const double scale = TPdfGraphic::RenderDotsPerInch / pages[i].XDotsPerInch();
        QVERIFY(qAbs(page->Width() - pages[i].Width() * scale) <= 2);
        QVERIFY(qAbs(page->Height() - pages[i].Height() * scale) <= 2);
        // The top-left block is black and the middle right block red on every page.
        const QImage rendered = Comparable(*page);
        QCOMPARE(qGray(rendered.pixel(5, 5)) < 60, true);
        // The red block is sampled at the same relative point, 5/8 across and 2/3 down, on both
        // the rendered and the original page. Red and green must each lie within 40 of the
        // original.
        const QRgb red = rendered.pixel(rendered.width() * 5 / 8, rendered.height() * 2 / 3);
        const QRgb expected = Comparable(pages[i]).pixel(pages[i].Width() * 5 / 8, pages[i].Height() * 2 / 3);
        QVERIFY(qAbs(qRed(red) - qRed(expected)) < 40 && qAbs(qGreen(red) - qGreen(expected)) < 40);
    }
}

// Encodes a 48 x 48 pattern with the writer the extension selects, in colour unless a format is
// given.
QByteArray EncodedPattern(const QString& extension, QImage::Format format = QImage::Format_RGB32)
{
    auto writer = TGraphicFormats::Instance().CreateForExtension(extension);
    writer->Assign(PatternGraphic(48, 48, format));
    return writer->SaveToBytes();
}

// In each row, content written as `writtenAs` is loaded under a file name and MIME type. An
// upper-case type such as image/PNG is still read. PNG or BMP content under a TIFF or GIF claim,
// and an icon known only by its type, must be refused as damaged.
void TstGraphics::contentIsReadOnlyAsAFormatTheFileClaims_data()
{
    QTest::addColumn<QString>("writtenAs");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("mimeType");
    QTest::addColumn<QString>("readAs");  // empty: refused as damaged

    QTest::newRow("hint first, then the name") << "png" << "page.png" << "" << "PNG";
    QTest::newRow("the stored type") << "png" << "page" << "image/PNG" << "PNG";
    QTest::newRow("a re-saved tiff row holds jpeg") << "jpg" << "page.tif" << "image/tiff" << "JPEG";
    QTest::newRow("jpeg 2000 by its type") << "jp2" << "page" << "image/jp2" << "JP2";
    QTest::newRow("png content claimed as tiff") << "png" << "page.tif" << "image/tiff" << "";
    QTest::newRow("icon typed but not named") << "ico" << "page.tif" << "image/x-icon" << "";
    QTest::newRow("icon by its name") << "ico" << "page.ico" << "" << "ICO";
    QTest::newRow("bmp named as gif") << "bmp" << "page.gif" << "image/gif" << "";
}

void TstGraphics::contentIsReadOnlyAsAFormatTheFileClaims()
{
    QFETCH(QString, writtenAs);
    QFETCH(QString, fileName);
    QFETCH(QString, mimeType);
    QFETCH(QString, readAs);

    const QByteArray bytes = EncodedPattern(writtenAs);
    // The path adds a directory, but the refusal text is expected to name only `fileName`.
    const TImageSource source{"/archive/" + fileName, mimeType, "JPG"};
    // A row that expects a refusal fails in the success branch, because `FormatName` cannot equal
    // an empty string. A row that expects a format fails in the catch branch.
    try {
        const auto loaded = TGraphicFormats::Instance().Load(bytes, source);
        QCOMPARE(loaded->FormatName(), readAs);
        QCOMPARE(loaded->Width(), 48);
    } catch (const EImageRefused& error) {
        QVERIFY2(readAs.isEmpty(), qPrintable(error.message()));
        QCOMPARE(error.Reason, EImageRefused::Damaged);
        QCOMPARE(error.message(), EImageRefused::Text(EImageRefused::Damaged, fileName));
    }
}

void TstGraphics::headerAbovePixelLimitIsRefusedBeforeDecoding_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("bitsPerPixel");
    QTest::addColumn<int>("reason");

    // A width or height of 20001 is one past the row's 20000 limits. 20000 x 20000 at 24 bits is
    // 1.2 billion bytes of pixels, which is refused as too large. At 1 bit it is 50 million bytes,
    // which passes the size check and is then refused as damaged, because only headers are
    // present.
    QTest::newRow("too wide") << 20001 << 10 << 24 << int(EImageRefused::TooLarge);
    QTest::newRow("too high") << 10 << 20001 << 8 << int(EImageRefused::TooLarge);
    QTest::newRow("too many pixel bytes") << 20000 << 20000 << 24 << int(EImageRefused::TooLarge);
    QTest::newRow("at the limits, black and white") << 20000 << 20000 << 1 << int(EImageRefused::Damaged);
}

void TstGraphics::headerAbovePixelLimitIsRefusedBeforeDecoding()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, bitsPerPixel);
    QFETCH(int, reason);

    try {
        // `BitmapHeaders` supplies headers with no pixel data, so any successful load is a failure
        // of the test.
        TGraphicFormats::Instance().Load(BitmapHeaders(width, height, bitsPerPixel), {"big.bmp", "image/bmp", {}});
        QFAIL("a picture without pixels was loaded");
    } catch (const EImageRefused& error) {
        QCOMPARE(int(error.Reason), reason);
        // Every refusal message must name the source file.
        QVERIFY(error.message().contains("big.bmp"));
    }
}

void TstGraphics::pixelLimitIsASetting()
{
    const QByteArray bytes = EncodedPattern("png");
    TGraphicFormats& formats = TGraphicFormats::Instance();
    // `Limits` belongs to the shared registry, so it is saved and restored to keep later slots on
    // the defaults.
    const TImageLimits saved = formats.Limits;
    // 47 is one pixel below the 48-pixel pattern width, so the load must throw.
    formats.Limits.MaxWidth = 47;
    QVERIFY_THROWS_EXCEPTION(EImageRefused, formats.Load(bytes, {"page.png", {}, {}}));
    formats.Limits = saved;
    QCOMPARE(formats.Load(bytes, {"page.png", {}, {}})->Width(), 48);
}

// 20 bytes of a little-endian TIFF: the header's first directory, then one directory
// of no entries whose next-directory field holds `next`.
QByteArray DamagedTiff(quint32 first, quint32 next, quint16 entries = 0)
{
    // "II" marks little-endian and byte 2 holds the 42 magic. With `first` set to 8, the directory
    // starts at byte 8, where its entry count sits, and its next-directory offset sits at byte 10.
    QByteArray bytes("II*\0", 4);
    bytes.resize(20, '\0');
    qToLittleEndian<quint32>(first, bytes.data() + 4);
    qToLittleEndian<quint16>(entries, bytes.data() + 8);
    qToLittleEndian<quint32>(next, bytes.data() + 10);
    return bytes;
}

void TstGraphics::appendingToADamagedTiffFollowsNoOffsetOutsideIt_data()
{
    QTest::addColumn<QByteArray>("existing");

    // The rows cover offsets far beyond 20 bytes, 65535 twelve-byte entries in a 20-byte file, a
    // directory at byte 2 inside the 8-byte header, a directory that loops to itself, and a file
    // cut to 9 bytes in the middle of the entry count.
    QTest::newRow("first directory far past the end") << DamagedTiff(0x0C000000, 0);
    QTest::newRow("next directory far past the end") << DamagedTiff(8, 0x0C000000);
    QTest::newRow("entries running past the end") << DamagedTiff(8, 0, 0xFFFF);
    QTest::newRow("a directory inside the header") << DamagedTiff(2, 0);
    QTest::newRow("a directory that is its own next") << DamagedTiff(8, 8);
    QTest::newRow("cut short") << DamagedTiff(8, 0).left(9);
}

void TstGraphics::appendingToADamagedTiffFollowsNoOffsetOutsideIt()
{
    QFETCH(QByteArray, existing);

    // A copy of the existing bytes is kept so the file can be compared with it after the append
    // fails.
    QByteArray file = existing;
    QBuffer stream(&file);
    QVERIFY(stream.open(QIODevice::ReadWrite));
    TTiffGraphic page;
    page.Assign(PatternGraphic(40, 40, QImage::Format_Mono));
    QVERIFY_THROWS_EXCEPTION(EImagingError, page.AppendToStream(stream));
    QCOMPARE(file, existing);  // neither grown to reach an offset nor written
}

void TstGraphics::unregisteredExtensionIsRefused()
{
    QTemporaryDir dir;
    // The temporary file is created empty; only its wmf extension matters.
    const QString path = dir.filePath("drawing.wmf");
    QFile(path).open(QIODevice::WriteOnly);
    QVERIFY(!TGraphicFormats::Instance().IsFileFormatRegistered(path));
    try {
        TGraphicFormats::Instance().LoadFile(path);
        QFAIL("an unregistered format was loaded");
    } catch (const EImagingError& error) {
        // The message names the extension without its dot.
        QCOMPARE(error.message(), QString("Graphic files of wmf format are not supported or not registered"));
    }
}

void TstGraphics::registeringAFormatMakesItKnown()
{
    // A local registry is used, so the DIB registration never reaches the shared instance.
    TGraphicFormats formats;
    QVERIFY(!formats.IsFileFormatRegistered("page.dib"));
    formats.RegisterFileFormat("DIB", "Device independent bitmap", [] { return std::make_unique<TBitmapGraphic>(); });
    // The match ignores the directory and letter case: /tmp/Page.DIB is found from "DIB".
    QVERIFY(formats.IsFileFormatRegistered("/tmp/Page.DIB"));
    // The factory returns a `TBitmapGraphic`, whose format name is BMP whatever extension chose
    // it.
    QCOMPARE(formats.CreateForFileName("page.dib")->FormatName(), QString("BMP"));
    // The filter text lists both tif and tiff under the format's description.
    QCOMPARE(TGraphicFormats::Instance().DialogFilter("tif"), QString("Tagged Image File Format (*.tif *.tiff)"));
}

void TstGraphics::monoImageGetsBlackAndWhitePalette()
{
    QImage mono(16, 4, QImage::Format_Mono);  // no colour table at all
    // Every pixel takes index 1, which must map to white once the palette is filled with black at
    // 0 and white at 1.
    mono.fill(1);
    TDibGraphic graphic;
    graphic.AssignImage(mono);
    const RGBQUAD* palette = FreeImage_GetPalette(graphic.Bitmap());
    QCOMPARE(int(palette[0].rgbRed), 0);
    QCOMPARE(int(palette[1].rgbRed), 255);
    QCOMPARE(Comparable(graphic).pixel(3, 2), qRgb(255, 255, 255));
}

// Saves and loads a colour TIFF with stderr captured, and requires that no TIFFFieldWithTag
// message was printed. The captured text is shown if the check fails.
void TstGraphics::tiffLoadPrintsNoLibtiffNoise()
{
    TTiffGraphic writer;
    writer.Assign(PatternGraphic(100, 100, QImage::Format_RGB32));
    const QByteArray noise = StandardErrorOf([&] {
        const QByteArray bytes = writer.SaveToBytes();
        TGraphicFormats::Instance().Load(bytes, {"page.tif", {}, {}});
    });
    QVERIFY2(!noise.contains("TIFFFieldWithTag"), noise.constData());
}

KEL_TEST_GUILESS_MAIN(TstGraphics)
#include "tst_graphics.moc"
