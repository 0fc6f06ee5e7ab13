// The file search: each criterion alone and together, typed quotes and LIKE
// wildcards matching themselves, fifty rows at a time in a defined order with
// the count and "المزيد", the flags as words, and opening the selected row.
#include "KelSearchTestsU.h"
#include "KelTestMainU.h"
#include "KelTestPicturesU.h"

#include "archive/editor/EditImageFormU.h"
#include "archive/FileExtractU.h"
#include "archive/search/SearchFolders.h"
#include "core/KelSetU.h"
#include "framework/grid/DoxDBGrid.h"
#include "framework/lookup/KelLookUpU.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

namespace {
// Every row the file search finds for `criteria`, `pageRows` at a time, each
// page read after the last row of the one before.  `countCap` stands in for
// the count's cap: 0 makes the search walk the files in order as it does past
// the cap, a large one makes it sort all matches.
QStringList fileSearchPageByPage(TKelConnection& db, const TFileSearch& criteria, int pageRows, int countCap)
{
    // Ids are gathered in the order the pages return them, so a repeat or a gap at a page boundary
    // shows in the comparison.
    QStringList ids;
    // A default key starts the first page at the top of the order.
    TFileSearchKey after;
    for (;;) {
        TSearchStatement page = KelFileSearchStatement(db, criteria, pageRows, after);
        // The row cap is overridden after the statement is built, so one criteria set can be read
        // both by walking and by sorting.
        page.params.insert(QStringLiteral("rowcap"), countCap);
        QSqlQuery query = db.run(QStringLiteral("search.files"), page.params);
        int read = 0;
        while (query.next()) {
            ++read;
            ids << query.value(QStringLiteral("ID")).toString();
            // The key keeps the last row's parent path, document and file name order values and
            // its ID; the ID separates files that tie on every name.
            after = {query.value(QStringLiteral("MPARENTS")).toString(),
                     query.value(QStringLiteral("ORDER_DOC_NAME")).toString(),
                     query.value(QStringLiteral("ORDER_NAME")).toString(),
                     query.value(QStringLiteral("ID")).toLongLong()};
        }
        // A short page ends the walk; when the total is a multiple of pageRows one more, empty
        // page is read, for example 14 files at 2 a page take eight reads.
        if (read < pageRows)
            return ids;
    }
}

// The search's two ways to a page: walking the files in order, sorting every match.
const QList<int> fileSearchCountCaps {0, KelFileSearchCountCap};
} // namespace

// init fills the archive through OpenScreen before every test and cleanup closes the screen after
// it.
class TestSearchFiles : public QObject, public TKelSearchScreenFixture<TFSearchFolders> {
    Q_OBJECT

    void addFile(int id, int project, int document, int isFolder, const QString& name, const QString& path,
                 const QVariant& onDatabase, const QString& mime = QStringLiteral("application/pdf"))
    {
        // onDatabase goes to FILE_OR_LOB: 1 for a file stored in the database, 0 for one on disk,
        // a null QVariant for unknown.
        run(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS (ID, PROJID, DOCID, ISFOLDER, NAME, PATH, "
                           "FILE_OR_LOB, FILE_MIME) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {id, project, document, isFolder, name, path, onDatabase, mime});
    }

    void fillArchive()
    {
        run(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (1, NULL, 'عقود')"));
        run(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (2, NULL, 'مراسلات')"));
        // Doubled quotes in the SQL literal store the notes of document 11 as قال 'نعم', and its
        // name carries a percent sign.
        run(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME, NOTES) VALUES "
                           "(10, 1, 'عقد إيجار', 'مستعجل'), (11, 1, 'عقد 50% بيع', 'قال ''نعم'''), "
                           "(20, 2, 'كتاب وارد', 'عادي')"));
        // File 100 is the only folder, with ISFOLDER 1, so the kind filter has one row on each
        // side.
        addFile(100, 1, 10, 1, QStringLiteral("مرفقات"), QStringLiteral("/أرشيف/مرفقات"), 1);
        // The underscore in 101's name is matched against 102's "صفحة11.pdf" by the "underscore in
        // name" row.
        addFile(101, 1, 10, 0, QStringLiteral("صفحة_1.pdf"), QStringLiteral("/أرشيف/مرفقات/صفحة_1.pdf"), 1);
        addFile(102, 1, 11, 0, QStringLiteral("صفحة11.pdf"), QStringLiteral("/أرشيف/صفحة11.pdf"), 0);
        // A null FILE_OR_LOB leaves 103 out of both the on-disk and the in-database filters.
        addFile(103, 1, 11, 0, QStringLiteral("نسخة 'أولى' 100%.txt"), QStringLiteral("/نسخ/100%"), QVariant());
        addFile(200, 2, 20, 0, QStringLiteral("كتاب.pdf"), QStringLiteral("/وارد/كتاب.pdf"), 1);
    }

    QStringList foundIds() const
    {
        TKelSet& found = *m_screen->VyQ;
        QStringList ids;
        for (int row = 0; row < found.RecordCount(); ++row)
            ids << found.RowValue(row, found.FieldIndex(QStringLiteral("ID"))).toString();
        return ids;
    }

    // The project is typed into the lookup and searched, as a user would pick it.
    void chooseProject(const QString& project)
    {
        m_screen->DMZProj->setText(project);
        m_screen->DMZProj->Search();
    }

    // Beside the archive of fillArchive: a child project of "عقود" with a tie in
    // names, two projects of one path, a file of no document and two of no
    // project (none at all, and one that names no project row).
    void fillOrderCases()
    {
        // Project 7 is a child of عقود, and 5 and 6 share the name ملفات, so they have one path.
        run(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (7, 1, 'أ'), (5, NULL, 'ملفات'), "
                           "(6, NULL, 'ملفات')"));
        run(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME) VALUES (70, 7, 'د'), "
                           "(51, 5, 'وثيقة 2'), (52, 5, 'وثيقة 1'), (61, 6, 'وثيقة 1')"));
        // 701 and 702 share a name, so only their keys order them: 701 first, although 702 is
        // inserted first.
        addFile(702, 7, 70, 0, QStringLiteral("نسخة.pdf"), QString(), 1);
        addFile(701, 7, 70, 0, QStringLiteral("نسخة.pdf"), QString(), 1);
        addFile(703, 7, 70, 0, QStringLiteral("ب.pdf"), QString(), 1);
        // Documents 52 and 61 share the name 'وثيقة 1' in projects of one path, and their files
        // merge by name, giving 610 then 520, with 510 of 'وثيقة 2' last.
        addFile(510, 5, 51, 0, QStringLiteral("ص.pdf"), QString(), 1);
        addFile(520, 5, 52, 0, QStringLiteral("ع.pdf"), QString(), 1);
        addFile(610, 6, 61, 0, QStringLiteral("ص.pdf"), QString(), 1);
        // 210 has a project but no document and comes before 200 in project 2; 900 has no project
        // and 901 names project 99, which has no row.
        run(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS (ID, PROJID, DOCID, ISFOLDER, NAME) VALUES "
                           "(210, 2, NULL, 0, 'ملحق.pdf'), (900, NULL, NULL, 0, 'يتيم.pdf'), "
                           "(901, 99, NULL, 0, 'ضائع.pdf')"));
    }

    // Goes to the result row of file `id`.
    void select(int id) { QVERIFY(m_screen->VyQ->Locate(QStringLiteral("ID"), id)); }

private Q_SLOTS:
    void init() { OpenScreen([this] { fillArchive(); }); }

    void cleanup() { CloseScreen(); }

    // kind and stored are combo indexes: 0 means any; for kind 1 is files and 2 is folders; for
    // stored 1 is on disk and 2 is in the database.
    void criteriaAloneAndTogether_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QStringList>("ids");
        const auto ids = [](const char* list) {
            return QString::fromLatin1(list).split(QLatin1Char(' '));
        };
        // Rows come in project path, document, name order.
        QTest::newRow("nothing") << ""
                                 << ""
                                 << ""
                                 << ""
                                 << "" << 0 << 0 << ids("102 103 101 100 200");
        QTest::newRow("project") << "مراسلات"
                                 << ""
                                 << ""
                                 << ""
                                 << "" << 0 << 0 << ids("200");
        QTest::newRow("document name") << ""
                                       << "إيجار"
                                       << ""
                                       << ""
                                       << "" << 0 << 0 << ids("101 100");
        QTest::newRow("document notes") << ""
                                        << ""
                                        << "مستعجل"
                                        << ""
                                        << "" << 0 << 0 << ids("101 100");
        QTest::newRow("file name") << ""
                                   << ""
                                   << ""
                                   << "كتاب"
                                   << "" << 0 << 0 << ids("200");
        QTest::newRow("file path") << ""
                                   << ""
                                   << ""
                                   << ""
                                   << "مرفقات" << 0 << 0 << ids("101 100");
        // Files only drops folder 100 and keeps 103.
        QTest::newRow("files only") << ""
                                    << ""
                                    << ""
                                    << ""
                                    << "" << 1 << 0 << ids("102 103 101 200");
        QTest::newRow("folders only") << ""
                                      << ""
                                      << ""
                                      << ""
                                      << "" << 2 << 0 << ids("100");
        // Only 102 has FILE_OR_LOB 0; 103's null is neither on disk nor in the database.
        QTest::newRow("on disk") << ""
                                 << ""
                                 << ""
                                 << ""
                                 << "" << 0 << 1 << ids("102");
        QTest::newRow("in the database") << ""
                                         << ""
                                         << ""
                                         << ""
                                         << "" << 0 << 2 << ids("101 100 200");
        // Project, kind and storage together leave 101: 102 is on disk and 100 is a folder.
        QTest::newRow("project, files, in the database") << "عقود"
                                                         << ""
                                                         << ""
                                                         << ""
                                                         << "" << 1 << 2 << ids("101");
        QTest::newRow("document and path") << ""
                                           << "عقد"
                                           << ""
                                           << ""
                                           << "صفحة" << 0 << 0 << ids("102 101");
        // Only document 11's name has a percent sign, so both of its files come back.
        QTest::newRow("percent in document") << ""
                                             << "%"
                                             << ""
                                             << ""
                                             << "" << 0 << 0 << ids("102 103");
        QTest::newRow("quote in notes") << ""
                                        << ""
                                        << "'نعم'"
                                        << ""
                                        << "" << 0 << 0 << ids("102 103");
        // 102's "صفحة11.pdf" would also match if the underscore were a LIKE wildcard.
        QTest::newRow("underscore in name") << ""
                                            << ""
                                            << ""
                                            << "ة_1"
                                            << "" << 0 << 0 << ids("101");
        QTest::newRow("quote in name") << ""
                                       << ""
                                       << ""
                                       << "'أولى'"
                                       << "" << 0 << 0 << ids("103");
        QTest::newRow("percent in path") << ""
                                         << ""
                                         << ""
                                         << ""
                                         << "100%" << 0 << 0 << ids("103");
        // No path has an underscore after a slash; as a wildcard "/_" would match every path.
        QTest::newRow("underscore in path") << ""
                                            << ""
                                            << ""
                                            << ""
                                            << "/_" << 0 << 0 << QStringList();
    }

    // Boxes left empty are set to empty text and the combos to their index, so each row states
    // every criterion.
    void criteriaAloneAndTogether()
    {
        QFETCH(QString, project);
        QFETCH(QString, document);
        QFETCH(QString, notes);
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(int, kind);
        QFETCH(int, stored);
        QFETCH(QStringList, ids);
        // The lookup is used only when a project is named; otherwise no project is chosen and
        // every project is searched.
        if (!project.isEmpty())
            chooseProject(project);
        m_screen->ename->setText(document);
        m_screen->enote->setText(notes);
        m_screen->eFileName->setText(name);
        m_screen->eFilePath->setText(path);
        m_screen->combo_isfolder->setCurrentIndex(kind);
        m_screen->combo_onDB->setCurrentIndex(stored);
        m_screen->BitBtn1->click();
        QCOMPARE(foundIds(), ids);
        // Every fillArchive result fits on one page, so the count label stays empty and there is
        // nothing more to read.
        QCOMPARE(m_screen->RowCount->text(), QString());
        QVERIFY(!m_screen->MoreButton->isEnabled());
    }

    // The names are zero-padded to three digits, so name order matches ID order: "مسح 000" is 1000
    // and "مسح 119" is 1119.
    void fiftyAtATimeWithTheCount()
    {
        for (int n = 0; n < 120; ++n)
            addFile(1000 + n, 2, 20, 0, QStringLiteral("مسح %1").arg(n, 3, 10, QLatin1Char('0')), QString(), 1);
        m_screen->eFileName->setText(QStringLiteral("مسح"));
        m_screen->BitBtn1->click();
        QCOMPARE(m_screen->VyQ->RecordCount(), 50);
        QCOMPARE(m_screen->RowCount->text(), QStringLiteral("50 من أصل 120"));
        QCOMPARE(foundIds().constFirst(), QStringLiteral("1000"));
        QCOMPARE(foundIds().constLast(), QStringLiteral("1049"));
        select(1020);
        // Changing the box before "المزيد" checks that the next page continues the search already
        // run, not the text now typed.
        m_screen->eFileName->setText(QStringLiteral("كتاب")); // not searched for yet
        m_screen->MoreButton->click();
        QCOMPARE(m_screen->VyQ->RecordCount(), 100);
        QCOMPARE(m_screen->RowCount->text(), QStringLiteral("100 من أصل 120"));
        // After more rows are added the current row stays on the one selected before.
        QCOMPARE(m_screen->VyQ->Value(QStringLiteral("ID")).toInt(), 1020);
        // The third page brings the last 20, after which the count label clears and the button is
        // disabled.
        m_screen->MoreButton->click();
        QCOMPARE(foundIds().size(), 120);
        QCOMPARE(foundIds().constLast(), QStringLiteral("1119"));
        QCOMPARE(m_screen->RowCount->text(), QString());
        QVERIFY(!m_screen->MoreButton->isEnabled());
    }

    // Two projects of one path share their place: the later project's document
    // comes first by name, and the page ends inside the earlier project's.
    void pagesRunAcrossProjectsOfOnePath()
    {
        // Projects 5 and 6 share the name ملفات, so their documents are ordered together by
        // document name.
        run(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (5, NULL, 'ملفات'), "
                           "(6, NULL, 'ملفات')"));
        run(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME) VALUES (51, 5, 'وثيقة 2'), "
                           "(61, 6, 'وثيقة 1')"));
        QStringList expected;
        const auto addPages = [&](int project, int document, int firstId, int pages) {
            for (int n = 0; n < pages; ++n) {
                // Two-digit padding keeps each project's files in ID order by name.
                addFile(firstId + n, project, document, 0, QStringLiteral("ورقة %1").arg(n, 2, 10, QLatin1Char('0')),
                        QString(), 1);
                expected << QString::number(firstId + n);
            }
        };
        addPages(2, 20, 2000, 5); // مراسلات comes before ملفات
        addPages(6, 61, 6100, 5);
        // The first page holds 5 of project 2, 5 of 6 under 'وثيقة 1', and 40 of project 5's
        // 'وثيقة 2', so it ends inside project 5 although 5's id is lower than 6's.
        addPages(5, 51, 5100, 50);
        m_screen->eFileName->setText(QStringLiteral("ورقة"));
        m_screen->BitBtn1->click();
        QCOMPARE(foundIds(), expected.mid(0, 50));
        QCOMPARE(m_screen->RowCount->text(), QStringLiteral("50 من أصل 60"));
        m_screen->MoreButton->click();
        QCOMPARE(foundIds(), expected);
        QVERIFY(!m_screen->MoreButton->isEnabled());
    }

    // A file with neither project nor document is still found by its name.
    void aFileOutsideEveryProjectIsFound()
    {
        run(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS (ID, PROJID, DOCID, ISFOLDER, NAME) "
                           "VALUES (400, NULL, NULL, 0, ?)"),
            {QStringLiteral("يتيم.pdf")});
        m_screen->eFileName->setText(QStringLiteral("يتيم"));
        m_screen->BitBtn1->click();
        QCOMPARE(foundIds(), QStringList {QStringLiteral("400")});
    }

    // Files of no project come first, then the projects by path (a child
    // after its parent, projects of one path together by document), each by
    // document and name, ties by key; every page continues where the last
    // one ended, across projects and inside ties, walked or sorted alike.
    void pagesContinueAfterTheLastRow_data()
    {
        // Each page size is read under both caps; one row a page puts a page boundary between
        // every pair of files.
        QTest::addColumn<int>("pageRows");
        QTest::addColumn<int>("countCap");
        for (const int cap : fileSearchCountCaps)
            for (const int rows : {1, 2, 3, 50})
                QTest::addRow("%d a page, cap %d", rows, cap) << rows << cap;
    }

    // Empty criteria match all 14 files: 901 and 900 of no project, عقود's 102 103 101 100, its
    // child's 703 701 702, مراسلات's 210 then 200, and ملفات's 610 520 510.
    void pagesContinueAfterTheLastRow()
    {
        QFETCH(int, pageRows);
        QFETCH(int, countCap);
        fillOrderCases();
        QCOMPARE(
            fileSearchPageByPage(db(), {}, pageRows, countCap),
            QString::fromLatin1("901 900 102 103 101 100 703 701 702 210 200 610 520 510").split(QLatin1Char(' ')));
    }

    // The order follows renames and moves at once; a project's path is read
    // when the search runs.
    void theOrderFollowsItsNames_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("ids");
        // Each row fails when the order keeps a stale name.
        QTest::newRow("document renamed") << "UPDATE {archive}.VYPROJ_DOCS SET NAME = 'ي' WHERE ID = 11"
                                          << "901 900 101 100 102 103 703 701 702 210 200 610 520 510";
        // Files 101 and 100 still name document 10, which no longer exists, so they sort like
        // files of no document and come first in project 1, the same order as the deletion below.
        QTest::newRow("document key changed") << "UPDATE {archive}.VYPROJ_DOCS SET ID = 12 WHERE ID = 10"
                                              << "901 900 101 100 102 103 703 701 702 210 200 610 520 510";
        QTest::newRow("document deleted") << "DELETE FROM {archive}.VYPROJ_DOCS WHERE ID = 10"
                                          << "901 900 101 100 102 103 703 701 702 210 200 610 520 510";
        QTest::newRow("file renamed") << "UPDATE {archive}.VYPROJ_DOCS_FOLDERS SET NAME = 'أ.pdf' WHERE ID = 702"
                                      << "901 900 102 103 101 100 702 703 701 210 200 610 520 510";
        // 200 joins document 61 'وثيقة 1', whose files merge by name with 52's, so it falls
        // between 520 and 510.
        QTest::newRow("file moved") << "UPDATE {archive}.VYPROJ_DOCS_FOLDERS SET PROJID = 6, DOCID = 61 WHERE ID = 200"
                                    << "901 900 102 103 101 100 703 701 702 210 610 520 200 510";
        // Renamed to 'ي', project 1 moves after ملفات and takes its child 7 with it.
        QTest::newRow("project renamed") << "UPDATE {archive}.VYPROJECTS SET NAME = 'ي' WHERE ID = 1"
                                         << "901 900 210 200 610 520 510 102 103 101 100 703 701 702";
        // Once project 99 exists under the name 'ب', 901 has a project and moves behind 900, still
        // ahead of عقود.
        QTest::newRow("project of a file made")
            << "INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (99, NULL, 'ب')"
            << "900 901 102 103 101 100 703 701 702 210 200 610 520 510";
        // With project 2 gone, 210 and 200 join the files of no project; 901, 210 and 900 have no
        // document and come first by name, then 200, whose document 20 still exists.
        QTest::newRow("project deleted") << "DELETE FROM {archive}.VYPROJECTS WHERE ID = 2"
                                         << "901 210 900 200 102 103 101 100 703 701 702 610 520 510";
        // Moved under مراسلات, project 7's files follow their new parent's 210 and 200.
        QTest::newRow("project moved") << "UPDATE {archive}.VYPROJECTS SET PRNT = 2 WHERE ID = 7"
                                       << "901 900 102 103 101 100 210 200 703 701 702 610 520 510";
    }

    // The change runs before the walk, so each expected order shows that the search reads the
    // names as they stand when it runs.
    void theOrderFollowsItsNames()
    {
        QFETCH(QString, change);
        QFETCH(QString, ids);
        fillOrderCases();
        run(change);
        for (const int cap : fileSearchCountCaps)
            QCOMPARE(fileSearchPageByPage(db(), {}, 4, cap), ids.split(QLatin1Char(' ')));
    }

    // Past the cap the count is not finished: the page says more match, and
    // "المزيد" still reads on.
    void theCountStopsAtItsCap()
    {
        // Sixty matches beyond the cap make sure the count stops before it reaches every row.
        const int matches = KelFileSearchCountCap + 60;
        // The recursive query inserts one file per N, with IDs 100001 upward, all named 'مسح' in
        // document 20, so only their keys order them.
        run(QStringLiteral("WITH RECURSIVE C (N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM C WHERE N < %1) "
                           "INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS (ID, PROJID, DOCID, ISFOLDER, NAME, FILE_OR_LOB) "
                           "SELECT 100000 + N, 2, 20, 0, 'مسح', 1 FROM C")
                .arg(matches));
        m_screen->eFileName->setText(QStringLiteral("مسح"));
        m_screen->BitBtn1->click();
        QCOMPARE(m_screen->RowCount->text(), QStringLiteral("50 من أصل أكثر من 10000"));
        // All names tie, so the first page ends at the 50th key, 100050.
        QCOMPARE(foundIds().constLast(), QStringLiteral("100050"));
        m_screen->MoreButton->click();
        QCOMPARE(m_screen->RowCount->text(), QStringLiteral("100 من أصل أكثر من 10000"));
        // The second page starts right after 100050 with no repeat, although the count was never
        // finished.
        QCOMPARE(foundIds().mid(49, 2), (QStringList {QStringLiteral("100050"), QStringLiteral("100051")}));
        QVERIFY(m_screen->MoreButton->isEnabled());
    }

    // The names a search finds follow every change of the file rows.
    void namesFollowTheirFiles_data()
    {
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("ids");
        // The rename, delete and reinsert act on row 200 directly, and each row checks that a
        // search by name sees the change.
        const QString rename =
            QStringLiteral("UPDATE {archive}.VYPROJ_DOCS_FOLDERS SET NAME = 'خريطة.pdf' WHERE ID = 200");
        const QString remove = QStringLiteral("DELETE FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE ID = 200");
        // The new row reuses ID 200 with another name and no document.
        const QString reuse = QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS (ID, PROJID, NAME) "
                                             "VALUES (200, 2, 'خريطة.pdf')");
        QTest::newRow("renamed, by the new name") << QStringList {rename} << "خريطة" << QStringList {"200"};
        QTest::newRow("renamed, by the old name") << QStringList {rename} << "كتاب" << QStringList();
        QTest::newRow("deleted") << QStringList {remove} << "كتاب" << QStringList();
        QTest::newRow("deleted, its ID used again") << QStringList {remove, reuse} << "خريطة" << QStringList {"200"};
        // Changing the key leaves the name, so a search for the old name finds the row under its
        // new ID.
        QTest::newRow("new ID") << QStringList {QStringLiteral(
            "UPDATE {archive}.VYPROJ_DOCS_FOLDERS SET ID = 210 WHERE ID = 200")}
                                << "كتاب" << QStringList {"210"};
    }

    void namesFollowTheirFiles()
    {
        QFETCH(QStringList, changes);
        QFETCH(QString, typed);
        QFETCH(QStringList, ids);
        for (const QString& change : changes)
            run(change);
        m_screen->eFileName->setText(typed);
        m_screen->BitBtn1->click();
        QCOMPARE(foundIds(), ids);
    }

    // Only "1", "0" and an empty value have words; any other value shows as empty text.
    void flagsReadAsWords_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one") << "1"
                             << "نعم";
        QTest::newRow("zero") << "0"
                              << "لا";
        QTest::newRow("empty") << ""
                               << "غير معروف";
        QTest::newRow("other") << "2"
                               << "";
    }

    void flagsReadAsWords()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QCOMPARE(KelSearchFlagText(value), shown);
    }

    // With no criteria every fillArchive file is shown, including 103 with its null storage flag.
    void gridShowsTheFlagsAsWords()
    {
        m_screen->BitBtn1->click();
        const QAbstractItemModel* model = m_screen->VyGrid1->model();
        QCOMPARE(model->headerData(7, Qt::Horizontal).toString(), QStringLiteral("الملف أو المجلد|هل هو مجلد؟"));
        QCOMPARE(model->headerData(8, Qt::Horizontal).toString(),
                 QStringLiteral("الملف أو المجلد|مخزن في قاعدة البيانت؟"));
        // Rows are looked up by ID, because the grid's row order is the result set's.
        const int row103 = foundIds().indexOf(QStringLiteral("103"));
        const int row100 = foundIds().indexOf(QStringLiteral("100"));
        QCOMPARE(model->index(row103, 7).data().toString(), QStringLiteral("لا"));
        // 103's null FILE_OR_LOB reads as an empty value, which the grid shows as غير معروف.
        QCOMPARE(model->index(row103, 8).data().toString(), QStringLiteral("غير معروف"));
        QCOMPARE(model->index(row100, 7).data().toString(), QStringLiteral("نعم"));
    }

    // BitBtn2 opens the selected row; for a folder exactly one dialog, the refusal, is shown.
    void aFolderRowIsNotOpened()
    {
        m_screen->BitBtn1->click();
        select(100);
        m_screen->BitBtn2->click();
        QCOMPARE(m_dialogs->messageTexts(), QStringList {TFSearchFolders::FolderRefusal});
        QVERIFY(m_dialogs->shown.size() == 1);
    }

    void anArchiveImageOpensInTheEditor()
    {
        // The image is stored in the database: FILE_OR_LOB 1, with its bytes written into
        // BIN_ON_DB.
        addFile(300, 2, 20, 0, QStringLiteral("صورة.png"), QString(), 1, QStringLiteral("image/png"));
        run(QStringLiteral("UPDATE {archive}.VYPROJ_DOCS_FOLDERS SET BIN_ON_DB = ? WHERE ID = 300"), {KelPngBytes()});
        QVariant opened;
        // The answer keeps the editor's file ID and rejects the dialog so the test goes on.
        m_dialogs->answerDialog([&opened](QDialog& dialog) {
            if (auto* editor = qobject_cast<TEditImageForm*>(&dialog))
                opened = editor->FileId();
            return int(QDialog::Rejected);
        });
        m_screen->BitBtn1->click();
        select(300);
        m_screen->BitBtn2->click();
        QCOMPARE(opened.toInt(), 300);
    }

    // On disk, FILE_OR_LOB 0, the image is read from PATH, so the editor is titled with that path
    // and has no file ID.
    void aDiskImageOpensFromItsPath()
    {
        const QString path = m_dir.filePath(QStringLiteral("page.png"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(KelPngBytes());
        out.close();
        addFile(301, 2, 20, 0, QStringLiteral("page.png"), path, 0, QStringLiteral("image/png"));
        QString title;
        QVariant fileId = 0;
        m_dialogs->answerDialog([&](QDialog& dialog) {
            title = dialog.windowTitle();
            if (auto* editor = qobject_cast<TEditImageForm*>(&dialog))
                fileId = editor->FileId();
            return int(QDialog::Rejected);
        });
        m_screen->BitBtn1->click();
        select(301);
        m_screen->BitBtn2->click();
        QCOMPARE(title, path);
        QVERIFY(fileId.isNull());
    }

    void anotherStoredFileOpensWithTheDesktopsProgram()
    {
        QList<QUrl> opened;
        // The desktop opener is swapped for one that records the URL and reports success, and
        // std::exchange keeps the old one.
        const TDesktopOpener desktop = std::exchange(KelDesktopOpener(), [&opened](const QUrl& file) {
            opened << file;
            return true;
        });
        addFile(302, 2, 20, 0, QStringLiteral("تقرير.odt"), QString(), 1,
                QStringLiteral("application/vnd.oasis.opendocument.text"));
        run(QStringLiteral("UPDATE {archive}.VYPROJ_DOCS_FOLDERS SET BIN_ON_DB = ? WHERE ID = 302"), {QByteArray("report")});
        m_screen->BitBtn1->click();
        select(302);
        m_screen->BitBtn2->click();
        // The old opener is put back before the checks, because a failing QCOMPARE returns from
        // the test and would leave the recorder in place.
        KelDesktopOpener() = desktop;
        QCOMPARE(opened.size(), 1);
        // The URL points at a local copy that holds the bytes stored in BIN_ON_DB.
        QFile copy(opened.first().toLocalFile());
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("report"));
        QVERIFY(m_dialogs->shown.isEmpty()); // no notice that it is not a picture here
    }
};

// KEL_TEST_MAIN runs the test class; the moc include below supplies its slots.
KEL_TEST_MAIN(TestSearchFiles)
#include "tst_db_search_files.moc"
