/*
 * Checks the blank-page statistics of one-bit pages against a plain reference loop kept in this
 * test. ComputePageStatistics counts over the whole bytes of each row, and IsBlankPage decides
 * from those counts; the worked cases pin its threshold on a page of 100,000 bytes. The SSE2 and
 * AVX2 lane counters are checked apart, their three totals derived from the reference counts. The
 * remaining slots cover bytes equal to 1, a trailing partial byte, a page narrower than one byte,
 * and images that are not one-bit.
 */
#include "KelTestMainU.h"
#include "ImagingTestSupport.h"

#include "imaging/scan/BlankPageLanes.h"
#include "imaging/scan/BlankPageU.h"

#include <QRandomGenerator>
#include <QTest>
#include <cmath>

namespace {

// The counting loop exactly as written down for the archive: byte by byte, then bit by bit.
TPageStatistics ReferenceStatistics(const QByteArray& rows, int width, int height, int stride)
{
    // Per whole byte: a 0 byte adds to A0 and B0, a byte equal to 1 adds to A1 and B1, then each
    // set bit adds to B1 and each clear bit to A0. So a 0 byte gives A0 9 and B0 1, a 1 byte gives
    // A1 1, B1 2 and A0 7, and 0xFF gives B1 8; bytes past width / 8 are never read.
    TPageStatistics s;
    for (int y = 0; y < height; ++y) {
        for (int i = 0; i < width / 8; ++i) {
            const uchar v = uchar(rows[y * stride + i]);
            if (v == 0) { ++s.A0; ++s.B0; }
            if (v == 1) { ++s.A1; ++s.B1; }
            for (int bit = 0; bit < 8; ++bit)
                ((v >> bit) & 1) ? ++s.B1 : ++s.A0;
        }
    }
    s.Peak = std::max({quint32(0), s.A0, s.A1, s.B0, s.B1});
    return s;
}

// A page of whole bytes: `zeros` of them 0, the rest 255.
QByteArray PageBytes(int bytesPerRow, int height, int zeros)
{
    QByteArray rows(bytesPerRow * height, char(0xFF));
    for (int i = 0; i < zeros; ++i)
        rows[qsizetype(i) * rows.size() / zeros] = 0;  // spread over the page
    return rows;
}

TPageStatistics Statistics(const QByteArray& rows, int width, int height, int stride)
{
    return ComputePageStatistics(reinterpret_cast<const uchar*>(rows.constData()), width, height, stride);
}

void CompareStatistics(const TPageStatistics& actual, const TPageStatistics& expected)
{
    QCOMPARE(actual.A0, expected.A0);
    QCOMPARE(actual.A1, expected.A1);
    QCOMPARE(actual.B0, expected.B0);
    QCOMPARE(actual.B1, expected.B1);
    QCOMPARE(actual.Peak, expected.Peak);
}

} // namespace

// Each slot feeds a page built byte by byte to ComputePageStatistics or a lane counter and
// compares with ReferenceStatistics or with counts worked by hand.
class TstBlankPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void workedCases_data();
    void workedCases();
    void countsAsTheReferenceLoop_data();
    void countsAsTheReferenceLoop();
    void everyInstructionSetCountsAlike_data();
    void everyInstructionSetCountsAlike();
    void bytesEqualToOneCountApart();
    void partialTrailingByteIsNotExamined();
    void narrowPageExaminesNothing();
    void onlyOneBitPagesCount();
};

void TstBlankPage::workedCases_data()
{
    QTest::addColumn<int>("zeros");
    QTest::addColumn<bool>("blank");
    // 800 x 1000 pixels: W = 100,000 examined bytes.
    QTest::newRow("all ones") << 0 << true;
    // With z zero bytes, B0 = z and B1 = 8(100000 − z): z = 398 gives 2000 × 398 = 796,000 ≤
    // 796,816, blank; z = 399 gives 798,000 > 796,808, not blank.
    QTest::newRow("z = 398") << 398 << true;
    QTest::newRow("z = 399") << 399 << false;
    // All zeros leaves B1 at 0, which the closed form below never counts as blank.
    QTest::newRow("all zeros") << 100000 << false;
}

void TstBlankPage::workedCases()
{
    QFETCH(int, zeros);
    QFETCH(bool, blank);
    const quint32 W = 100000;
    const TPageStatistics s = Statistics(PageBytes(100, 1000, zeros), 800, 1000, 100);
    QCOMPARE(s.A0, 9 * quint32(zeros));
    QCOMPARE(s.A1, 0u);
    QCOMPARE(s.B0, quint32(zeros));
    QCOMPARE(s.B1, 8 * (W - zeros));
    QCOMPARE(IsBlankPage(s), blank);
    // The rounding rule is the same as 2000 x B0 <= B1 with B1 leading.
    QCOMPARE(IsBlankPage(s), s.Peak == s.B1 && s.B1 != 0 && 2000ull * s.B0 <= s.B1);
}

void TstBlankPage::countsAsTheReferenceLoop_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("stride");
    QTest::addColumn<quint32>("seed");
    // Widths 640, 1001 and 60 give 80, 125 and 7 whole bytes; the last two leave 3 and 1 unread
    // bytes a row, the first of them holding a partial byte.
    QTest::newRow("aligned rows") << 640 << 50 << 80 << 1u;
    QTest::newRow("padded rows") << 1001 << 37 << 128 << 2u;
    QTest::newRow("short rows") << 60 << 20 << 8 << 3u;
}

void TstBlankPage::countsAsTheReferenceLoop()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, stride);
    QFETCH(quint32, seed);
    // Seeded so a failure repeats; six bytes in ten are 0xFF, one in ten 0, one in ten 1 and two
    // in ten any value.
    QRandomGenerator random(seed);
    QByteArray rows(stride * height, '\0');
    for (char& byte : rows) {
        // Mostly white with some 0, 1 and mixed bytes, as a scanned page is.
        const quint32 r = random.bounded(10u);
        byte = char(r < 6 ? 0xFF : r == 6 ? 0 : r == 7 ? 1 : random.bounded(256u));
    }
    CompareStatistics(Statistics(rows, width, height, stride), ReferenceStatistics(rows, width, height, stride));
}

void TstBlankPage::everyInstructionSetCountsAlike_data()
{
    QTest::addColumn<bool>("avx2");
    QTest::addColumn<int>("bytesPerRow");
    QTest::addColumn<int>("height");
    QTest::addColumn<char>("fill"); // every byte this value; 'r' for a mixed page
    // Rows narrower than a vector, a vector wide, with a part left over, and
    // pages long enough that every byte lane passes 255 counts many times.
    for (const bool avx2 : {false, true}) {
        const char* set = avx2 ? "avx2" : "sse2";
        // 16 and 32 bytes are the SSE2 and AVX2 vector widths, so these sizes fall below, on and
        // past each.
        for (const int bytes : {1, 15, 16, 17, 31, 32, 33, 47, 310})
            QTest::addRow("%s, %d bytes, mixed", set, bytes) << avx2 << bytes << 40 << 'r';
        QTest::addRow("%s, A4 of ones", set) << avx2 << 310 << 3508 << char(0xFF);
        QTest::addRow("%s, A4 of bytes equal to 1", set) << avx2 << 310 << 3508 << char(1);
        QTest::addRow("%s, A4 of zeros", set) << avx2 << 310 << 3508 << char(0);
    }
}

void TstBlankPage::everyInstructionSetCountsAlike()
{
    QFETCH(bool, avx2);
    QFETCH(int, bytesPerRow);
    QFETCH(int, height);
    QFETCH(char, fill);
    // The AVX2 rows would run instructions this processor lacks, so they are skipped rather than
    // failed.
    if (avx2 && !__builtin_cpu_supports("avx2"))
        QSKIP("this processor has no AVX2");
    // Each row padded, the padding set so that reading it would change the counts.
    const int stride = bytesPerRow + 3;
    QByteArray rows(stride * height, char(1));
    // Seeded by the row width, so each data row gets its own repeatable page.
    QRandomGenerator random(bytesPerRow);
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < bytesPerRow; ++i) {
            const quint32 r = random.bounded(4u);
            // A fixed fill sets every byte; 'r' picks 0, 1, 0xFF or any value, a quarter each.
            rows[y * stride + i] = fill != 'r' ? fill : char(r == 0 ? 0 : r == 1 ? 1 : r == 2 ? 0xFF : random.bounded(256u));
        }
    // Value-initialised so the counts start at zero; the counter chosen by the row's flag then
    // fills them.
    TLaneCounts counts{};
    (avx2 ? KelCountLanesAvx2 : KelCountLanesSse2)(reinterpret_cast<const uchar*>(rows.constData()), bytesPerRow, height,
                                                   stride, counts);
    // A width of bytesPerRow × 8 makes the reference read exactly the bytes the counter reads.
    const TPageStatistics expected = ReferenceStatistics(rows, bytesPerRow * 8, height, stride);
    // Zero is the number of 0 bytes (B0) and One the bytes equal to 1 (A1); B1 counts every set
    // bit plus one for each byte equal to 1, so the set bits alone are B1 − A1.
    QCOMPARE(counts.Zero, quint64(expected.B0));
    QCOMPARE(counts.One, quint64(expected.A1));
    QCOMPARE(counts.Bits, quint64(expected.B1 - expected.A1));
}

void TstBlankPage::bytesEqualToOneCountApart()
{
    // Four rows of ten bytes equal to 1: A1 40, B1 80 and A0 7 × 40 = 280, which makes A0 the peak
    // and the page not blank.
    const QByteArray rows(10 * 4, char(1));
    const TPageStatistics s = Statistics(rows, 80, 4, 10);
    QCOMPARE(s.A1, 40u);
    QCOMPARE(s.B1, 80u);  // the byte and its one bit
    QCOMPARE(s.A0, 280u);
    QVERIFY(!IsBlankPage(s));
}

void TstBlankPage::partialTrailingByteIsNotExamined()
{
    // Width 807 gives 100 whole bytes; the 101st, zeroed in every row, must leave the counts of an
    // 800-wide white page unchanged.
    QByteArray rows = PageBytes(101, 200, 0);
    for (int y = 0; y < 200; ++y)
        rows[y * 101 + 100] = 0;  // pixels 800..806 of each row
    const TPageStatistics s = Statistics(rows, 807, 200, 101);
    CompareStatistics(s, Statistics(PageBytes(100, 200, 0), 800, 200, 100));
    QVERIFY(IsBlankPage(s));
}

void TstBlankPage::narrowPageExaminesNothing()
{
    // Width 7 is under one byte, so width / 8 is 0 and every count stays 0; with B1 at 0 the page
    // is not blank.
    const QByteArray rows(4 * 100, char(0xFF));
    const TPageStatistics s = Statistics(rows, 7, 100, 4);
    CompareStatistics(s, TPageStatistics{});
    QVERIFY(!IsBlankPage(s));
}

void TstBlankPage::onlyOneBitPagesCount()
{
    // A 24-bit page gives all-zero statistics, so it is never reported blank.
    TDibGraphic colour;
    QImage plain(400, 300, QImage::Format_RGB32);
    plain.fill(Qt::white);
    colour.AssignImage(plain);
    QCOMPARE(colour.BitsPerPixel(), 24);
    CompareStatistics(ComputePageStatistics(colour), TPageStatistics{});
    QVERIFY(!IsBlankPage(ComputePageStatistics(colour)));

    QImage mono(400, 300, QImage::Format_Mono);
    // Index 1 is white and fill(1) sets every bit: 50 bytes × 300 rows × 8 = 120,000 in B1.
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.fill(1);  // white, set bits
    TDibGraphic page;
    page.AssignImage(mono);
    QVERIFY(IsBlankPage(ComputePageStatistics(page)));
    QCOMPARE(ComputePageStatistics(page).B1, quint32(400 * 300));
}

KEL_TEST_GUILESS_MAIN(TstBlankPage)
#include "tst_blankpage.moc"
