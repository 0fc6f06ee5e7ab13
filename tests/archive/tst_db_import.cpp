// Files taken in from disk: one row per file named after it, with its
// content, filed under the chosen folder, nothing half-stored, stopping when
// asked, and memory that does not grow with the file.
#include "KelTestMainU.h"
#include "KelTestFixturesU.h"
#include "KelTestPicturesU.h"

#include "archive/FileIntakeU.h"
#include "archive/FolderImportU.h"
#include "db/KelErrorsU.h"
#include "imaging/ImagingErrorU.h"

#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
// Anonymous memory of this process in kilobytes, as the kernel counts it.
qint64 anonymousKilobytes()
{
    // Linux only: the RssAnon line of this file holds the process's anonymous resident memory.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    // readLine keeps each line's newline, so only the end of the file yields an empty line.
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').first().toLongLong();
    return -1;
}

// The largest anonymous memory seen while `work` runs, watched from a thread of its own.
template <typename Work> qint64 peakAnonymousKilobytes(Work&& work)
{
    std::atomic<bool> done{false};
    // The peak starts at the memory held before the work, so a run that never rises above it
    // reports that value.
    std::atomic<qint64> peak{anonymousKilobytes()};
    // The watcher samples about once a millisecond, so a spike shorter than one sample can go
    // unseen; only this thread writes peak until the join.
    std::thread watcher([&] {
        while (!done) {
            peak = std::max(peak.load(), anonymousKilobytes());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // The work runs on the calling thread, so the database connection is used from the thread that
    // owns it.
    work();
    done = true;
    watcher.join();
    // One last sample after the join catches memory still held when the work ends.
    return std::max(peak.load(), anonymousKilobytes());
}

char patternByte(qint64 offset)
{
    // Each offset gets a fixed byte, so any slice of a large file can be rebuilt and checked
    // without keeping the file in memory; for example, offset 3 gives 21. The shift by 20 changes
    // the pattern every MiB.
    return char((offset * 7) ^ (offset >> 20));
}
} // namespace

// Each test works in a database holding project 90400, document 90500 and folder row 90600 inside
// that document.
class TestImport : public QObject, public TKelConnectionFixture {
    Q_OBJECT

    QTemporaryDir m_files;

    QString makeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_files.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }

    // The tests read this row by column index: 0 NAME, 1 PATH, 2 FILE_MIME, 3 FILE_EXT, 4 PRNT, 5
    // BIN_ON_DB, 6 FILE_OR_LOB, 7 ISFOLDER, 8 DOCID.
    QSqlQuery row(qlonglong key)
    {
        QSqlQuery query = m_connection->exec(QStringLiteral(
            "SELECT NAME, PATH, FILE_MIME, FILE_EXT, PRNT, BIN_ON_DB, FILE_OR_LOB, ISFOLDER, DOCID FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE ID = ?"),
            {key});
        query.next();
        return query;
    }

    // The document's FILE_CO counter is kept by the import itself, so it shows how many file rows
    // the import believes it added.
    int fileCount()
    {
        QSqlQuery query = m_connection->exec(QStringLiteral("SELECT FILE_CO FROM {archive}.VYPROJ_DOCS WHERE ID = 90500"));
        query.next();
        return query.value(0).toInt();
    }

private Q_SLOTS:
    void init()
    {
        if (!OpenDatabase(QStringLiteral("import")))
            return;
        m_connection->exec(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (90400, 0, 'p')"));
        m_connection->exec(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME) VALUES (90500, 90400, 'd')"));
        m_connection->exec(QStringLiteral(
            "INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS (ID, PROJID, DOCID, ISFOLDER, NAME) VALUES (90600, 90400, 90500, 1, 'folder')"));
    }

    void cleanup()
    {
        CloseDatabase();
    }

    void mimeTypes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mime");
        // The type comes from the extension alone, letter case ignored; a missing or unknown
        // extension falls back to application/octet-stream.
        QTest::newRow("pdf") << "report.pdf" << "application/pdf";
        QTest::newRow("upper case png") << "SCAN.PNG" << "image/png";
        QTest::newRow("jpeg") << "photo.jpg" << "image/jpeg";
        QTest::newRow("tiff") << "page.tif" << "image/tiff";
        QTest::newRow("no extension") << "README" << "application/octet-stream";
        QTest::newRow("unknown extension") << "data.zzqx" << "application/octet-stream";
    }
    void mimeTypes()
    {
        QFETCH(QString, name);
        QFETCH(QString, mime);
        QCOMPARE(MimeTypeOfFile(name), mime);
    }

    void filesBecomeRowsWithTheirContent()
    {
        const QByteArray binary = KelPngBytes(400, 300);
        // The name has non-Latin letters, a space and quotes, so this checks that the name reaches
        // NAME unchanged.
        const QString picture = makeFile(QStringLiteral("صفحة 'أولى'.png"), binary);
        const QString text = makeFile(QStringLiteral("notes"), QByteArray("plain text\n"));
        const QList<qlonglong> underFolder = KelImportFiles(*m_connection, {picture}, {90400, 90500, 90600});
        const QList<qlonglong> topLevel = KelImportFiles(*m_connection, {text}, {90400, 90500, QVariant()});
        QCOMPARE(underFolder.size(), 1);
        QSqlQuery first = row(underFolder.first());
        QCOMPARE(first.value(0).toString(), QStringLiteral("صفحة 'أولى'.png")); // the file's own name
        // PATH holds a fixed text rather than the disk path, since the content is kept in the
        // database.
        QCOMPARE(first.value(1).toString(), QStringLiteral("ضمن قاعدة البيانات"));
        QCOMPARE(first.value(2).toString(), QStringLiteral("image/png"));
        // The extension is stored without its dot; a name with no dot, like "notes", gets an empty
        // extension, as checked below.
        QCOMPARE(first.value(3).toString(), QStringLiteral("png"));
        QCOMPARE(first.value(4).toLongLong(), 90600);
        QCOMPARE(first.value(5).toByteArray(), binary);
        QCOMPARE(first.value(6).toInt(), 1);
        QCOMPARE(first.value(7).toInt(), 0);
        QSqlQuery second = row(topLevel.first());
        QVERIFY(second.value(4).isNull());
        QCOMPARE(second.value(0).toString(), QStringLiteral("notes"));
        QCOMPARE(second.value(2).toString(), QStringLiteral("application/octet-stream"));
        QVERIFY(second.value(3).toString().isEmpty());
        QCOMPARE(fileCount(), 2); // files, not folders
    }

    void failedFilesLeaveNothingAndTheRestGoIn()
    {
        const QString before = makeFile(QStringLiteral("a.txt"), QByteArray("a"));
        const QString refused = makeFile(QStringLiteral("refused.bad"), QByteArray("r"));
        const QString after = makeFile(QStringLiteral("c.txt"), QByteArray("c"));
        // The database refuses the row of one file: its content must not stay behind either.
        KelRefuseRows(*m_connection, QStringLiteral("VYPROJ_DOCS_FOLDERS"), QStringLiteral("INSERT"),
                      QStringLiteral("NEW.FILE_EXT = 'bad'"), QStringLiteral("refused by the archive"));
        try {
            // Two files fail in different ways, one missing and one refused, with a good file on
            // each side; the error is thrown only after the whole list was tried.
            KelImportFiles(*m_connection, {before, m_files.filePath(QStringLiteral("missing.txt")), refused, after},
                           {90400, 90500, QVariant()});
            QFAIL("the failures were not reported");
        } catch (const EKelImportError& error) {
            QVERIFY(error.message().contains(QStringLiteral("missing.txt")));
            QVERIFY(error.message().contains(QStringLiteral("تعذرت قراءة الملف")));
            QVERIFY(error.message().contains(QStringLiteral("refused by the archive")));
            QVERIFY(error.message().contains(QStringLiteral("refused.bad"))); // the file is named
            // Stored lists the keys of a.txt and c.txt, the two files that went in.
            QVERIFY2(error.Stored.size() == 2, qPrintable(error.message()));
        }
        QCOMPARE(fileCount(), 2); // the two good files, nothing of the two others
        QSqlQuery bad = m_connection->exec(
            QStringLiteral("SELECT count(*) FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE FILE_EXT = 'bad'"));
        bad.next();
        QCOMPARE(bad.value(0).toInt(), 0);
    }

    // Damaged pictures are decoded before they are stored and refused by name;
    // the good picture between them goes in.
    void damagedPicturesAreRefusedByName()
    {
        const QStringList damaged{QStringLiteral("ico-heap-overflow.ico"), QStringLiteral("tiff-assert-abort.tif"),
                                  QStringLiteral("ico-bomb-named-tif-26-bytes.tif")};
        QStringList files;
        for (const QString& name : damaged) {
            QFile fixture(QStringLiteral(KEL_TEST_DATA "/damaged-images/") + name);
            QVERIFY(fixture.open(QIODevice::ReadOnly));
            files << makeFile(name, fixture.readAll());
        }
        const QByteArray page = KelPngBytes();
        // Inserted at index 1, the good picture sits between the first damaged file and the other
        // two.
        files.insert(1, makeFile(QStringLiteral("good.png"), page));
        try {
            KelImportFiles(*m_connection, files, {90400, 90500, QVariant()});
            QFAIL("the damaged pictures were stored");
        } catch (const EKelImportError& report) {
            QCOMPARE(report.Stored.size(), 1);
            QCOMPARE(row(report.Stored.first()).value(5).toByteArray(), page);
            for (const QString& name : damaged)
                QVERIFY2(report.message().contains(EImageRefused::Text(EImageRefused::Damaged, name))
                             || report.message().contains(EImageRefused::Text(EImageRefused::TooLarge, name)),
                         qPrintable(report.message()));
        }
        QCOMPARE(fileCount(), 1);
        // None of the damaged files left a row behind, looked up by name.
        for (const QString& name : damaged)
            QCOMPARE(KelScalar(*m_connection, QStringLiteral("SELECT count(*) FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE NAME = ?"),
                               {name}).toInt(), 0);
    }

    // Files whose reading goes wrong, without any timing: the kernel's own
    // files say one size and give another, or fail to read.
    void unreadableFilesLeaveNoRow_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        QTest::newRow("ends before its size") << "/sys/kernel/mm/transparent_hugepage/enabled" << "تغير حجم الملف";
        QTest::newRow("goes on past its size") << "/proc/self/status" << "تغير حجم الملف";
        QTest::newRow("read error") << "/proc/self/mem" << "تعذرت قراءة الملف";
    }
    void unreadableFilesLeaveNoRow()
    {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        // The row is skipped where the kernel file cannot be opened at all.
        if (!QFile(path).open(QIODevice::ReadOnly))
            QSKIP("this system has no such file");
        const QString good = makeFile(QStringLiteral("good.txt"), "good");
        try {
            KelImportFiles(*m_connection, {good, path}, {90400, 90500, QVariant()});
            QFAIL("the file was stored");
        } catch (const EKelImportError& error) {
            QVERIFY2(error.message().contains(reason) && error.message().contains(path), qPrintable(error.message()));
            // The good file, listed first, is the only one stored.
            QCOMPARE(error.Stored.size(), 1);
        }
        QCOMPARE(fileCount(), 1); // the good file alone
    }

    // A name whose extension is longer than FILE_EXT holds is stored alike on
    // every backend: the extension cut after whole characters.
    void longExtensionIsCut()
    {
        // The extension has 48 letters, then 'x', then a character that takes two UTF-16 units,
        // then 12 'y' characters: 63 characters in all.
        const QString extension = QString(48, QChar(0x0628)) + QStringLiteral("x\U0001F4C4") + QString(12, QLatin1Char('y'));
        const QString path = makeFile(QStringLiteral("long.") + extension, "content");
        const QList<qlonglong> keys = KelImportFiles(*m_connection, {path}, {90400, 90500, QVariant()});
        // The stored extension keeps the two-unit character whole and drops the twelve y's, while
        // NAME keeps the full extension.
        QCOMPARE(row(keys.first()).value(3).toString(), QString(48, QChar(0x0628)) + QStringLiteral("x\U0001F4C4"));
        QCOMPARE(row(keys.first()).value(0).toString(), QStringLiteral("long.") + extension);
    }

    // A batch goes in as one piece, with no savepoint per file: on PostgreSQL
    // every row of it then carries the same transaction number.
    void batchGoesInWithoutSavepoints()
    {
        if (m_connection->dialect().backend() != TKelBackend::PostgreSQL)
            QSKIP("savepoints cost a round trip on a server only");
        const QStringList files{makeFile(QStringLiteral("1.txt"), "1"), makeFile(QStringLiteral("2.txt"), "2"),
                                makeFile(QStringLiteral("3.txt"), "3")};
        KelImportFiles(*m_connection, files, {90400, 90500, QVariant()});
        // PostgreSQL gives each row the xmin of the transaction that wrote it, so a single
        // distinct value means all three rows came from one transaction.
        QCOMPARE(KelScalar(*m_connection, QStringLiteral("SELECT count(DISTINCT xmin::text) FROM {archive}.VYPROJ_DOCS_FOLDERS "
                                                         "WHERE DOCID = 90500 AND ISFOLDER = 0")).toInt(), 1);
    }

    // A 256 MB file adds at most 64 MB of anonymous memory on SQLite, and at
    // most its own size on PostgreSQL.
    void largeFileKeepsMemoryFlat()
    {
        constexpr qint64 chunk = 1024 * 1024;
        constexpr qint64 size = 256 * chunk;
        QFile file(m_files.filePath(QStringLiteral("large.bin")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        {
            // One 1 MiB buffer is refilled for each chunk, so writing 256 MiB never holds the file
            // in memory; the scope frees the buffer before the baseline is taken.
            QByteArray bytes(chunk, Qt::Uninitialized);
            for (qint64 at = 0; at < size; at += chunk) {
                for (qint64 i = 0; i < chunk; ++i)
                    bytes[i] = patternByte(at + i);
                QCOMPARE(file.write(bytes), chunk);
            }
        }
        file.close();
        const qint64 before = anonymousKilobytes();
        QVERIFY(before > 0);
        QList<qlonglong> keys;
        const qint64 peak = peakAnonymousKilobytes([&] { keys = KelImportFiles(*m_connection, {file.fileName()}, {90400, 90500, QVariant()}); });
        // The limit is 64 × 1024 kB, or 64 MiB, on SQLite; other backends allow size / 1024 =
        // 262144 kB, the file's own size.
        const qint64 allowed = m_connection->dialect().backend() == TKelBackend::SQLite ? 64 * 1024 : size / 1024;
        QVERIFY2(peak - before <= allowed, qPrintable(QStringLiteral("%1 kB more").arg(peak - before)));
        QCOMPARE(KelScalar(*m_connection, QStringLiteral("SELECT length(BIN_ON_DB) FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE ID = ?"),
                           {keys.first()}).toLongLong(), size);
        // SQL substr counts from 1, hence at + 1. The slices are the start, one crossing the 3 MiB
        // chunk boundary, and the last 16 bytes.
        for (const qint64 at : {qint64(0), 3 * chunk - 5, size - 16}) {
            QByteArray expected;
            for (qint64 i = at; i < at + 16; ++i)
                expected += patternByte(i);
            QCOMPARE(KelScalar(*m_connection, QStringLiteral("SELECT substr(BIN_ON_DB, ?, 16) FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE ID = ?"),
                               {at + 1, keys.first()}).toByteArray(), expected);
        }
    }

    // A folder's files go in one after another: memory holds at most one file's bytes, however many files.
    void aFolderHoldsOneFileAtATime()
    {
        constexpr qint64 fileSize = 48 * 1024 * 1024;
        const QString root = m_files.filePath(QStringLiteral("tree"));
        // One 48 MiB buffer serves all four files and is refilled with a pattern shifted by i each
        // time, so no two files are equal.
        QByteArray bytes(fileSize, Qt::Uninitialized);
        for (int i = 0; i < 4; ++i) {
            QDir().mkpath(root + QStringLiteral("/part%1").arg(i));
            QFile file(root + QStringLiteral("/part%1/scan.bin").arg(i));
            QVERIFY(file.open(QIODevice::WriteOnly));
            for (qint64 at = 0; at < fileSize; ++at)
                bytes[at] = patternByte(at + i);
            QCOMPARE(file.write(bytes), fileSize);
        }
        // The buffer is freed before the baseline, so only the import's own memory counts against
        // the 49152 kB limit of one file.
        bytes = QByteArray();
        const qint64 before = anonymousKilobytes();
        TFolderImportResult result;
        const qint64 peak = peakAnonymousKilobytes([&] { result = KelImportFolder(*m_connection, root, {90400, 90500, QVariant()}); });
        QVERIFY2(peak - before <= fileSize / 1024, qPrintable(QStringLiteral("%1 kB more").arg(peak - before)));
        // Nine keys are tree, part0 to part3, and one scan.bin in each part.
        QCOMPARE(result.Keys.size(), 9); // the folder, four sub-folders and their files
        QCOMPARE(KelScalar(*m_connection, QStringLiteral("SELECT sum(length(BIN_ON_DB)) FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE DOCID = 90500")).toLongLong(),
                 4 * fileSize);
    }

    // An import killed (kill -9) leaves no row without its whole content, and
    // the archive takes the next import.  The importer tells when it has
    // stored `killedAfter` files of the batch; it never gets to commit.
    void killedImportLeavesNoRowWithoutItsContent_data()
    {
        QTest::addColumn<int>("killedAfter");
        QTest::newRow("while the large file streams") << 1;
        QTest::newRow("everything streamed, not committed") << 2;
    }
    void killedImportLeavesNoRowWithoutItsContent()
    {
        QFETCH(int, killedAfter);
        const QByteArray small("small file");
        const QString first = makeFile(QStringLiteral("first.bin"), small);
        const qint64 largeSize = 64 * 1024 * 1024;
        const QString large = makeFile(QStringLiteral("large.bin"), QByteArray(largeSize, 'L'));
        const QStringList files{first, large};
        // The child writes one byte into told[1] once it has stored killedAfter files, and the
        // parent waits on told[0].
        int told[2];
        QVERIFY(::pipe(told) == 0);
        const pid_t importer = ::fork();
        if (importer == 0) {
            ::close(told[0]);
            try {
                // The child opens a connection of its own rather than using one inherited through
                // fork.
                TKelConnection connection(QStringLiteral("killed_import")); // a connection of its own
                m_db->open(connection, false);
                // The callback gets the number of files stored so far and the batch total; pausing
                // at the last file keeps the batch from ever being committed.
                KelImportFiles(connection, files, {90400, 90500, QVariant()}, [&](int done, int total) {
                    if (done == killedAfter)
                        (void)!::write(told[1], "!", 1);
                    if (done == total)
                        ::pause(); // the batch stays open until the kill
                    return true;
                });
            } catch (...) {
            }
            ::_exit(0);
        }
        ::close(told[1]);
        char signal = 0;
        // If the child ends without writing, the closed write ends make read return 0, so reached
        // turns false instead of the test hanging.
        const bool reached = ::read(told[0], &signal, 1) == 1;
        ::kill(importer, SIGKILL);
        int status = 0;
        ::waitpid(importer, &status, 0);
        ::close(told[0]);
        QVERIFY(reached);
        // WIFSIGNALED confirms the child died by the kill and did not exit on its own after
        // committing.
        QVERIFY(WIFSIGNALED(status));

        const auto fileRows = [&] {
            return KelScalar(*m_connection, QStringLiteral("SELECT count(*) FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE ISFOLDER = 0")).toInt();
        };
        const auto wholeRows = [&] {
            return KelScalar(*m_connection,
                             QStringLiteral("SELECT count(*) FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE ISFOLDER = 0 AND "
                                            "((NAME = 'first.bin' AND length(BIN_ON_DB) = ?) OR (NAME = 'large.bin' AND length(BIN_ON_DB) = ?))"),
                             {small.size(), largeSize}).toInt();
        };
        // Neither the small file nor the large one survived the kill, even when both had been
        // fully streamed.
        QCOMPARE(fileRows(), 0);
        // The same two files import again without error, so the kill left no lock or partial row
        // in the way.
        QCOMPARE(KelImportFiles(*m_connection, files, {90400, 90500, QVariant()}).size(), 2);
        QCOMPARE(fileRows(), 2);
        QCOMPARE(wholeRows(), 2);
    }

    void stoppingKeepsWhatIsStored()
    {
        const QStringList files{makeFile(QStringLiteral("1.txt"), "1"), makeFile(QStringLiteral("2.txt"), "2"),
                                makeFile(QStringLiteral("3.txt"), "3")};
        QList<int> seen;
        const QList<qlonglong> keys = KelImportFiles(*m_connection, files, {90400, 90500, QVariant()}, [&seen](int done, int total) {
            seen << done;
            // Returning false after the second file stops the batch: the third file is never read,
            // and the two already stored stay, with keys and FILE_CO both at 2.
            return done < 2 && total == 3;
        });
        QCOMPARE(keys.size(), 2);
        QCOMPARE(seen, (QList<int>{1, 2}));
        QCOMPARE(fileCount(), 2);
    }
};

KEL_TEST_GUILESS_MAIN(TestImport)
#include "tst_db_import.moc"
