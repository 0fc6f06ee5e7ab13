// A folder taken in with its tree: sub-folders become folder rows with their names and nesting, files
// rows under them; hidden entries and links out of the folder are left out and listed; a stop keeps
// what was stored whole; a damaged picture is named and the rest goes in.
#include "KelTestMainU.h"
#include "KelTestFixturesU.h"

#include "archive/FolderImportU.h"

#include <QDir>
#include <QTemporaryDir>

namespace {
// Every row of the document: its name, whether a folder, and its parent's name ("" at the top).
struct TStoredRow {
    // The row's name is not a field: storedRows keys the map by it, so two rows sharing a name
    // would collapse into one entry, and every tree here uses distinct names.
    bool folder = false;
    QString parent;
    QByteArray content;
    // The defaulted comparison checks the folder flag, parent name and content together, so
    // QCOMPARE on whole maps catches a change to any of them.
    bool operator==(const TStoredRow&) const = default;
};
} // namespace

// Each test gets an empty temporary disk and a database holding project 90400 and document 90500;
// the tree is imported into that document at top level.
class TestFolderImport : public QObject, public TKelConnectionFixture {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_disk; // a fresh one for every test

    // Parent directories are made first, so a nested path such as "root/first/second/c.txt" needs
    // no separate folder call; the returned absolute path can serve as a link target.
    QString write(const QString& relative, const QByteArray& bytes)
    {
        const QString path = m_disk->filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    // Only folders that no write would create need this, such as one that must stay empty.
    QString folder(const QString& relative)
    {
        QDir().mkpath(m_disk->filePath(relative));
        return m_disk->filePath(relative);
    }

    QMap<QString, TStoredRow> storedRows()
    {
        // The LEFT JOIN leaves the parent name null for the top row, and toString turns that null
        // into an empty QString, which is what the expected rows use for the root.
        QSqlQuery rows = m_connection->exec(
            QStringLiteral("SELECT F.NAME, F.ISFOLDER, P.NAME, F.BIN_ON_DB FROM {archive}.VYPROJ_DOCS_FOLDERS F "
                           "LEFT JOIN {archive}.VYPROJ_DOCS_FOLDERS P ON P.ID = F.PRNT WHERE F.DOCID = 90500"));
        QMap<QString, TStoredRow> stored;
        while (rows.next())
            stored.insert(rows.value(0).toString(),
                          {rows.value(1).toInt() == 1, rows.value(2).toString(), rows.value(3).toByteArray()});
        return stored;
    }

    // Target project 90400, document 90500 and a null folder put the chosen root at the top of the
    // document; with no progress function given, the empty default is passed on.
    TFolderImportResult import(const QString& root, const std::function<bool(const TKelImportProgress&)>& progress = {})
    {
        return KelImportFolder(*m_connection, root, {90400, 90500, QVariant()}, progress);
    }

private Q_SLOTS:
    void init()
    {
        // Replacing the pointer deletes the previous test's directory, so nothing written by one
        // test shows up in the next one's tree.
        m_disk = std::make_unique<QTemporaryDir>();
        // The project and document rows are inserted only when the database opened.
        if (!OpenDatabase(QStringLiteral("folderimport")))
            return;
        m_connection->exec(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (90400, 0, 'p')"));
        m_connection->exec(
            QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME) VALUES (90500, 90400, 'd')"));
    }

    void cleanup() { CloseDatabase(); }

    // Seven keys are four folder rows (root, first, second, empty) and three file rows; the empty
    // folder still gets a row of its own.
    void threeLevelsKeepTheirNesting()
    {
        write(QStringLiteral("root/a.txt"), "a");
        write(QStringLiteral("root/first/b.txt"), "bb");
        write(QStringLiteral("root/first/second/c.txt"), "ccc");
        folder(QStringLiteral("root/first/second/empty"));
        const TFolderImportResult result = import(m_disk->filePath(QStringLiteral("root")));
        QCOMPARE(result.Skipped, QStringList());
        QCOMPARE(result.Keys.size(), 7);
        const QMap<QString, TStoredRow> expected {
            {QStringLiteral("root"), {true, QString(), {}}},
            {QStringLiteral("a.txt"), {false, QStringLiteral("root"), "a"}},
            {QStringLiteral("first"), {true, QStringLiteral("root"), {}}},
            {QStringLiteral("b.txt"), {false, QStringLiteral("first"), "bb"}},
            {QStringLiteral("second"), {true, QStringLiteral("first"), {}}},
            {QStringLiteral("c.txt"), {false, QStringLiteral("second"), "ccc"}},
            {QStringLiteral("empty"), {true, QStringLiteral("second"), {}}},
        };
        QCOMPARE(storedRows(), expected);
        QSqlQuery count =
            m_connection->exec(QStringLiteral("SELECT FILE_CO FROM {archive}.VYPROJ_DOCS WHERE ID = 90500"));
        count.next();
        // FILE_CO counts only a.txt, b.txt and c.txt, which shows the counter skips folder rows.
        QCOMPARE(count.value(0).toInt(), 3); // folders are not files
    }

    void hiddenEntriesAndLinksOutAreListed()
    {
        write(QStringLiteral("root/kept.txt"), "k");
        write(QStringLiteral("root/.hidden.txt"), "h");
        write(QStringLiteral("root/.cache/inside.txt"), "i");
        const QString outside = write(QStringLiteral("outside.txt"), "o");
        // out-link.txt points outside root and is skipped, while in-link.txt points at kept.txt
        // inside root and is stored with that file's content.
        QFile::link(outside, m_disk->filePath(QStringLiteral("root/out-link.txt")));
        QFile::link(m_disk->filePath(QStringLiteral("root/kept.txt")),
                    m_disk->filePath(QStringLiteral("root/in-link.txt")));
        folder(QStringLiteral("root/sub"));
        // loop points back at root from inside root/sub, which would otherwise make the walk
        // endless.
        QFile::link(m_disk->filePath(QStringLiteral("root")), m_disk->filePath(QStringLiteral("root/sub/loop")));

        const TFolderImportResult result = import(m_disk->filePath(QStringLiteral("root")));
        // Each Skipped line is cut at its first ": " and reduced to a file name, so this relies on
        // every line starting with the entry's path.
        const QStringList skippedNames = [&] {
            QStringList names;
            for (const QString& line : result.Skipped)
                names << QFileInfo(line.section(QStringLiteral(": "), 0, 0)).fileName();
            return names;
        }();
        // The expected order puts root's two files before its folder .cache, and the entry inside
        // sub comes last.
        QCOMPARE(skippedNames,
                 (QStringList {QStringLiteral(".hidden.txt"), QStringLiteral("out-link.txt"), QStringLiteral(".cache"),
                               QStringLiteral("loop")}));
        // QMap keeps keys sorted; sub is stored although its only entry was skipped, while neither
        // .cache nor inside.txt gets a row.
        QCOMPARE(storedRows().keys(),
                 (QStringList {QStringLiteral("in-link.txt"), QStringLiteral("kept.txt"), QStringLiteral("root"),
                               QStringLiteral("sub")}));
        QCOMPARE(storedRows().value(QStringLiteral("in-link.txt")).content, QByteArray("k"));
    }

    void aStopKeepsWholeFoldersOnly()
    {
        // Nine files of 100 bytes each, three in each of f1, f2 and f3.
        for (const QString& sub : {QStringLiteral("f1"), QStringLiteral("f2"), QStringLiteral("f3")})
            for (int i = 1; i <= 3; ++i)
                write(QStringLiteral("root/%1/%1-%2.txt").arg(sub).arg(i), QByteArray(100, 'x'));
        QList<TKelImportProgress> steps;
        const TFolderImportResult result =
            import(m_disk->filePath(QStringLiteral("root")), [&](const TKelImportProgress& done) {
                steps << done;
                // The callback returns false when Files reaches 4, which stops the import after
                // the fourth stored file.
                return done.Files < 4; // cancelled once the fourth file is stored
            });
        // Four steps show the callback runs once per stored file, and the totals are counted
        // before any file goes in: 9 files, 900 bytes; 400 bytes are 4 × 100.
        QCOMPARE(steps.size(), 4);
        QCOMPARE(steps.last().TotalFiles, 9);
        QCOMPARE(steps.last().Bytes, 400);
        QCOMPARE(steps.last().TotalBytes, 900);
        // Stored: the folders up to the stop with their files; nothing of f3, no file without its folder.
        const QMap<QString, TStoredRow> stored = storedRows();
        // The fourth file, f2-1.txt, is kept together with the f2 row that holds it, and f3 gets
        // no row at all.
        QCOMPARE(stored.keys(),
                 (QStringList {QStringLiteral("f1"), QStringLiteral("f1-1.txt"), QStringLiteral("f1-2.txt"),
                               QStringLiteral("f1-3.txt"), QStringLiteral("f2"), QStringLiteral("f2-1.txt"),
                               QStringLiteral("root")}));
        // Keys must list exactly the rows left in the table, neither more nor fewer.
        QCOMPARE(result.Keys.size(), stored.size());
    }

    void aDamagedPictureIsNamedAndTheRestGoesIn()
    {
        // A short header followed by text that holds no page, so decoding the picture fails.
        write(QStringLiteral("root/bad.tif"), QByteArray("II*") + '\0' + QByteArray("garbage that is no page"));
        write(QStringLiteral("root/good.txt"), "g");
        // The import must throw, and the error must name the broken file.
        try {
            import(m_disk->filePath(QStringLiteral("root")));
            QFAIL("the damaged picture was not reported");
        } catch (const EKelImportError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("bad.tif")), qPrintable(error.message()));
        }
        // The rows below show that good.txt and root were stored before the error was raised.
        QCOMPARE(storedRows().keys(), (QStringList {QStringLiteral("good.txt"), QStringLiteral("root")}));
    }

    // The rows are chosen so that files and bytes give one remaining time: 5 of 10 files or 10 of
    // 20 MB in 3 s leaves 3 s, and 1 of 10 files or 2 of 20 MB in 10 s leaves 90 s, shown as 1 and
    // 30. With nothing elapsed there is no time line.
    void progressText_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<QString>("text");
        // The megabyte here is 1024 × 1024, matching the total of 20 × 1024 × 1024 given in
        // progressText, so 10 * mb shows as 10.0.
        const qint64 mb = 1024 * 1024;
        QTest::newRow("nothing yet") << 0 << qint64(0) << qint64(0)
                                     << QStringLiteral("الملفات: 0 من 10\nالحجم: 0.0 من 20.0 ميغابايت");
        QTest::newRow("half way") << 5 << 10 * mb << qint64(3000)
                                  << QStringLiteral(
                                         "الملفات: 5 من 10\nالحجم: 10.0 من 20.0 ميغابايت\nالوقت المتبقي: نحو 3 ثانية");
        QTest::newRow("minutes left")
            << 1 << 2 * mb << qint64(10000)
            << QStringLiteral("الملفات: 1 من 10\nالحجم: 2.0 من 20.0 ميغابايت\nالوقت المتبقي: نحو 1 دقيقة و30 ثانية");
    }
    void progressText()
    {
        QFETCH(int, files);
        QFETCH(qint64, bytes);
        QFETCH(qint64, elapsedMs);
        QFETCH(QString, text);
        // The struct is built as {files done, 10 files in all, bytes done, 20 MB in all}, and
        // elapsedMs goes in as a separate argument.
        QCOMPARE(KelFolderImportProgressText({files, 10, bytes, 20 * 1024 * 1024}, elapsedMs), text);
    }
};

KEL_TEST_MAIN(TestFolderImport)
#include "tst_db_folder_import.moc"
