// The split of a stack into documents: breaks where the blank pages are, and a review's changes to
// breaks and pages before anything is stored.
#include "KelTestMainU.h"
#include "tests/imaging/ImagingTestSupport.h"

#include "archive/stack/PageStackU.h"

#include <QtTest>

using TDocuments = QList<QList<int>>;

namespace {
// Sheet `number` (from 1) is 8 * (number + 10) pixels wide, so it is known again after pages move.
std::unique_ptr<TDibGraphic> Sheet(int number, bool blank)
{
    // Sheet 3, for example, comes out 8 * (3 + 10) = 104 pixels wide and 40 high, and `blank`
    // decides whether StripedSheet draws it as a blank page.
    return StripedSheet(8 * (number + 10), 40, blank);
}

int SheetNumber(const TStackPage& page)
{
    // This inverts Sheet's width rule. A page 104 pixels wide gives 104 / 8 - 10 = 3, whatever
    // position the page now has in the stack.
    return page.Image->Width() / 8 - 10;
}

// Applies "add N", "remove N", "move N M", "drop N" or "turn N" (pages counted from 1 as they stand).
bool Apply(TPageStack& stack, const QString& operation)
{
    // Words are split on single spaces and page numbers are turned from 1-based into 0-based
    // indices. A missing or non-numeric number reads as 0 and so becomes index -1, which is how
    // "drop 0" reaches DropPage with -1.
    const QStringList words = operation.split(QLatin1Char(' '));
    const int page = words.value(1).toInt() - 1;
    const QString verb = words.first();
    if (verb == QLatin1String("add"))
        return stack.AddBreak(page);
    if (verb == QLatin1String("remove"))
        return stack.RemoveBreak(page);
    if (verb == QLatin1String("move"))
        return stack.MoveBreak(page, words.value(2).toInt() - 1);
    if (verb == QLatin1String("drop"))
        return stack.DropPage(page);
    if (verb == QLatin1String("turn"))
        return stack.TurnPage(page);
    // An unknown verb aborts the whole run instead of counting as a refused operation, so a
    // misspelled data row cannot pass silently.
    qFatal("unknown operation");
}
} // namespace

class TestPageStack : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reviewChangesSplitTheStack_data()
    {
        QTest::addColumn<int>("sheets");
        QTest::addColumn<QList<int>>("blank");
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<QList<bool>>("accepted");
        QTest::addColumn<TDocuments>("documents"); // sheet numbers; the current document first
        // Each blank sheet starts a new document. Blanks at 4 and 8 therefore cut ten sheets into
        // 1-3, 4-7 and 8-10, and each blank page stays at the head of its document.
        QTest::newRow("blank pages start documents") << 10 << QList<int> {4, 8} << QStringList() << QList<bool>()
                                                     << TDocuments {{1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10}};
        // A blank first page still starts a document, which leaves the current document ahead of
        // it empty.
        QTest::newRow("first page blank")
            << 3 << QList<int> {1} << QStringList() << QList<bool>() << TDocuments {{}, {1, 2, 3}};
        QTest::newRow("move a break back") << 10 << QList<int> {4, 8} << QStringList {QStringLiteral("move 8 7")}
                                           << QList<bool> {true} << TDocuments {{1, 2, 3}, {4, 5, 6}, {7, 8, 9, 10}};
        // With breaks at 4 and 5, moving the break at 4 onto 5 would stack two breaks on one page.
        // It is refused and the split is unchanged.
        QTest::newRow("move a break onto another refused")
            << 10 << QList<int> {4, 5} << QStringList {QStringLiteral("move 4 5")} << QList<bool> {false}
            << TDocuments {{1, 2, 3}, {4}, {5, 6, 7, 8, 9, 10}};
        QTest::newRow("move from where no break is refused")
            << 4 << QList<int> {} << QStringList {QStringLiteral("move 2 3")} << QList<bool> {false}
            << TDocuments {{1, 2, 3, 4}};
        // Trace: the break at 3 gives {1,2},{3..6}. "add 5" gives breaks 3 and 5, then "remove 3"
        // leaves only 5. A second "remove 3" finds no break and is refused, and "add 5" hits an
        // existing break and is refused, ending at {1..4},{5,6}.
        QTest::newRow("add and remove") << 6 << QList<int> {3}
                                        << QStringList {QStringLiteral("add 5"), QStringLiteral("remove 3"),
                                                        QStringLiteral("remove 3"), QStringLiteral("add 5")}
                                        << QList<bool> {true, true, false, false} << TDocuments {{1, 2, 3, 4}, {5, 6}};
        // After sheet 2 goes, blank sheet 3 sits at page 2 and still starts the second document.
        QTest::newRow("drop a plain page") << 5 << QList<int> {3} << QStringList {QStringLiteral("drop 2")}
                                           << QList<bool> {true} << TDocuments {{1}, {3, 4, 5}};
        // Dropping a blank page does not merge documents: its break passes to the next page, sheet
        // 5.
        QTest::newRow("drop a blank page: its document starts after it")
            << 10 << QList<int> {4, 8} << QStringList {QStringLiteral("drop 4")} << QList<bool> {true}
            << TDocuments {{1, 2, 3}, {5, 6, 7}, {8, 9, 10}};
        QTest::newRow("drop the last page, a blank one")
            << 3 << QList<int> {3} << QStringList {QStringLiteral("drop 3")} << QList<bool> {true}
            << TDocuments {{1, 2}};
        // With two pages, "add 3" and "turn 3" ask for index 2 and "drop 0" asks for index -1. All
        // three are refused.
        QTest::newRow("out of range") << 2 << QList<int> {}
                                      << QStringList {QStringLiteral("add 3"), QStringLiteral("drop 0"),
                                                      QStringLiteral("turn 3")}
                                      << QList<bool> {false, false, false} << TDocuments {{1, 2}};
    }

    void reviewChangesSplitTheStack()
    {
        QFETCH(int, sheets);
        QFETCH(QList<int>, blank);
        QFETCH(QStringList, operations);
        QFETCH(QList<bool>, accepted);
        QFETCH(TDocuments, documents);
        TPageStack stack;
        for (int sheet = 1; sheet <= sheets; ++sheet)
            QCOMPARE(stack.Append(Sheet(sheet, blank.contains(sheet))).Blank, blank.contains(sheet));
        QList<bool> answers;
        for (const QString& operation : operations)
            answers << Apply(stack, operation);
        QCOMPARE(answers, accepted);
        TDocuments split;
        // Documents yields page indices, not sheets. Each index is mapped back through Page and
        // SheetNumber, so moved or dropped pages are compared by identity.
        for (const QList<int>& document : stack.Documents()) {
            split.append(QList<int>());
            for (int index : document)
                split.last() << SheetNumber(stack.Page(index));
        }
        QCOMPARE(split, documents);
    }

    void turnsCountQuarterTurnsRoundTheClock()
    {
        TPageStack stack;
        stack.Append(Sheet(1, false));
        QList<int> turns;
        for (int step = 0; step < 5; ++step) {
            QVERIFY(stack.TurnPage(0));
            turns << stack.Page(0).QuarterTurns;
        }
        // Quarter turns count modulo four: the fourth turn returns to 0 and the fifth starts again
        // at 1.
        QCOMPARE(turns, (QList<int> {1, 2, 3, 0, 1}));
        // Turning a page never creates a break.
        QCOMPARE(stack.Breaks(), QList<int>());
    }
};

KEL_TEST_GUILESS_MAIN(TestPageStack)
#include "tst_pagestack.moc"
