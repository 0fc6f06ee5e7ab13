// The multi-page scan: each page a JPEG file row of the current document, a blank sheet starting a new
// document, the output file holding every page, and the workspace enabled again however the scan ends.
#include "KelTestMainU.h"
#include "KelRunCommandU.h"
#include "KelScriptedDialogsU.h"
#include "KelTestFixturesU.h"
#include "KelTestStacksU.h"
#include "tests/imaging/SaneTestConfig.h"

#include "archive/FileExtractU.h"
#include "archive/MultiScanU.h"
#include "archive/editor/EditImageFormU.h"
#include "archive/sample/SampleArchiveU.h"
#include "archive/stack/StackReviewU.h"
#include "archive/zprojectdocsU.h"
#include "core/KelSetU.h"
#include "framework/actions/KelactionsU.h"
#include "imaging/ImagingErrorU.h"
#include "imaging/view/ImageScrollBoxU.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>


// Each test slot gets its own application through init and cleanup; tests that drive the workspace
// build m_screen themselves, while the others call TMultiPageScan directly with a bare QWidget as
// the window.
class TestMultiScan : public QObject, public TKelAppFixture<> {
    Q_OBJECT

    TSaneTestConfig m_sane; // before any use of SANE
    // One temporary directory serves every slot, so each test writes its output file under a fixed
    // name there and later tests overwrite it.
    QTemporaryDir m_dir;
    // Reset in cleanup before StopApp, so the workspace screen is destroyed while the application
    // still runs.
    std::unique_ptr<Tzprojectdocsf> m_screen;

    // With no argument this gives "stack.tif" in the temporary directory; the feeder test passes
    // "feeder" and then expects the scan to have written "feeder.tif".
    QString output(const QString& name = QStringLiteral("stack.tif")) const { return m_dir.filePath(name); }

    // The number of file rows of each document of the project, by key.
    QList<int> filesPerDocument(const QVariantList& documents)
    {
        // The counts come back in the order of `documents`, so callers put document 2000 first and
        // then each new document in the order the scan reports them.
        QList<int> counts;
        for (const QVariant& document : documents)
            counts << scalar(QStringLiteral("SELECT count(*) FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE DOCID = ?"),
                             {document});
        return counts;
    }

    // Reads the first column of the first row as an int, or -1 when the statement returns no row.
    int scalar(const QString& statement, const QVariantList& values = {})
    {
        QSqlQuery query = db().exec(statement, values);
        return query.next() ? query.value(0).toInt() : -1;
    }

    // An unreadable or missing file gives an empty array rather than an error, so the comparisons
    // that follow fail instead of the helper throwing.
    QByteArray fileBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Presses the stop button of the scan's progress window, as a person does; false when none shows.
    static bool pressStopButton()
    {
        // Only a visible QProgressDialog counts, and the button is found by its exact caption, so
        // a renamed button makes this return false; it clicks the first match and stops.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* progress = qobject_cast<QProgressDialog*>(window);
            if (!progress || !progress->isVisible())
                continue;
            for (QPushButton* button : progress->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("إيقاف بعد الصفحة الحالية")) {
                    button->click();
                    return true;
                }
        }
        return false;
    }

    // Runs a command of the files bar as its button does.
    void run(const QString& caption) { KelRunCommand(*m_screen->FolderAction, caption); }

    // The review of the scanned stack (on for a new user) stores it as its breaks stand.
    void storeAfterReview()
    {
        // Queues the answer for the next dialog; the dynamic_cast on a reference throws
        // std::bad_cast if that dialog is not the stack review, and the dialog's result after the
        // click becomes the answer.
        m_dialogs->answerDialog([](QDialog& dialog) {
            dynamic_cast<TStackReviewForm&>(dialog).StoreButton->click();
            return dialog.result();
        });
    }

private Q_SLOTS:
    // When StartApp fails the seed rows are not written; project 1001 (under root 0) and its
    // document 2000 are the ids every test below relies on.
    void init()
    {
        if (!StartApp())
            return;
        db().exec(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (1001, 0, 'الفرع')"));
        db().exec(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME) VALUES (2000, 1001, 'مستند')"));
    }

    void cleanup()
    {
        // The screen goes first so it is not left holding data of an application that has already
        // stopped.
        m_screen.reset();
        StopApp();
    }

    // Worked from the data: with blank sheets 4 and 8 of 10, sheets 1–3 go to document 2000, the
    // blank sheet 4 opens a new document holding 4–7, and sheet 8 opens another holding 8–10,
    // giving {3, 4, 3}.
    void blankSheetsSplitTheStack_data()
    {
        QTest::addColumn<int>("sheets");
        QTest::addColumn<QList<int>>("blank");
        QTest::addColumn<bool>("withDocument");
        QTest::addColumn<QList<int>>("files"); // of the document current at the start, then of each new one
        QTest::newRow("4th and 8th blank") << 10 << QList<int> {4, 8} << true << QList<int> {3, 4, 3};
        // A blank first sheet opens a new document at once, so document 2000 gets no files and the
        // new one gets all three sheets.
        QTest::newRow("first blank") << 3 << QList<int> {1} << true << QList<int> {0, 3};
        // Without a document, sheets 1–2 still land in a new document and the blank third sheet
        // opens another, while document 2000, always listed first, stays at 0.
        QTest::newRow("no document") << 5 << QList<int> {3} << false << QList<int> {0, 2, 3};
        QTest::newRow("no blank") << 4 << QList<int> {} << true << QList<int> {4};
    }

    void blankSheetsSplitTheStack()
    {
        QFETCH(int, sheets);
        QFETCH(QList<int>, blank);
        QFETCH(bool, withDocument);
        QFETCH(QList<int>, files);
        QWidget window;
        // The third argument is the document current at the start; an invalid QVariant means the
        // scan starts with none.
        TMultiPageScan scan(db(), 1001, withDocument ? QVariant(2000) : QVariant());
        int enabledDuring = 0;
        // The stack fed from memory counts into enabledDuring, which must stay 0, and the window
        // must be enabled again once Run returns.
        scan.Run(output(), &window, KelStackFromMemory(sheets, blank, 0, &enabledDuring));
        QCOMPARE(enabledDuring, 0);
        QVERIFY(window.isEnabled());
        // Document 2000 heads the list even when the scan did not start in it, which is what gives
        // the leading 0 in the "no document" row.
        QVariantList documents {2000};
        for (qlonglong document : scan.NewDocuments())
            documents << document;
        QCOMPARE(filesPerDocument(documents), files);
        // After the scan, the current document is the last one it opened, or 2000 when no blank
        // sheet came.
        QCOMPARE(scan.Document(), documents.last());
        // Every stored page must belong to a document; none may be left with a null DOCID.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE DOCID IS NULL")), 0);
        // Every page is in the output file, as Group 4.
        QCOMPARE(TiffCompressions(fileBytes(output())), QList<int>(sheets, 4));
    }

    // Two sheets with the second blank give exactly one new document, whose defaults are checked:
    // NAME "Auto", status 1, ISDELETED "no" and the scanned project 1001.
    void aNewDocumentAndItsPagesCarryTheirValues()
    {
        QWidget window;
        TMultiPageScan scan(db(), 1001, 2000);
        scan.Run(output(), &window, KelStackFromMemory(2, {2}));
        QCOMPARE(scan.NewDocuments().size(), 1);
        QSqlQuery document = db().exec(
            QStringLiteral("SELECT NAME, ZSTATUSID, ISDELETED, PROJID FROM {archive}.VYPROJ_DOCS WHERE ID = ?"),
            {scan.NewDocuments().first()});
        QVERIFY(document.next());
        QCOMPARE(document.value(0).toString(), QStringLiteral("Auto"));
        QCOMPARE(document.value(1).toInt(), 1);
        QCOMPARE(document.value(2).toString(), QStringLiteral("no"));
        QCOMPARE(document.value(3).toInt(), 1001);
        // No filter is needed because init seeds no file rows, so every row read here was stored
        // by this scan.
        QSqlQuery pages = db().exec(QStringLiteral("SELECT FILE_MIME, FILE_EXT, FILE_OR_LOB, ISFOLDER, BIN_ON_DB "
                                                   "FROM {archive}.VYPROJ_DOCS_FOLDERS ORDER BY ID"));
        int count = 0;
        while (pages.next()) {
            ++count;
            QCOMPARE(pages.value(0).toString(), QStringLiteral("image/jpeg"));
            QCOMPARE(pages.value(1).toString(), QStringLiteral("jpg"));
            QCOMPARE(pages.value(2).toInt(), 1);
            QCOMPARE(pages.value(3).toInt(), 0);
            // The stored content must begin with the JPEG start-of-image marker, which confirms
            // that each page is kept in the database as a JPEG.
            QVERIFY(pages.value(4).toByteArray().startsWith("\xFF\xD8\xFF"));
        }
        QCOMPARE(count, 2);
    }

    // The stack jams on sheet 6 of 10, so Run throws with the sheet number and the device's text
    // in PageFailure, yet pages 1–5 stay both in document 2000 and in the output file.
    void aJamKeepsThePagesBeforeItAndNamesTheSheet()
    {
        QWidget window;
        TMultiPageScan scan(db(), 1001, 2000);
        try {
            scan.Run(output(), &window, KelStackFromMemory(10, {}, 6));
            QFAIL("a jam went unreported");
        } catch (const EKelError& error) {
            QCOMPARE(error.message(), TMultiPageScan::PageFailure.arg(6).arg(QStringLiteral("Document feeder jammed")));
        }
        // The window is enabled again even though Run left by an exception.
        QVERIFY(window.isEnabled());
        QCOMPARE(filesPerDocument({2000}), QList<int> {5});
        QCOMPARE(TiffCompressions(fileBytes(output())).size(), 5);
    }

    void stoppingEndsAfterThePageJustStored()
    {
        QWidget window;
        TMultiPageScan scan(db(), 1001, 2000);
        QList<int> seen;
        // The callback gets the number of pages stored so far after each page and returns whether
        // to go on; returning false at 3 ends the scan with exactly three calls and three rows.
        scan.Run(output(QStringLiteral("stack.pdf")), &window, KelStackFromMemory(10, {}), [&seen](int pages) {
            seen << pages;
            return pages < 3;
        });
        QCOMPARE(seen, (QList<int> {1, 2, 3}));
        QCOMPARE(filesPerDocument({2000}), QList<int> {3});
        // The ".pdf" name makes the output a PDF, checked by its leading "%PDF" bytes.
        QVERIFY(fileBytes(output(QStringLiteral("stack.pdf"))).startsWith("%PDF"));
    }

    // The progress window's stop button, pressed while a sheet is scanned, ends the scan after that
    // sheet: what was stored stays and the workspace can be used again.
    void theStopButtonEndsTheScanAfterTheCurrentPage()
    {
        // The press happens just before sheet 4 is handed to onPage, so sheet 4 is still stored;
        // the acquirer goes on feeding sheets 5–10, and none of them may be stored.
        constexpr int StopAt = 4;
        m_sane.Write(QStringLiteral("Grid")); // a scanner is there; the sheets come from memory
        m_screen = std::make_unique<Tzprojectdocsf>();
        m_screen->InitScreen();
        // The scan runs against the project current in VyQ, so project 1001 must be located first.
        QVERIFY(m_screen->VyQ->Locate(QStringLiteral("ID"), 1001));
        bool pressed = false;
        // The acquirer is replaced so that the sheets come from this loop while the progress
        // window is up; StopAt is constexpr, so the lambda can use it without capturing it.
        m_screen->ScanAcquirer = [&pressed](TScanInfo& info, const TScannedPageEvent& onPage, QObject* context) {
            for (int sheet = 1; sheet <= 10; ++sheet) {
                if (sheet == StopAt)
                    pressed = pressStopButton();
                onPage(context, KelScannedSheet(false), 200, info, 200);
            }
        };
        // Both answers are queued before the command runs, because the review and the save-file
        // dialog are shown while it runs.
        storeAfterReview();
        m_dialogs->answerFile(output());
        run(QStringLiteral("مسح عدة صور"));
        QVERIFY(pressed);
        QCOMPARE(filesPerDocument({2000}), QList<int> {StopAt});
        // The workspace's file list is refreshed to the same four rows that the database holds.
        QCOMPARE(m_screen->VyQFolders->RecordCount(), StopAt);
        QCOMPARE(TiffCompressions(fileBytes(output())).size(), StopAt);
        QVERIFY(m_screen->isEnabled());
    }

    void theWorkspaceScansTheFeedersStack()
    {
        m_sane.Write(QStringLiteral("Grid"));
        // UseFeeder is turned off first, so the ten pages show that the scan itself switched to
        // the feeder.
        TScanner::Instance().UseFeeder = false; // the scan itself asks for the feeder
        m_screen = std::make_unique<Tzprojectdocsf>();
        m_screen->InitScreen();
        m_screen->PrepareScreen();
        QVERIFY(m_screen->VyQ->Locate(QStringLiteral("ID"), 1001));
        storeAfterReview();
        m_dialogs->answerFile(output(QStringLiteral("feeder")));
        run(QStringLiteral("مسح عدة صور"));
        // Zero unused answers proves that both the review and the file dialog were shown.
        QCOMPARE(m_dialogs->unusedAnswers(), 0);
        QVERIFY(m_screen->isEnabled());
        // With no blank sheet, document 2000 stays current.
        QCOMPARE(m_screen->vyq2->AsString(QStringLiteral("ID")), QStringLiteral("2000"));
        QCOMPARE(m_screen->VyQFolders->RecordCount(), 10); // the test feeder's ten sheets, none blank
        QCOMPARE(TiffCompressions(fileBytes(output(QStringLiteral("feeder.tif")))), QList<int>(10, 4));
    }

    void aBlankSheetsDocumentBecomesCurrent()
    {
        m_sane.Write(QStringLiteral("Grid"));
        m_screen = std::make_unique<Tzprojectdocsf>();
        m_screen->InitScreen();
        QVERIFY(m_screen->VyQ->Locate(QStringLiteral("ID"), 1001));
        // Five sheets with the third blank leave two documents in vyq2, and the new "Auto" one
        // becomes current.
        m_screen->ScanAcquirer = KelStackFromMemory(5, {3});
        storeAfterReview();
        m_dialogs->answerFile(output());
        run(QStringLiteral("مسح عدة صور"));
        QCOMPARE(m_screen->vyq2->RecordCount(), 2);
        QCOMPARE(m_screen->vyq2->AsString(QStringLiteral("NAME")), QStringLiteral("Auto"));
        QCOMPARE(m_screen->VyQFolders->RecordCount(), 3); // the blank sheet and the two after it
        QVERIFY(m_screen->isEnabled());
    }

    // As a new user goes: scan a stack into a document of the sample archive, open a page in the
    // editor, replace a file's content and open the old content from the versions tab.
    void aWalkThroughTheSampleArchive()
    {
        // Sends any cache kept under the XDG cache location into the temporary directory for this
        // run.
        qputenv("XDG_CACHE_HOME", m_dir.filePath(QStringLiteral("cache")).toLocal8Bit());
        db().exec(QStringLiteral("DELETE FROM {archive}.VYPROJ_DOCS")); // the sample goes into an empty archive
        db().exec(QStringLiteral("DELETE FROM {archive}.VYPROJECTS"));
        // The sample archive is filled only after both tables are emptied; the lowest-id sample
        // document is then made current through its project in VyQ and itself in vyq2.
        KelFillSampleArchive(db());
        m_sane.Write(QStringLiteral("Grid"));
        TScanner::Instance().UseFeeder = false; // the scan itself asks for the feeder
        m_screen = std::make_unique<Tzprojectdocsf>();
        m_screen->InitScreen();
        m_screen->PrepareScreen();
        QSqlQuery sample = db().exec(QStringLiteral("SELECT PROJID, ID FROM {archive}.VYPROJ_DOCS ORDER BY ID"));
        QVERIFY(sample.next());
        QVERIFY(m_screen->VyQ->Locate(QStringLiteral("ID"), sample.value(0)));
        QVERIFY(m_screen->vyq2->Locate(QStringLiteral("ID"), sample.value(1)));
        // Taken after the document is located, so the check after the scan counts only the ten new
        // pages.
        const int before = m_screen->VyQFolders->RecordCount();
        storeAfterReview();
        m_dialogs->answerFile(output(QStringLiteral("walk.tif")));
        run(QStringLiteral("مسح عدة صور"));
        QCOMPARE(m_screen->VyQFolders->RecordCount(), before + 10);

        QVERIFY(m_screen->VyQFolders->Locate(QStringLiteral("NAME"), QStringLiteral("name")));
        int shownWidth = 0;
        // The editor's answer records the width of the shown image and rejects, so nothing is
        // saved.
        m_dialogs->answerDialog([&shownWidth](QDialog& dialog) {
            shownWidth = dynamic_cast<TEditImageForm&>(dialog).ImageScrollBox->Graphic().Width();
            return int(QDialog::Rejected);
        });
        run(QStringLiteral("تحرير صورة"));
        // A4 is 8.27 in wide, and at 200 dpi that is 1653.4, so 1653 or 1654 is accepted.
        QVERIFY2(qAbs(shownWidth - 1654) <= 1, "an A4 sheet at 200 dpi, as the device rounds it");

        // A small text file replaces the content of the selected page through the file dialog's
        // answer.
        QFile text(m_dir.filePath(QStringLiteral("note.txt")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("replaced");
        text.close();
        m_dialogs->answerFile(text.fileName());
        run(QStringLiteral("تبديل محتوى الملف"));
        QCOMPARE(m_screen->VyQFolders->AsString(QStringLiteral("NAME")), QStringLiteral("note.txt"));
        // The replacement leaves one version row holding the old content.
        QCOMPARE(m_screen->qVersions->RecordCount(), 1);
        int versionWidth = 0;
        m_dialogs->answerDialog([&versionWidth](QDialog& dialog) {
            versionWidth = dynamic_cast<TEditImageForm&>(dialog).ImageScrollBox->Graphic().Width();
            return int(QDialog::Rejected);
        });
        // Opening that version shows the scanned page again, so its width must equal the one the
        // editor showed before the replacement.
        KelRunCommand(*m_screen->KelActionList3, QStringLiteral("فتح الإصدار"));
        QCOMPARE(versionWidth, shownWidth); // the scanned page the replacement kept
        QCOMPARE(m_dialogs->unusedAnswers(), 0);
    }

    // No answer is queued, so the save dialog is cancelled; the test checks only how it was asked:
    // one save dialog, its caption and the Documents folder as its starting text.
    void theOutputFileIsAskedInArabicInTheDocumentsFolder()
    {
        m_sane.Write(QStringLiteral("Grid"));
        m_screen = std::make_unique<Tzprojectdocsf>();
        m_screen->InitScreen();
        QVERIFY(m_screen->VyQ->Locate(QStringLiteral("ID"), 1001));
        run(QStringLiteral("مسح عدة صور")); // the dialog is cancelled: nothing is scanned
        QCOMPARE(m_dialogs->shown.size(), 1);
        QCOMPARE(m_dialogs->shown.at(0).kind, QStringLiteral("save"));
        QCOMPARE(m_dialogs->shown.at(0).caption, QStringLiteral("اسم ملف المخرجات"));
        QCOMPARE(m_dialogs->shown.at(0).text, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        // Guards the comparison above against both sides being empty.
        QVERIFY(!m_dialogs->shown.at(0).text.isEmpty());
    }

    void withoutAScannerNothingIsAsked()
    {
        // The third argument written to the SANE configuration makes no scanner available, so only
        // NoScannerNotice is shown and the queued file answer is never taken.
        m_sane.Write(QStringLiteral("Grid"), QStringLiteral("Default"), false);
        m_screen = std::make_unique<Tzprojectdocsf>();
        m_screen->InitScreen();
        QVERIFY(m_screen->VyQ->Locate(QStringLiteral("ID"), 1001));
        m_dialogs->answerFile(output());
        run(QStringLiteral("مسح عدة صور"));
        QCOMPARE(m_dialogs->messageTexts(), QStringList {Tzprojectdocsf::NoScannerNotice});
        QCOMPARE(m_dialogs->unusedAnswers(), 1);
    }
};

KEL_TEST_MAIN(TestMultiScan)
#include "tst_db_multiscan.moc"
