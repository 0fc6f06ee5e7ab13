// Annotation marks through their rows on the backend under test: every kind with every value comes back
// as saved, stored values load as the editor expects, and saving matches the file's rows to its marks.
#include "KelTestMainU.h"
#include "KelTestFixturesU.h"
#include "KelTestMarksU.h"

#include "archive/AnnotationStoreU.h"
#include "base/KelErrorU.h"
#include "db/KelSequencesU.h"

#include <QTest>

namespace {
// The table name carries the {archive} placeholder, which each query here passes through render
// before running.
const QString Marks = QStringLiteral("{archive}.VYPROJ_DOCS_FILES_ANNOTATION");

// Sets the top-left corner to (left, 2 * left + 1) and sets the page. A distinct left per mark
// gives each mark its own place, so left 21 gives (21, 43).
TAnnotationMark placed(TAnnotationMark mark, int left, int page = 1)
{
    mark.Rect.moveTopLeft(QPoint(left, 2 * left + 1));
    mark.Page = page;
    return mark;
}

// Every kind, every value away from its default, texts in Arabic.
TAnnotationMarks everyKind()
{
    // Each mark is built from its Kel factory and then moved with placed.
    TAnnotationMarks marks;
    // The note has a two-line text, bold and italic set with underline and strikeout clear, a
    // colour and Visible false, all away from their defaults.
    TAnnotationMark note = placed(KelNewNoteMark({}), 11, 2);
    note.Text = QStringLiteral("يرجى مراجعة الصفحة\nقبل التوقيع");
    note.Font = {QStringLiteral("DejaVu Sans"), 14, QColor(1, 2, 3), true, true, false, false};
    note.Color = QColor(250, 240, 10);
    note.Visible = false;
    marks << note;

    marks << placed(KelNewBlackBoxMark({}), 21);
    marks << placed(KelNewHighlightMark({}), 31, 3);
    // A highlight mark turned into an unfilled frame with its own pen width and colour.
    TAnnotationMark frame = placed(KelNewHighlightMark({}), 41);
    frame.Highlight = false;
    frame.Filled = false;
    frame.PenWidth = 7;
    frame.Color = QColor(200, 0, 100);
    marks << frame;

    // One line per orientation code 0 to 3, each with a different size.
    for (int code = 0; code < 4; ++code) {
        TAnnotationMark line = placed(KelNewLineMark({}), 51 + code);
        line.Orientation = TLineOrientation(code);
        line.LineSize = 2 + code;
        marks << line;
    }

    TAnnotationMark text = placed(KelNewTextMark({}), 61);
    text.Text = QStringLiteral("سري للغاية");
    // The opposite flags to the note: bold and italic clear, underline and strikeout set.
    text.Font = {QStringLiteral("Noto Sans Arabic UI"), 20, QColor(0, 0, 255), false, false, true, true};
    marks << text;

    TAnnotationMark picture = placed(KelNewImageMark({}), 71);
    picture.Picture = KelStampPicture();
    picture.Transparent = true;
    marks << picture;
    marks << placed(KelNewImageMark({}), 81); // no picture chosen yet
    return marks;
}

} // namespace

// Every test opens a database in init and closes it in cleanup. Two file rows per test let loading
// one file be checked against the other.
class TstAnnotationStore : public QObject, public TKelConnectionFixture {
    Q_OBJECT

    qlonglong m_file = 0;
    qlonglong m_otherFile = 0;

    TKelConnection& connection() { return *m_connection; }

    qlonglong addFileRow(int isFolder = 0)
    {
        // A fresh key from KelNextKey. An isFolder of 1 makes the row a folder, which the store
        // refuses to attach marks to.
        const qlonglong key = KelNextKey(connection());
        connection().exec(
            connection().render(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS (ID, ISFOLDER, NAME) "
                                               "VALUES (?, ?, ?)")),
            {key, isFolder, QStringLiteral("صفحة")});
        return key;
    }

    // A row written as another program (or an earlier version) left it: a line of the file, with `column`
    // holding `stored` in place of its usual value.
    qlonglong addRawRow(qlonglong file, int kind, const QString& column = QString(),
                        const QVariant& stored = QVariant())
    {
        // The row gets fixed edges 1, 2, 30, 40, visible 1 and colour 255. Loaded, those edges
        // give QRect(1, 2, 29, 38): width 30 - 1 and height 40 - 2.
        const qlonglong key = KelNextKey(connection());
        connection().exec(
            connection().render(QStringLiteral("INSERT INTO %1 (ID, DOC_FILEID, ZANNOTATION_TYPE_ID, LEFTX, "
                                               "TOPX, RIGHTX, BOTTOMX, VISIBLEX, ANNOTATION_COLOR) "
                                               "VALUES (?, ?, ?, 1, 2, 30, 40, 1, 255)")
                                    .arg(Marks)),
            {key, file, kind});
        // An empty column name leaves the row as inserted. Otherwise one column is overwritten
        // with the stored value.
        if (!column.isEmpty())
            connection().exec(
                connection().render(QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = ?").arg(Marks, column)),
                {stored, key});
        return key;
    }

    qlonglong count(const QString& where, const QVariantList& values = {})
    {
        // The WHERE fragment is spliced into the query text, and values bind its placeholders.
        return KelScalar(connection(), QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(Marks, where), values)
            .toLongLong();
    }

    void verifyLoadedAsSaved(const TAnnotationMarks& marks)
    {
        // Compares by index, so Load must return the marks in the order they were saved.
        const TAnnotationMarks loaded = TAnnotationStore(connection()).Load(m_file);
        QCOMPARE(loaded.size(), marks.size());
        for (qsizetype i = 0; i < marks.size(); ++i)
            KEL_VERIFY_SAME_MARK(loaded.at(i), marks.at(i));
    }

    // Some storedValuesLoad rows only apply on SQLite.
    bool onSQLite() const { return TKelTestDatabase::backendUnderTest() == TKelBackend::SQLite; }

private Q_SLOTS:
    void init()
    {
        // If the database cannot be opened, no file rows are made.
        if (!OpenDatabase(QStringLiteral("annotations")))
            return;
        m_file = addFileRow();
        m_otherFile = addFileRow();
    }
    void cleanup()
    {
        CloseDatabase();
    }

    void everyKindComesBackAsSaved()
    {
        TAnnotationStore store(connection());
        TAnnotationMarks marks = everyKind();

        // Save writes each mark's row key into its Tag; the tags are read back from marks below.
        store.Save(m_file, marks);

        QSet<qlonglong> tags;
        for (const TAnnotationMark& mark : marks)
            tags.insert(mark.Tag);
        // Distinct tags, none of them NoRow: every mark got a row of its own.
        QCOMPARE(tags.size(), marks.size());
        QVERIFY(!tags.contains(TAnnotationMark::NoRow));
        verifyLoadedAsSaved(marks);
        // None of m_file's marks show up under the other file.
        QVERIFY(store.Load(m_otherFile).isEmpty());
        // Lengths count characters, as the rows always did.
        QCOMPARE(KelScalar(connection(), QStringLiteral("SELECT TEXT_LENGTH FROM %1 WHERE ID = ?").arg(Marks),
                           {marks.at(0).Tag})
                     .toInt(),
                 marks.at(0).Text.size());
    }

    void insertGivesEachMarkItsRowAtOnce()
    {
        TAnnotationStore store(connection());
        TAnnotationMarks marks = everyKind();
        QSet<qlonglong> tags;

        // Each Insert call adds one row and sets the tag at once. After the i-th insert the file
        // has i + 1 rows, with i counted from 0.
        for (qsizetype i = 0; i < marks.size(); ++i) {
            store.Insert(m_file, marks[i]);
            QVERIFY2(marks.at(i).Tag > 0, qPrintable(KelDescribeMark(marks.at(i))));
            tags.insert(marks.at(i).Tag);
            QCOMPARE(count(QStringLiteral("DOC_FILEID = ?"), {m_file}), qlonglong(i + 1));
        }

        QCOMPARE(tags.size(), marks.size());
        verifyLoadedAsSaved(marks);
        // Rows keep the line's orientation code + 1 and the note's bold and italic as 1, the rest 0.
        for (const TAnnotationMark& mark : marks)
            if (mark.Kind == TMarkKind::Line)
                QCOMPARE(
                    count(QStringLiteral("ID = ? AND LINE_ORIENTATION = ?"), {mark.Tag, int(mark.Orientation) + 1}),
                    1ll);
        // The note is mark 0: bold and italic set, underline and strikeout clear.
        QCOMPARE(count(QStringLiteral("ID = ? AND ISBOLD = 1 AND ISITALIC = 1 AND ISUNDERLINE = 0 AND ISSTRIKEOUT = 0"),
                       {marks.at(0).Tag}),
                 1ll);

        // Saving afterwards finds every mark's row: nothing is added.
        store.Save(m_file, marks);
        QCOMPARE(count(QStringLiteral("DOC_FILEID = ?"), {m_file}), qlonglong(marks.size()));
        for (const TAnnotationMark& mark : marks)
            QVERIFY(tags.contains(mark.Tag));
    }

    void savingAgainUpdatesInPlace()
    {
        TAnnotationStore store(connection());
        TAnnotationMarks marks = everyKind();
        store.Save(m_file, marks);
        const TAnnotationMarks first = marks;

        // Changes the note's text and moves the black box by (100, 50). Tags stay the same, the
        // loaded values are the new ones, and the row count does not grow.
        marks[0].Text = QStringLiteral("تمت المراجعة");
        marks[1].Rect.translate(100, 50);
        store.Save(m_file, marks);

        for (qsizetype i = 0; i < marks.size(); ++i)
            QCOMPARE(marks.at(i).Tag, first.at(i).Tag);
        const TAnnotationMarks loaded = store.Load(m_file);
        QCOMPARE(loaded.at(0).Text, QStringLiteral("تمت المراجعة"));
        QCOMPARE(loaded.at(1).Rect, marks.at(1).Rect);
        QCOMPARE(count(QStringLiteral("DOC_FILEID = ?"), {m_file}), qlonglong(marks.size()));
    }

    void storedValuesLoad_data()
    {
        // Each row gives the kind, a column overwritten on the raw row and its value, whether the
        // row loads, then the expected orientation code, stored colour and page, and whether a
        // colour warning is logged.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<qint64>("colour");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("logged");
        const int line = int(TMarkKind::Line), note = int(TMarkKind::Note), box = int(TMarkKind::Rectangle);
        // Stored orientations 1 to 4 load as codes 0 to 3. 0, empty and 5 load as code 2.
        QTest::newRow("orientation 1 is code 0")
            << line << "LINE_ORIENTATION" << QVariant(1) << true << 0 << 255ll << 1 << false;
        QTest::newRow("orientation 4 is code 3")
            << line << "LINE_ORIENTATION" << QVariant(4) << true << 3 << 255ll << 1 << false;
        QTest::newRow("orientation 0 is code 2")
            << line << "LINE_ORIENTATION" << QVariant(0) << true << 2 << 255ll << 1 << false;
        QTest::newRow("orientation empty is code 2")
            << line << "LINE_ORIENTATION" << QVariant() << true << 2 << 255ll << 1 << false;
        QTest::newRow("orientation 5 is code 2")
            << line << "LINE_ORIENTATION" << QVariant(5) << true << 2 << 255ll << 1 << false;
        // A missing colour falls back to a default that depends on the kind, with a warning.
        QTest::newRow("colour empty: default")
            << note << "ANNOTATION_COLOR" << QVariant() << true << 2 << 65535ll << 1 << true;
        if (onSQLite()) { // the server's column holds numbers only
            QTest::newRow("colour not a number: default")
                << box << "ANNOTATION_COLOR" << QVariant(QStringLiteral("أصفر")) << true << 2 << 65280ll << 1 << true;
            QTest::newRow("colour blank: default")
                << line << "ANNOTATION_COLOR" << QVariant(QStringLiteral(" ")) << true << 2 << 8388608ll << 1 << true;
        }
        QTest::newRow("page of the row") << box << "PAGE_NO" << QVariant(3) << true << 2 << 255ll << 3 << false;
        // With PAGE_NO left as inserted, the page loads as 1.
        QTest::newRow("page not given: 1") << box << QString() << QVariant() << true << 2 << 255ll << 1 << false;
        // Kind 6 is not a kind the store loads, so the row is skipped.
        QTest::newRow("unknown kind skipped") << 6 << QString() << QVariant() << false << 2 << 255ll << 1 << false;
    }
    void storedValuesLoad()
    {
        QFETCH(int, kind);
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        QFETCH(bool, loaded);
        QFETCH(int, orientation);
        QFETCH(qint64, colour);
        QFETCH(int, page);
        QFETCH(bool, logged);
        const qlonglong key = addRawRow(m_file, kind, column, stored);
        // An expected colour warning must name this row's key. Otherwise any warning mentioning
        // colour fails the test.
        if (logged)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("annotation row %1: colour").arg(key)));
        else
            QTest::failOnWarning(QRegularExpression(QStringLiteral("colour")));

        const TAnnotationMarks marks = TAnnotationStore(connection()).Load(m_file);

        QCOMPARE(marks.size(), loaded ? 1 : 0);
        if (!loaded)
            return;
        QCOMPARE(marks.at(0).Tag, key);
        QCOMPARE(int(marks.at(0).Orientation), orientation);
        // The colour is compared in its stored numeric form.
        QCOMPARE(KelColorToStored(marks.at(0).Color), colour);
        QCOMPARE(marks.at(0).Page, page);
        QCOMPARE(marks.at(0).Rect, QRect(1, 2, 29, 38));
    }

    void linesStoreTheirCodePlusOne_data()
    {
        QTest::addColumn<int>("code");
        for (int code = 0; code < 4; ++code)
            QTest::addRow("code %d", code) << code;
    }
    void linesStoreTheirCodePlusOne()
    {
        QFETCH(int, code);
        // Code 3, for example, must be stored as 4.
        TAnnotationMark line = KelNewLineMark({});
        line.Orientation = TLineOrientation(code);
        TAnnotationMarks marks {line};
        TAnnotationStore(connection()).Save(m_file, marks);
        QCOMPARE(KelScalar(connection(), QStringLiteral("SELECT LINE_ORIENTATION FROM %1 WHERE ID = ?").arg(Marks),
                           {marks.at(0).Tag})
                     .toInt(),
                 code + 1);
    }

    // Tags name: "new" (no row), "own" (the file's row), "other" (a row of another file), "gone" (no such row).
    void savingMatchesTheRows_data()
    {
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("a mark without a row gets one; the row of no mark goes")
            << QStringList {"new"} << QStringList {"new"};
        QTest::newRow("a tagged mark keeps its row") << QStringList {"own"} << QStringList {"own"};
        QTest::newRow("one new, one tagged") << QStringList {"new", "own"} << QStringList {"new", "own"};
        QTest::newRow("a tag of another file's row gets a new row") << QStringList {"other"} << QStringList {"new"};
        QTest::newRow("a tag of a row gone gets a new row") << QStringList {"gone"} << QStringList {"new"};
        QTest::newRow("a row is written by one mark only") << QStringList {"own", "own"} << QStringList {"own", "new"};
        QTest::newRow("no marks delete the file's rows") << QStringList {} << QStringList {};
    }
    // Fixed setup for each row. own is a row of m_file. A second m_file row belongs to no mark and
    // must be deleted by Save. other belongs to m_otherFile and must survive. gone is a freshly
    // drawn key that no row has.
    void savingMatchesTheRows()
    {
        QFETCH(QStringList, tags);
        QFETCH(QStringList, rows);
        const qlonglong own = addRawRow(m_file, int(TMarkKind::Rectangle));
        addRawRow(m_file, int(TMarkKind::Note)); // a mark removed on screen
        const qlonglong other = addRawRow(m_otherFile, int(TMarkKind::Rectangle));
        const QHash<QString, qlonglong> keys {
            {"new", TAnnotationMark::NoRow}, {"own", own}, {"other", other}, {"gone", KelNextKey(connection())}};
        TAnnotationMarks marks;
        for (const QString& tag : tags) {
            // Left values 100, 110, ... differ per mark, so the LEFTX check ties each row to its
            // own mark.
            TAnnotationMark mark = placed(KelNewBlackBoxMark({}), 100 + 10 * marks.size());
            mark.Tag = keys.value(tag);
            marks << mark;
        }

        TAnnotationStore(connection()).Save(m_file, marks);

        QSet<qlonglong> tagsAfter;
        for (qsizetype i = 0; i < marks.size(); ++i) {
            const qlonglong tag = marks.at(i).Tag;
            if (rows.at(i) == "own")
                QCOMPARE(tag, own);
            else
                QVERIFY2(tag > keys.value("gone"), qPrintable(QStringLiteral("mark %1 kept tag %2").arg(i).arg(tag)));
            // Each mark's row holds this file, the mark's left edge and type 2, as written for
            // these black-box marks.
            QCOMPARE(count(QStringLiteral("ID = ? AND DOC_FILEID = ? AND LEFTX = ? AND ZANNOTATION_TYPE_ID = 2"),
                           {tag, m_file, marks.at(i).Rect.left()}),
                     1ll);
            tagsAfter.insert(tag);
        }
        // With "own" given twice, the second mark gets a new row, so the tags stay distinct.
        QCOMPARE(tagsAfter.size(), marks.size());
        QCOMPARE(count(QStringLiteral("DOC_FILEID = ?"), {m_file}), qlonglong(marks.size()));
        // The other file's row still has LEFTX 1, so Save touched no row outside m_file.
        QCOMPARE(count(QStringLiteral("ID = ? AND DOC_FILEID = ? AND LEFTX = 1"), {other, m_otherFile}), 1ll);
    }

    void marksNeedTheirFileRow_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("insert"); // the add command's single row, else a save of all marks
        // Each bad file key is tried through both Insert and Save.
        for (bool insert : {false, true}) {
            const char* how = insert ? "insert" : "save";
            QTest::addRow("empty, %s", how) << QString() << insert;
            QTest::addRow("not a key, %s", how) << QStringLiteral("abc") << insert;
            QTest::addRow("no such row, %s", how) << QStringLiteral("gone") << insert;
            QTest::addRow("a folder, %s", how) << QStringLiteral("folder") << insert;
        }
    }
    void marksNeedTheirFileRow()
    {
        QFETCH(QString, file);
        QFETCH(bool, insert);
        // gone is an unused key and folder is a folder row. The other two pass the text itself,
        // empty or non-numeric, as the key.
        const QVariant key = file == "gone" ? QVariant(KelNextKey(connection()))
            : file == "folder"              ? QVariant(addFileRow(1))
                                            : QVariant(file);
        TAnnotationMarks marks {KelNewNoteMark({}), KelNewBlackBoxMark({})};
        try {
            TAnnotationStore store(connection());
            // Either path must throw before writing anything.
            insert ? store.Insert(key, marks[0]) : store.Save(key, marks);
            QFAIL("marks were saved without their file's row");
        } catch (const EKelError& error) {
            QCOMPARE(error.message(), QStringLiteral("لا يمكن حفظ التعليقات قبل حفظ الصورة في الأرشيف"));
        }
        // The marks table is empty and the note still holds NoRow, so nothing was written, not
        // even partly.
        QCOMPARE(count(QStringLiteral("1 = 1")), 0ll);
        QCOMPARE(marks.at(0).Tag, TAnnotationMark::NoRow);
    }
};

KEL_TEST_GUILESS_MAIN(TstAnnotationStore)
#include "tst_db_annotations.moc"
