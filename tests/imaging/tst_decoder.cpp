// The decoder process: files from outside are decoded away from the program, so
// damaged files are refused by name and the program goes on.
#include "KelTestMainU.h"
#include "ImagingTestSupport.h"

#include "imaging/decoder/DecoderChannelU.h"
#include "imaging/decoder/DecoderMessagesU.h"
#include "imaging/decoder/DecoderSettingsU.h"
#include "imaging/formats/GraphicFormatsU.h"
#include "imaging/decoder/ImageDecoderU.h"
#include "imaging/ImagingErrorU.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <numeric>

namespace {

// Reads a fixture from the damaged-images folder; a file that can't be opened gives an empty
// array, which the test using it checks so it fails instead of loading nothing.
QByteArray Fixture(const QString& name)
{
    QFile file(QStringLiteral(KEL_TEST_DATA "/damaged-images/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A 60 × 90 pattern page as PNG bytes, the good file tests load around the damaged ones.
QByteArray PngPage()
{
    TPngGraphic png;
    png.Assign(PatternGraphic(60, 90, QImage::Format_RGB32));
    return png.SaveToBytes();
}

// The shared format registry: its Limits carry over between tests, so a test that changes them
// puts them back.
TGraphicFormats& Formats()
{
    return TGraphicFormats::Instance();
}

// The most memory this process has held so far, in kB (/proc/self/status).
qint64 PeakResidentKb()
{
    // The status file holds a line such as "VmHWM:   1234 kB"; mid(6) drops the label and the
    // first token left is the number. This is the test process itself, and -1 comes back when the
    // line isn't found.
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// The worker process the decoder decodes in, -1 while it has none.
pid_t WorkerOf(pid_t decoder)
{
    // The file lists the pids of the decoder's children, separated by spaces; simplified() drops
    // the trailing newline, and no child or more than one both give -1.
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(decoder));
    if (!children.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> workers = children.readAll().simplified().split(' ');
    return workers.size() == 1 && !workers.first().isEmpty() ? pid_t(workers.first().toInt()) : -1;
}

pid_t CurrentWorker()
{
    // Asks the current decoder each time, so after a restart it names the new decoder's worker.
    return WorkerOf(TImageDecoder::Instance().ProcessId());
}

// A multi-page TIFF of pattern pages of a few sizes, page `seed` drawn with that seed.
QByteArray PatternTiff(int pages)
{
    // Built in memory: the first page is written as a new file and each later one appended, so
    // there are `pages` directories, 40..42 wide and 30..34 high.
    QBuffer file;
    file.open(QIODevice::ReadWrite);
    TTiffGraphic writer;
    for (int seed = 0; seed < pages; ++seed) {
        writer.Assign(PatternGraphic(40 + seed % 3, 30 + seed % 5, QImage::Format_RGB32, seed));
        if (seed == 0)
            writer.SaveToStream(file);
        else
            writer.AppendToStream(file);
    }
    return file.data();
}

// Page `page` (from 0) of a little-endian TIFF declares a width past the limits.
void WidenTiffPage(QByteArray& tiff, int page)
{
    const auto at16 = [&](qint64 offset) {
        return qFromLittleEndian<quint16>(tiff.constData() + offset);
    };
    const auto at32 = [&](qint64 offset) {
        return qFromLittleEndian<quint32>(tiff.constData() + offset);
    };
    // A TIFF header keeps the first directory's offset at byte 4; each directory is a 2-byte entry
    // count, 12-byte entries and a 4-byte offset to the next, hence directory + 2 + count × 12.
    quint32 directory = at32(4);
    for (int skip = 0; skip < page; ++skip)
        directory = at32(directory + 2 + at16(directory) * 12);
    for (int entry = 0; entry < at16(directory); ++entry) {
        char* field = tiff.data() + directory + 2 + entry * 12;
        // The value field is the 4 bytes at offset 8 of the entry; 60000 fits in 16 bits, so
        // written little-endian as 32 bits it reads as 60000 whether the entry is a short or a
        // long.
        if (qFromLittleEndian<quint16>(field) == 256) // ImageWidth, a short or a long
            qToLittleEndian<quint32>(60000, field + 8);
    }
}

// Reads the imaging settings from a settings file holding these lines of its "Imaging" group.
void ReadImagingSettings(const QString& lines)
{
    // The folder and the file in it are removed when this function returns, after the settings are
    // read; an empty `lines` writes only the group header.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("vydms.conf"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(("[Imaging]\n" + lines + "\n").toUtf8());
    file.close();
    // Sets both the format limits and the decoder's cap and timeout, which the last two tests read
    // back.
    KelReadImagingSettings(QSettings(path, QSettings::IniFormat), Formats(), TImageDecoder::Instance());
}

} // namespace

// Every slot goes through the shared format registry and decoder singleton, so settings one test
// leaves behind are reset by cleanup.
class TstDecoder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void damagedFilesAreRefusedByName_data();
    void damagedFilesAreRefusedByName();
    void aDecoderThatDiesIsStartedAgain();
    void oneWorkerDecodesFileAfterFile();
    void pagesComeBackWholeWhateverTheirSizes();
    void pagesOfAFileComeInOrderPastADamagedOne();
    void aWorkerThatDiesIsReplacedForTheNextFile_data();
    void aWorkerThatDiesIsReplacedForTheNextFile();
    void decoderMemoryIsCapped();
    void decodedPagesAreCheckedBeforeTheyAreTrusted_data();
    void decodedPagesAreCheckedBeforeTheyAreTrusted();
    void pageLimitsComeFromTheSettingsFile_data();
    void pageLimitsComeFromTheSettingsFile();
    void decoderSettingsComeFromTheSettingsFile_data();
    void decoderSettingsComeFromTheSettingsFile();
    // QTest calls this after each test function; reading an empty Imaging group puts the limits
    // and decoder settings back to their defaults.
    void cleanup() { ReadImagingSettings({}); }
};

void TstDecoder::damagedFilesAreRefusedByName_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("mimeType");
    QTest::addColumn<QString>("hint");

    // Each fixture is loaded once as from the archive, with a MIME type and a JPG hint, and once
    // with only its name; the last two rows give names whose extension disagrees with the content.
    for (const QString fixture : {"ico-heap-overflow.ico", "tiff-assert-abort.tif", "ico-bomb-named-tif-26-bytes.tif"}) {
        const QString type = fixture.endsWith(".ico") ? "image/x-icon" : "image/tiff";
        QTest::addRow("%s opened from the archive", qPrintable(fixture)) << fixture << fixture << type << "JPG";
        QTest::addRow("%s imported", qPrintable(fixture)) << fixture << fixture << "" << "";
    }
    QTest::newRow("icon bomb under its own name") << "ico-bomb-named-tif-26-bytes.tif" << "bomb.ico" << "" << "";
    QTest::newRow("icon overflow named as a page") << "ico-heap-overflow.ico" << "page.tif" << "image/x-icon" << "JPG";
}

void TstDecoder::damagedFilesAreRefusedByName()
{
    QFETCH(QString, fixture);
    QFETCH(QString, fileName);
    QFETCH(QString, mimeType);
    QFETCH(QString, hint);

    const QByteArray bytes = Fixture(fixture);
    QVERIFY(!bytes.isEmpty());
    // A good page first, so the decoder is running and its process id can be kept.
    QCOMPARE(Formats().Load(PngPage(), {"before.png", {}, {}})->Width(), 60);
    const pid_t decoder = TImageDecoder::Instance().ProcessId();
    try {
        // The path carries a folder, yet the expected message below is built from the bare file
        // name.
        Formats().Load(bytes, {"/archive/" + fileName, mimeType, hint});
        // Reached only if Load returned a page.
        QFAIL("a damaged file was decoded");
    } catch (const EImageRefused& refused) {
        QCOMPARE(refused.message(), EImageRefused::Text(refused.Reason, fileName));
    }
    // The program goes on and reads the next file, with the same decoder: only the
    // worker that took the damaged file is gone.
    QCOMPARE(Formats().Load(PngPage(), {"next.png", {}, {}})->Width(), 60);
    QCOMPARE(TImageDecoder::Instance().ProcessId(), decoder);
}

void TstDecoder::aDecoderThatDiesIsStartedAgain()
{
    QCOMPARE(Formats().Load(PngPage(), {"first.png", {}, {}})->Height(), 90);
    const pid_t first = TImageDecoder::Instance().ProcessId();
    QVERIFY(first > 0);
    ::kill(first, SIGKILL);
    const auto page = Formats().Load(PngPage(), {"second.png", {}, {}});
    QCOMPARE(Comparable(*page), Comparable(PatternGraphic(60, 90, QImage::Format_RGB32)));
    QVERIFY(TImageDecoder::Instance().ProcessId() > 0);
    QVERIFY(TImageDecoder::Instance().ProcessId() != first);
}

void TstDecoder::oneWorkerDecodesFileAfterFile()
{
    QCOMPARE(Formats().Load(PngPage(), {"first.png", {}, {}})->Width(), 60);
    // The worker found after the first file must still be the one after two more, ImageCount's
    // included.
    const pid_t worker = CurrentWorker();
    QVERIFY(worker > 0);
    QCOMPARE(Formats().Load(PngPage(), {"second.png", {}, {}})->Width(), 60);
    QCOMPARE(Formats().ImageCount(PngPage(), {"third.png", {}, {}}), 1);
    QCOMPARE(CurrentWorker(), worker);
}

// The worker hands pages back in areas it makes ready between files: each page comes
// back as it is, whether the one before had its size or another.
void TstDecoder::pagesComeBackWholeWhateverTheirSizes()
{
    // The same size twice, then swapped, one pixel wider and back; each page has its own seed, so
    // a page left over from an earlier file would not compare equal.
    const QList<QSize> sizes{{60, 90}, {60, 90}, {90, 60}, {61, 90}, {60, 90}};
    for (int seed = 0; seed < sizes.size(); ++seed) {
        const TDibGraphic expected = PatternGraphic(sizes[seed].width(), sizes[seed].height(), QImage::Format_RGB32, seed);
        TPngGraphic png;
        png.Assign(expected);
        const auto page = Formats().Load(png.SaveToBytes(), {"page.png", {}, {}});
        QCOMPARE(Comparable(*page), Comparable(expected));
    }
}

// The file goes to the decoder once and its pages come back several to a trip: every page
// whole and in its place, the damaged one named and the pages after it still read.
void TstDecoder::pagesOfAFileComeInOrderPastADamagedOne()
{
    constexpr int pages = 21; // more than one trip takes
    constexpr int damaged = 9;
    QByteArray tiff = PatternTiff(pages);
    // Page 9 now declares a width of 60000, so it alone must be refused.
    WidenTiffPage(tiff, damaged);
    // The comma loads a good page first so a worker exists, then keeps its pid.
    const pid_t worker = (Formats().Load(PngPage(), {"before.png", {}, {}}), CurrentWorker());

    QList<int> indexes;
    Formats().LoadPages(tiff, {"stack.tif", {}, {}}, [&](int index, int count, TLoadedPage page) {
        indexes << index;
        // QCOMPARE and QVERIFY return from their function on failure; this void lambda takes that
        // return, and the callback then answers false to stop further pages.
        [&] {
            QCOMPARE(count, pages);
            if (index == damaged) {
                QVERIFY(!page.Graphic);
                QCOMPARE(page.Refusal, int(EImageRefused::TooLarge));
                return;
            }
            QVERIFY(page.Graphic);
            const TDibGraphic expected = PatternGraphic(40 + index % 3, 30 + index % 5, QImage::Format_RGB32, index);
            QCOMPARE(Comparable(*page.Graphic), Comparable(expected));
        }();
        return !QTest::currentTestFailed();
    });
    // A failure inside the callback is reported here, once LoadPages has returned.
    QVERIFY(!QTest::currentTestFailed());
    QList<int> everyPage(pages);
    std::iota(everyPage.begin(), everyPage.end(), 0);
    // Every index 0..20 must have come once each and in order, the refused page included.
    QCOMPARE(indexes, everyPage);
    QCOMPARE(CurrentWorker(), worker); // a page refused is no worker lost
}

void TstDecoder::aWorkerThatDiesIsReplacedForTheNextFile_data()
{
    QTest::addColumn<QString>("killer");  // a damaged file that ends the worker; empty: a signal between files

    QTest::newRow("killed between two files") << QString();
    QTest::newRow("killed by an aborting TIFF") << "tiff-assert-abort.tif";
}

void TstDecoder::aWorkerThatDiesIsReplacedForTheNextFile()
{
    QFETCH(QString, killer);

    QCOMPARE(Formats().Load(PngPage(), {"before.png", {}, {}})->Width(), 60);
    const pid_t decoder = TImageDecoder::Instance().ProcessId();
    const pid_t worker = CurrentWorker();
    QVERIFY(worker > 0);
    // Either a SIGKILL between files or a file that ends the worker; the latter must still reach
    // the caller as a refusal.
    if (killer.isEmpty())
        ::kill(worker, SIGKILL);
    else
        QVERIFY_THROWS_EXCEPTION(EImageRefused, Formats().Load(Fixture(killer), {killer, {}, {}}));

    const auto page = Formats().Load(PngPage(), {"after.png", {}, {}});
    QCOMPARE(Comparable(*page), Comparable(PatternGraphic(60, 90, QImage::Format_RGB32)));
    // The decoder survives; only a new worker takes the next file.
    QCOMPARE(TImageDecoder::Instance().ProcessId(), decoder);
    QVERIFY(CurrentWorker() > 0);
    QVERIFY(CurrentWorker() != worker);
}

void TstDecoder::decoderMemoryIsCapped()
{
    // Limits wide enough for a 1.2 GB page, and a decoder allowed far less.
    TImageDecoder& decoder = TImageDecoder::Instance();
    // Kept to be put back at the end, since both live on shared singletons.
    const TImageLimits savedLimits = Formats().Limits;
    const qint64 savedCap = decoder.MemoryCap;
    // 4 << 30 is 4 GiB, above the 20000 × 20000 × 3 = 1.2 × 10^9 bytes the header declares, so the
    // limits let it through; 256 << 20 is the 256 MiB the decoder may use.
    Formats().Limits.MaxPixelBytes = qint64(4) << 30;
    decoder.MemoryCap = qint64(256) << 20;
    if (decoder.ProcessId() > 0)
        ::kill(decoder.ProcessId(), SIGKILL);  // the cap is set when it starts

    // Headers only: the pixels are not in the file, so decoding would have to allocate them.
    const QByteArray header = BitmapHeaders(20000, 20000, 24);
    const qint64 peakBefore = PeakResidentKb();
    QVERIFY_THROWS_EXCEPTION(EImageRefused, Formats().Load(header, {"huge.bmp", {}, {}}));
    // This process's peak may grow by under 100 × 1024 kB, so the 1.2 GB page was never held in
    // the test process.
    QVERIFY(PeakResidentKb() - peakBefore < 100 * 1024);

    Formats().Limits = savedLimits;
    decoder.MemoryCap = savedCap;
    ::kill(decoder.ProcessId(), SIGKILL);
    QCOMPARE(Formats().Load(PngPage(), {"after.png", {}, {}})->Width(), 60);
}

void TstDecoder::decodedPagesAreCheckedBeforeTheyAreTrusted_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("pitch");
    QTest::addColumn<int>("areaBytes");
    QTest::addColumn<bool>("accepted");

    // Ten pixels at 24 bits are 30 bytes a row; a pitch of 32 over 4 rows fills the 128-byte area
    // exactly.
    QTest::newRow("as described") << 10 << 4 << 32 << 128 << true;
    // Five rows need 160 bytes, past the area.
    QTest::newRow("rows past the area") << 10 << 5 << 32 << 128 << false;
    // A pitch of 16 is less than the 30 bytes a row holds.
    QTest::newRow("pitch FreeImage would not make") << 10 << 4 << 16 << 128 << false;
    // 20001 × 3 = 60003 bytes fits a pitch of 60004 and the area, so only the width refuses it.
    QTest::newRow("wider than the limit") << 20001 << 1 << 60004 << 60004 << false;
}

void TstDecoder::decodedPagesAreCheckedBeforeTheyAreTrusted()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, pitch);
    QFETCH(int, areaBytes);
    QFETCH(bool, accepted);

    TPageLayout layout;
    layout.Type = FIT_BITMAP;
    layout.Width = width;
    layout.Height = height;
    layout.BitsPerPixel = 24;
    layout.Pitch = pitch;
    auto area = std::make_shared<TSharedArea>(TSharedArea::Create(areaBytes));
    // BitmapFrom gives null for a layout it refuses.
    QCOMPARE(BitmapFrom(layout, area, TImageLimits()) != nullptr, accepted);
}

void TstDecoder::pageLimitsComeFromTheSettingsFile_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("accepted");  // a page of 1200 × 1000 pixels

    // A 1200 × 1000 page: 2 megabytes is too few for its pixels and 5 enough, and a value that
    // isn't a positive number leaves the default.
    QTest::newRow("none: the defaults") << "" << true;
    QTest::newRow("narrower") << "MaxPageWidth=1199" << false;
    QTest::newRow("lower") << "MaxPageHeight=999" << false;
    QTest::newRow("fewer pixel bytes") << "MaxPageMegabytes=2" << false;
    QTest::newRow("just wide and high enough") << "MaxPageWidth=1200\nMaxPageHeight=1000\nMaxPageMegabytes=5" << true;
    QTest::newRow("not a number: the default") << "MaxPageWidth=narrow" << true;
    QTest::newRow("zero: the default") << "MaxPageWidth=0" << true;
}

void TstDecoder::pageLimitsComeFromTheSettingsFile()
{
    QFETCH(QString, settings);
    QFETCH(bool, accepted);

    TPngGraphic png;
    png.Assign(PatternGraphic(1200, 1000, QImage::Format_RGB32));
    const QByteArray page = png.SaveToBytes();
    ReadImagingSettings(settings);
    try {
        // An accepted page must load whole; a refused one must be refused for its size.
        QCOMPARE(Formats().Load(page, {"page.png", {}, {}})->Width(), 1200);
        QVERIFY(accepted);
    } catch (const EImageRefused& refused) {
        QVERIFY(!accepted);
        QCOMPARE(refused.Reason, EImageRefused::TooLarge);
    }
}

void TstDecoder::decoderSettingsComeFromTheSettingsFile_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<qint64>("memoryCap");
    QTest::addColumn<int>("timeoutMs");

    // Defaults are 3 << 30 bytes (3 GiB) and 120000 ms; megabytes are shifted by 20 and seconds
    // multiplied by 1000.
    QTest::newRow("none: the defaults") << "" << (qint64(3) << 30) << 120000;
    QTest::newRow("both set") << "DecoderMemoryMegabytes=512\nDecoderTimeoutSeconds=30" << (qint64(512) << 20) << 30000;
    // 3,000,000 s is 3 × 10^9 ms, past the largest int (2,147,483,647), so the default stays.
    QTest::newRow("past what a timeout holds: the default") << "DecoderTimeoutSeconds=3000000" << (qint64(3) << 30) << 120000;
    QTest::newRow("negative: the default") << "DecoderMemoryMegabytes=-1" << (qint64(3) << 30) << 120000;
}

void TstDecoder::decoderSettingsComeFromTheSettingsFile()
{
    QFETCH(QString, settings);
    QFETCH(qint64, memoryCap);
    QFETCH(int, timeoutMs);

    ReadImagingSettings(settings);
    QCOMPARE(TImageDecoder::Instance().MemoryCap, memoryCap);
    QCOMPARE(TImageDecoder::Instance().ReplyTimeoutMs, timeoutMs);
}

KEL_TEST_GUILESS_MAIN(TstDecoder)
#include "tst_decoder.moc"
