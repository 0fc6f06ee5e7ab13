// The recognition queue and the file rows of the search index: a stored file's name row following the
// file, pictures queued on arrival, a job claimed once under two concurrent workers, a page recognised
// into the index and found by the general search, a replaced file's old text removed and the file
// queued again, and pages that cannot be read failed with their reason after two attempts.
#include "KelTestMainU.h"
#include "KelTestFixturesU.h"
#include "OcrTestPagesU.h"

#include "archive/ArchiveStoreU.h"
#include "archive/ocr/OcrQueueU.h"
#include "archive/ocr/OcrWorkerU.h"
#include "archive/search/SearchQueryU.h"
#include "db/KelSearchTextU.h"
#include "db/KelSequencesU.h"
#include "imaging/formats/GraphicFormatsU.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtTest>

#include <thread>

// Each test slot gets a fresh database from init(), with project 1001 and document 2000 already in
// place; every file the tests add hangs under that document, and the inserts themselves are what
// create the name rows and the queued jobs checked below.
class TestOcrQueue : public QObject, public TKelConnectionFixture {
    Q_OBJECT

    TKelConnection& db() { return *m_connection; }
    // Runs a query through this fixture's connection and returns the first column of its first
    // row, as used for reading a failed job's ERROR_TEXT.
    QVariant scalar(const QString& text, const QVariantList& values = {}) { return KelScalar(db(), text, values); }

    // Encodes through QImageWriter rather than QImage::save so any writable format can be named.
    // The "20000 x 20000" case uses it to store a picture too large to recognise.
    static QByteArray encoded(const QImage& image, const char* format = "PNG")
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        writer.write(image);
        return bytes;
    }

    // A real picture the worker can read: the line drawn right-aligned on a 2200-pixel-wide page,
    // as PNG bytes.
    static QByteArray linePicture(const QString& line) { return encoded(KelOcrRenderLines({line}, 2200)); }

    // The extension column is the text after the last dot, so "عقد الإيجار.pdf" gives "pdf". A
    // name with no dot, such as the folder "letters", yields the whole name, because section(-1)
    // then returns the full string.
    qlonglong addFile(const QString& name, const QString& mime, const QByteArray& content, int isFolder = 0)
    {
        const qlonglong key = KelNextKey(db());
        db().exec(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS_FOLDERS (ID, PROJID, DOCID, ISFOLDER, NAME, "
                                 "FILE_OR_LOB, FILE_MIME, FILE_EXT, BIN_ON_DB) VALUES (?, 1001, 2000, ?, ?, 1, ?, ?, ?)"),
                  {key, isFolder, name, mime, name.section(QLatin1Char('.'), -1), content});
        return key;
    }

    // Flattens every row of the named query into four values each: the index row's own key, its
    // title, its text and the document id. No row gives an empty list, so the size is four times
    // the number of rows.
    QStringList nameRow(qlonglong file)
    {
        QSqlQuery row = db().run(QStringLiteral("search.file_name_rows"), {{QStringLiteral("file"), file}});
        QStringList values;
        while (row.next())
            values << row.value(0).toString() << row.value(1).toString() << row.value(2).toString()
                   << row.value(3).toString();
        return values;
    }

    // One state per page, ordered by page number. In these tests 0 means waiting, 2 means done and
    // 3 means failed.
    QList<int> jobStates(qlonglong file)
    {
        QList<int> states;
        QSqlQuery jobs = db().exec(
            QStringLiteral("SELECT STATE FROM {archive}.OCR_QUEUE WHERE FILEID = ? ORDER BY PAGE_NO"), {file});
        while (jobs.next())
            states << jobs.value(0).toInt();
        return states;
    }

    // Only rows carrying a page number are listed, each as "title: text". Rows without one, such
    // as the file's name row, are left out.
    QStringList pageTexts(qlonglong file)
    {
        QStringList texts;
        QSqlQuery rows = db().exec(QStringLiteral("SELECT MTNAME, MTEXT FROM {archive}.FULLSEARCH_MASTER "
                                                  "WHERE FILEID = ? AND PAGE_NO IS NOT NULL ORDER BY PAGE_NO"),
                                   {file});
        while (rows.next())
            texts << rows.value(0).toString() + QStringLiteral(": ") + rows.value(1).toString();
        return texts;
    }

    // The documents the general search lists for a typed text.
    QStringList searchDocuments(const QString& typed)
    {
        // The statement may carry more parameters than its text uses. Only those whose ":key"
        // appears in the text are passed on to the named query.
        const TSearchStatement statement = KelFullSearchStatement(db(), typed);
        QVariantMap values;
        for (auto value = statement.params.cbegin(); value != statement.params.cend(); ++value)
            if (statement.text.contains(QLatin1Char(':') + value.key()))
                values.insert(value.key(), value.value());
        QSqlQuery query = db().run(QStringLiteral("search.full"), values);
        QStringList documents;
        // Column 4 of the general search is the document id, compared against "2000" throughout.
        while (query.next())
            documents << query.value(4).toString();
        return documents;
    }

private Q_SLOTS:
    void init()
    {
        if (!OpenDatabase(QStringLiteral("ocr-queue")))
            return;
        // PROJID 1001 and DOCID 2000 here must match the values addFile writes into each file row.
        db().exec(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (1001, NULL, 'مراسلات')"));
        db().exec(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME) VALUES (2000, 1001, 'رسالة')"));
    }
    void cleanup() { CloseDatabase(); }

    // The name row is created on insert, follows a rename and disappears on delete. The search
    // typed without hamza ("الايجار") finds the name spelt with it, and stops finding it once the
    // rename removes that word.
    void fileNameRowFollowsTheFile()
    {
        const qlonglong file = addFile(QStringLiteral("عقد الإيجار.pdf"), QStringLiteral("application/pdf"), "%PDF");
        QStringList row = nameRow(file);
        QCOMPARE(row.size(), 4);
        QVERIFY2(row.at(0).toLongLong() != file, "the index row has a key of its own");
        QCOMPARE(row.mid(1), (QStringList {QStringLiteral("عقد الإيجار.pdf"), QStringLiteral("عقد الإيجار.pdf"),
                                          QStringLiteral("2000")}));
        QCOMPARE(searchDocuments(QStringLiteral("الايجار")), QStringList {QStringLiteral("2000")});

        db().exec(QStringLiteral("UPDATE {archive}.VYPROJ_DOCS_FOLDERS SET NAME = ? WHERE ID = ?"),
                  {QStringLiteral("عقد التأجير.pdf"), file});
        QCOMPARE(nameRow(file).mid(1, 1), QStringList {QStringLiteral("عقد التأجير.pdf")});
        QVERIFY(searchDocuments(QStringLiteral("الايجار")).isEmpty());

        db().exec(QStringLiteral("DELETE FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE ID = ?"), {file});
        QVERIFY(nameRow(file).isEmpty());
    }

    void longFileNameCutInTheTitleKeptInTheText()
    {
        // 996 letters plus ".png" give 1000 characters. The title keeps the first 500 and the text
        // keeps all of them.
        const QString name = QString(996, QChar(0x0639)) + QStringLiteral(".png"); // the column's 1,000 characters
        const qlonglong file = addFile(name, QStringLiteral("image/png"), "x");
        const QStringList row = nameRow(file);
        QCOMPARE(row.at(1), name.left(500));
        QCOMPARE(row.at(2), name);
        const std::optional<TOcrJob> job = KelOcrQueue::claim(db(), QStringLiteral("worker"));
        QVERIFY(job);
        QVERIFY(KelOcrQueue::finish(db(), *job, QStringLiteral("worker"), TOcrReading {QStringLiteral("نص"), {}}, 1));
        // A page row's title is the name cut to 480 characters followed by " - صفحة 1", so a long
        // name still leaves room for the page suffix.
        QCOMPARE(pageTexts(file), QStringList {name.left(480) + QStringLiteral(" - صفحة 1: نص")});
    }

    // A stored picture gets one waiting job and a name row. A PDF gets a name row but no job. A
    // folder gets neither.
    void onlyStoredPicturesQueued_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<int>("isFolder");
        QTest::addColumn<QList<int>>("states");
        QTest::addColumn<int>("nameRows");
        QTest::newRow("picture") << "letter.png" << "image/png" << 0 << QList<int> {0} << 1;
        QTest::newRow("pdf") << "letter.pdf" << "application/pdf" << 0 << QList<int> {} << 1;
        QTest::newRow("folder") << "letters" << "" << 1 << QList<int> {} << 0;
    }
    void onlyStoredPicturesQueued()
    {
        QFETCH(QString, name);
        QFETCH(QString, mime);
        QFETCH(int, isFolder);
        QFETCH(QList<int>, states);
        QFETCH(int, nameRows);
        const qlonglong file = addFile(name, mime, "x", isFolder);
        QCOMPARE(jobStates(file), states);
        QCOMPARE(nameRow(file).size(), 4 * nameRows);
    }

    // Sixty jobs are drained by two threads at once, each claiming until claim() returns nothing.
    // After sorting the combined ids, a count of 60 with no two equal neighbours shows every job
    // went to exactly one worker.
    void twoWorkersNeverClaimOneJob()
    {
        const int jobs = 60;
        for (int i = 0; i < jobs; ++i)
            addFile(QStringLiteral("page%1.png").arg(i), QStringLiteral("image/png"), "x");
        QList<qlonglong> claimed[2];
        auto drain = [this, &claimed](int worker) {
            // Each thread opens its own connection, since the fixture's connection belongs to the
            // test thread.
            TKelConnection connection(QStringLiteral("claimer-%1").arg(worker));
            m_db->open(connection, false);
            while (const std::optional<TOcrJob> job = KelOcrQueue::claim(connection, QString::number(worker)))
                claimed[worker] << job->Id;
        };
        std::thread first(drain, 0);
        std::thread second(drain, 1);
        first.join();
        second.join();
        QList<qlonglong> all = claimed[0] + claimed[1];
        std::sort(all.begin(), all.end());
        QCOMPARE(all.size(), jobs);
        QVERIFY(std::adjacent_find(all.begin(), all.end()) == all.end());
        // Claimed jobs still count as remaining until they are finished.
        QCOMPARE(KelOcrQueue::remaining(db()), jobs); // claimed, not yet done
    }

    // RunOne() returns true when it handled a job and false when nothing was waiting. The second
    // call proves the single page was the only job.
    void recognisedPageFoundByTheGeneralSearch()
    {
        const qlonglong file = addFile(QStringLiteral("خطاب.png"), QStringLiteral("image/png"),
                                       linePicture(QStringLiteral("تقرير الإجازات السنوية لموظفي الأرشيف الوطني")));
        TOcrWorker worker(db(), QStringLiteral("worker"));
        QVERIFY(worker.RunOne());
        QVERIFY(!worker.RunOne());
        QCOMPARE(jobStates(file), QList<int> {2});
        QCOMPARE(pageTexts(file).size(), 1);
        QVERIFY2(pageTexts(file).first().startsWith(QStringLiteral("خطاب.png - صفحة 1: ")), qPrintable(pageTexts(file).first()));
        // The stored page text equals the part of the index row after the first ": ", so the index
        // holds exactly what was recognised.
        QCOMPARE(KelArchiveStore::recognisedPageText(db(), file, 1), pageTexts(file).first().section(QStringLiteral(": "), 1));
        // Typed without hamza, as people type.
        QVERIFY2(searchDocuments(QStringLiteral("الاجازات")) == QStringList {QStringLiteral("2000")},
                 qPrintable(pageTexts(file).first()));
        QCOMPARE(KelOcrQueue::remaining(db()), 0);
    }

    void pagesOfAFileRecognisedOneByOne()
    {
        // Both pages are appended to one TIFF stream, so the file queues one job per page.
        QByteArray tiff;
        QBuffer buffer(&tiff);
        buffer.open(QIODevice::ReadWrite);
        for (const QString& line : {QStringLiteral("الصفحة الأولى"), QStringLiteral("الصفحة الثانية")}) {
            TTiffGraphic page;
            page.AssignImage(KelOcrRenderLines({line}, 1200));
            page.AppendToStream(buffer);
        }
        const qlonglong file = addFile(QStringLiteral("ملف.tif"), QStringLiteral("image/tiff"), tiff);
        TOcrWorker worker(db(), QStringLiteral("worker"));
        QVERIFY(worker.RunOne());
        // A single RunOne() handles one page, leaving page 2 waiting.
        QCOMPARE(jobStates(file), (QList<int> {2, 0}));
        QVERIFY(worker.RunOne());
        const QStringList texts = pageTexts(file);
        QCOMPARE(texts.size(), 2);
        QVERIFY2(KelSearchText(texts.at(0)).contains(KelSearchText(QStringLiteral("الأولى"))), qPrintable(texts.at(0)));
        QVERIFY2(KelSearchText(texts.at(1)).contains(KelSearchText(QStringLiteral("الثانية"))), qPrintable(texts.at(1)));
    }

    // Replacing content removes the page text and words and queues the file again. A finish for a
    // job claimed before the latest replacement returns false and stores nothing. The job claimed
    // afterwards stores its reading under the file's current name.
    void replacedFileQueuedAgainWithoutItsOldText()
    {
        const qlonglong file = addFile(QStringLiteral("قديم.png"), QStringLiteral("image/png"), "old");
        const std::optional<TOcrJob> first = KelOcrQueue::claim(db(), QStringLiteral("worker"));
        QVERIFY(first);
        const TPageWords oldWords {
            QSize(800, 600),
            {{QStringLiteral("محضر"), QRect(500, 40, 120, 30)}, {QStringLiteral("الاجتماع"), QRect(300, 40, 180, 30)}}};
        QVERIFY(KelOcrQueue::finish(db(), *first, QStringLiteral("worker"),
                                    TOcrReading {QStringLiteral("محضر الاجتماع"), oldWords}, 1));
        QCOMPARE(searchDocuments(QStringLiteral("محضر")), QStringList {QStringLiteral("2000")});
        // recognisedWords is keyed by page number, here only page 1.
        QCOMPARE(KelArchiveStore::recognisedWords(db(), file), (QHash<int, TPageWords> {{1, oldWords}}));

        KelArchiveStore::setFileContent(db(), file, "new");
        QVERIFY(pageTexts(file).isEmpty());
        QVERIFY(KelArchiveStore::recognisedWords(db(), file).isEmpty());
        QCOMPARE(jobStates(file), QList<int> {0});
        QVERIFY(searchDocuments(QStringLiteral("محضر")).isEmpty());

        // A worker still reading the content that was replaced finds its job gone: its text is dropped.
        const std::optional<TOcrJob> reading = KelOcrQueue::claim(db(), QStringLiteral("worker"));
        QVERIFY(reading);
        KelArchiveStore::setFileContent(db(), file, "newer");
        QVERIFY(!KelOcrQueue::finish(db(), *reading, QStringLiteral("worker"),
                                     TOcrReading {QStringLiteral("محضر"), oldWords}, 1));
        QVERIFY(pageTexts(file).isEmpty());
        QVERIFY(KelArchiveStore::recognisedWords(db(), file).isEmpty());
        const std::optional<TOcrJob> fresh = KelOcrQueue::claim(db(), QStringLiteral("other"));
        QVERIFY(fresh);
        const TPageWords newWords {
            QSize(400, 300),
            {{QStringLiteral("قرار"), QRect(250, 20, 60, 16)}, {QStringLiteral("التعيين"), QRect(150, 20, 90, 16)}}};
        QVERIFY(KelOcrQueue::finish(db(), *fresh, QStringLiteral("other"),
                                    TOcrReading {QStringLiteral("قرار التعيين"), newWords}, 1));
        QCOMPARE(pageTexts(file), QStringList {QStringLiteral("قديم.png - صفحة 1: قرار التعيين")});
        QCOMPARE(KelArchiveStore::recognisedWords(db(), file), (QHash<int, TPageWords> {{1, newWords}}));

        db().exec(QStringLiteral("DELETE FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE ID = ?"), {file});
        // Deleting the file also removes its recognised words.
        QVERIFY(KelArchiveStore::recognisedWords(db(), file).isEmpty());
    }

    // The stored page size is the rendered picture's size, every word box lies inside that page,
    // and the words joined in their stored order match the page text once both pass through
    // KelSearchText.
    void recognisedWordsKeptPageByPage()
    {
        const qlonglong file = addFile(QStringLiteral("words.png"), QStringLiteral("image/png"),
                                       linePicture(QStringLiteral("ميزانية الأرشيف")));
        TOcrWorker worker(db(), QStringLiteral("worker"));
        QVERIFY(worker.RunOne());
        const QHash<int, TPageWords> pages = KelArchiveStore::recognisedWords(db(), file);
        QCOMPARE(pages.keys(), QList<int> {1});
        const TPageWords& words = pages.value(1);
        QCOMPARE(words.PageSize, KelOcrRenderLines({QStringLiteral("ميزانية الأرشيف")}, 2200).size());
        QStringList read;
        for (const TPageWord& word : words.Words) {
            QVERIFY(QRect(QPoint(0, 0), words.PageSize).contains(word.Box));
            read << KelSearchText(word.Text);
        }
        QCOMPARE(read.join(QLatin1Char(' ')), KelSearchText(KelArchiveStore::recognisedPageText(db(), file, 1)));
    }

    void unreadablePageFailedWithItsReason_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not an image") << QByteArray("this is no picture") << QStringLiteral("تالف");
        // A 20000 by 20000 picture, filled with one value so that it encodes to little data.
        QImage huge(20000, 20000, QImage::Format_Mono);
        huge.fill(1);
        QTest::newRow("20000 x 20000") << encoded(huge) << QStringLiteral("أكبر من الحد المسموح به للتعرف");
    }
    // The first failed attempt puts the job back to waiting and the second marks it failed with
    // the reason in ERROR_TEXT. A failed job is no longer counted as remaining, and the next
    // RunOne() finds nothing to do.
    void unreadablePageFailedWithItsReason()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const qlonglong bad = addFile(QStringLiteral("bad.png"), QStringLiteral("image/png"), content);
        TOcrWorker worker(db(), QStringLiteral("worker"));
        QVERIFY(worker.RunOne());
        QCOMPARE(jobStates(bad), QList<int> {0}); // one attempt: it waits again
        QVERIFY(worker.RunOne());
        QCOMPARE(jobStates(bad), QList<int> {3});
        const QString error =
            scalar(QStringLiteral("SELECT ERROR_TEXT FROM {archive}.OCR_QUEUE WHERE FILEID = ?"), {bad}).toString();
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY(!worker.RunOne()); // the queue goes on without it
        QCOMPARE(KelOcrQueue::remaining(db()), 0);
    }
};

KEL_TEST_MAIN(TestOcrQueue)
#include "tst_db_ocr_queue.moc"
