// A page's recognised words: scaled with their page onto another size, left out where a box meets or
// touches them, and kept as JSON that reads back to the same words (anything else reads as none).
#include "KelTestMainU.h"

#include "imaging/formats/PageWordsU.h"

#include <QtTest>

namespace {
const TPageWords PageWordsSample {
    QSize(1000, 500),
    {{QStringLiteral("الأرشيف"), QRect(600, 100, 300, 50)}, {QStringLiteral("Budget"), QRect(100, 100, 200, 50)}}};

QStringList pageWordsTexts(const TPageWords& words)
{
    QStringList texts;
    for (const TPageWord& word : words.Words)
        texts << word.Text;
    return texts;
}
} // namespace

class TstPageWords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scaledWithThePage_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("arabic");
        QTest::newRow("same size") << QSize(1000, 500) << QRect(600, 100, 300, 50);
        QTest::newRow("half") << QSize(500, 250) << QRect(300, 50, 150, 25);
        QTest::newRow("twice across only") << QSize(2000, 500) << QRect(1200, 100, 600, 50);
        // A box reaching into part of a pixel takes the whole pixel.
        QTest::newRow("a third") << QSize(333, 166) << QRect(199, 33, 101, 17);
    }
    void scaledWithThePage()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, arabic);
        const TPageWords scaled = PageWordsSample.ScaledTo(size);
        QCOMPARE(scaled.PageSize, size);
        QCOMPARE(scaled.Words.size(), 2);
        QCOMPARE(scaled.Words.first().Box, arabic);
        QCOMPARE(pageWordsTexts(scaled), pageWordsTexts(PageWordsSample));
    }

    void leftOutWhereABoxMeetsOrTouches_data()
    {
        QTest::addColumn<QRect>("box");
        QTest::addColumn<QStringList>("kept");
        const QStringList both {QStringLiteral("الأرشيف"), QStringLiteral("Budget")};
        QTest::newRow("far away") << QRect(0, 300, 50, 50) << both;
        QTest::newRow("over one word") << QRect(590, 90, 320, 70) << QStringList {QStringLiteral("Budget")};
        QTest::newRow("inside one word") << QRect(150, 110, 10, 10) << QStringList {QStringLiteral("الأرشيف")};
        QTest::newRow("across both") << QRect(250, 120, 400, 5) << QStringList();
        // The word's box ends at x 299: a box from x 300 borders it, one from x 301 leaves a pixel between.
        QTest::newRow("bordering") << QRect(300, 100, 50, 50) << QStringList {QStringLiteral("الأرشيف")};
        QTest::newRow("bordering from below") << QRect(100, 150, 50, 50) << QStringList {QStringLiteral("الأرشيف")};
        QTest::newRow("a pixel apart") << QRect(301, 100, 50, 50) << both;
    }
    void leftOutWhereABoxMeetsOrTouches()
    {
        QFETCH(QRect, box);
        QFETCH(QStringList, kept);
        const TPageWords outside = PageWordsSample.Outside({box});
        QCOMPARE(pageWordsTexts(outside), kept);
        QCOMPARE(outside.PageSize, PageWordsSample.PageSize);
    }

    void jsonReadsBackTheSameWords() { QCOMPARE(TPageWords::FromJson(PageWordsSample.ToJson()), PageWordsSample); }

    void unreadableJsonIsNoWords_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not json") << QByteArray("words");
        QTest::newRow("no page size") << QByteArray(R"({"words":[[1,2,3,4,"a"]]})");
        QTest::newRow("no words") << QByteArray(R"({"w":10,"h":10})");
    }
    void unreadableJsonIsNoWords()
    {
        QFETCH(QByteArray, json);
        QVERIFY(TPageWords::FromJson(json).IsEmpty());
    }
};

KEL_TEST_GUILESS_MAIN(TstPageWords)
#include "tst_page_words.moc"
