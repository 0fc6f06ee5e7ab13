// Stacks split into documents before they are stored: a multi-page TIFF or PDF taken from the files
// bar, and a scanned stack, go through the review; nothing is stored before "تخزين", and then all
// pages in one transaction.
#include "KelTestMainU.h"
#include "KelRunCommandU.h"
#include "KelScreenshotU.h"
#include "KelScriptedDialogsU.h"
#include "KelTestFixturesU.h"
#include "KelTestStacksU.h"
#include "tests/imaging/SaneTestConfig.h"

#include "archive/MultiScanU.h"
#include "archive/stack/StackReviewU.h"
#include "archive/zprojectdocsU.h"
#include "core/KelAppU.h"
#include "core/KelSetU.h"
#include "core/VyLogU.h"
#include "framework/actions/KelBtnU.h"
#include "framework/actions/KelactionsU.h"
#include "imaging/formats/GraphicFormatsU.h"
#include "imaging/formats/PdfGraphicU.h"
#include "imaging/ImagingErrorU.h"

#include <QListWidget>
#include <QMenu>
#include <QPdfWriter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A multi-page Group 4 TIFF of `count` sheets; the numbers in `blank` (from 1) are blank sheets.
void WriteTiff(const QString& path, int count, const QList<int>& blank)
{
    // The file is opened read-write and truncated, so AppendToStream can add each later page after
    // the first one saved.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
    TTiffGraphic writer;
    for (int sheet = 1; sheet <= count; ++sheet) {
        // Each sheet is assigned afresh and given the archive save options before writing, so
        // every page is encoded as the archive stores it.
        writer.Assign(*KelScannedSheet(blank.contains(sheet)));
        ApplyArchiveSaveOptions(writer);
        // The first page starts the TIFF, and each later page is appended as another directory in
        // the same file.
        if (sheet == 1)
            writer.SaveToStream(file);
        else
            writer.AppendToStream(file);
    }
}

// A PDF of 2 x 3 inch pages; the numbers in `blank` (from 1) are white, the others carry a black block.
void WritePdf(const QString& path, int count, const QList<int>& blank)
{
    QPdfWriter writer(path);
    // With no margins the whole 2 x 3 inch page is drawable; read at 200 dots per inch it becomes
    // 400 by 600 pixels.
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(2, 3), QPageSize::Inch), QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    for (int sheet = 1; sheet <= count; ++sheet) {
        // newPage comes before every page except the first, because the painter already holds the
        // first page.
        if (sheet > 1)
            writer.newPage();
        // The black block covers the top-left quarter of the page, which is enough for the page
        // not to be taken as blank.
        if (!blank.contains(sheet))
            painter.fillRect(QRect(0, 0, writer.width() / 2, writer.height() / 2), Qt::black);
    }
}

// The directory of page `page` (from 1) of a little-endian TIFF declares a width its strips do not hold,
// past any page the program decodes.
void DamageTiffPage(const QString& path, int page)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // The whole file is read, patched in memory and written back over itself from offset zero; its
    // length does not change.
    QByteArray tiff = file.readAll();
    auto at16 = [&](qint64 o) {
        return qFromLittleEndian<quint16>(tiff.constData() + o);
    };
    auto at32 = [&](qint64 o) {
        return qFromLittleEndian<quint32>(tiff.constData() + o);
    };
    // In the TIFF layout, bytes 4 to 7 hold the offset of the first directory. Each directory
    // holds a 2-byte entry count, 12-byte entries and then the next directory's offset, which the
    // loop follows page - 1 times.
    quint32 dir = at32(4);
    for (int skip = 1; skip < page; ++skip)
        dir = at32(dir + 2 + at16(dir) * 12);
    for (int i = 0; i < at16(dir); ++i) {
        // Tag 256 is the image width. Its value field starts 8 bytes into the entry, and 60000 is
        // written there.
        if (at16(dir + 2 + i * 12) == 256)
            qToLittleEndian<quint16>(60000, tiff.data() + dir + 2 + i * 12 + 8);
    }
    file.seek(0);
    file.write(tiff);
}

// A PDF whose pages need a password (its empty user password does not match).
const QByteArray LockedPdf(
    "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
    "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 100 100]>>endobj\n"
    "4 0 obj<</Filter/Standard/V 1/R 2/O<0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef>"
    "/U<fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210>/P -4>>endobj\n"
    "trailer<</Root 1 0 R/Encrypt 4 0 R/ID[<00112233445566778899aabbccddeeff><00112233445566778899aabbccddeeff>]>>\n"
    "%%EOF\n");

} // namespace

class TestStack : public QObject, public TKelAppFixture<> {
    Q_OBJECT

    TSaneTestConfig m_sane; // before any use of SANE
    // Holds the files the tests write and, from initTestCase, the settings file; it is removed
    // with the test object.
    QTemporaryDir m_dir;
    // openWorkspace rebuilds the screen for each test, and cleanup resets it before the
    // application stops.
    std::unique_ptr<Tzprojectdocsf> m_screen;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    int scalar(const QString& statement, const QVariantList& values = {})
    {
        QSqlQuery query = db().exec(statement, values);
        // Returns -1 when the query gives no row, so a failed query never matches an expected
        // count.
        return query.next() ? query.value(0).toInt() : -1;
    }

    int storedPages() { return scalar(QStringLiteral("SELECT count(*) FROM {archive}.VYPROJ_DOCS_FOLDERS")); }
    int documents() { return scalar(QStringLiteral("SELECT count(*) FROM {archive}.VYPROJ_DOCS")); }

    // The number of file rows of the document current at the start, then of each document made after it
    // (new keys are drawn in order).
    QList<int> filesPerDocument()
    {
        QList<int> counts;
        // Document 2000 from init comes first, then the documents the store added, in key order; a
        // document with no files still gets a 0.
        QSqlQuery query =
            db().exec(QStringLiteral("SELECT ID FROM {archive}.VYPROJ_DOCS WHERE ID <> 2000 ORDER BY ID"));
        QVariantList keys {2000};
        while (query.next())
            keys << query.value(0);
        for (const QVariant& key : keys)
            counts << scalar(QStringLiteral("SELECT count(*) FROM {archive}.VYPROJ_DOCS_FOLDERS WHERE DOCID = ?"),
                             {key});
        return counts;
    }

    void openWorkspace()
    {
        m_screen = std::make_unique<Tzprojectdocsf>();
        m_screen->InitScreen();
        // The screen's two datasets are placed on project 1001 and document 2000, the rows made in
        // init, so the import goes into that document.
        QVERIFY(m_screen->VyQ->Locate(QStringLiteral("ID"), 1001));
        QVERIFY(m_screen->vyq2->Locate(QStringLiteral("ID"), 2000));
    }

    // Rows written before the review was answered: file rows and new documents.
    int m_rowsBeforeStore = -1;

    // Answers the review: counts what is stored so far, runs `change` on the window, then stores.
    void storeAfterReview(const std::function<void(TStackReviewForm&)>& change, int* pagesShown = nullptr)
    {
        // Reset first, so a review that is never shown leaves -1 and fails any check expecting 0.
        m_rowsBeforeStore = -1;
        m_dialogs->answerDialog([this, change, pagesShown](QDialog& dialog) {
            // The answer runs inside the modal review; the reference cast throws std::bad_cast if
            // some other dialog comes first.
            auto& review = dynamic_cast<TStackReviewForm&>(dialog);
            if (pagesShown)
                *pagesShown = review.Pages->count();
            // Document 2000 from init is subtracted, so 0 means no file row and no new document
            // was written before the store button was pressed.
            m_rowsBeforeStore = storedPages() + documents() - 1;
            change(review);
            review.StoreButton->click();
            return review.result();
        });
    }

    void importStack(const QString& file)
    {
        // The file answer is given before the command runs, so the command's file dialog receives
        // it.
        m_dialogs->answerFile(file);
        KelRunCommand(*m_screen->FolderAction, QStringLiteral("استيراد ملف متعدد الصفحات"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The review setting is the user's: keep this run's settings apart.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("config")));
    }

    void init()
    {
        if (!StartApp())
            return;
        db().exec(QStringLiteral("INSERT INTO {archive}.VYPROJECTS (ID, PRNT, NAME) VALUES (1001, 0, 'الفرع')"));
        db().exec(QStringLiteral("INSERT INTO {archive}.VYPROJ_DOCS (ID, PROJID, NAME) VALUES (2000, 1001, 'مستند')"));
    }

    void cleanup()
    {
        m_screen.reset();
        // The review setting is cleared while the application still exists, so a test that turns
        // the review off does not pass that on to the next test.
        if (KelApp())
            KelApp()->WriteSetting(Tzprojectdocsf::StackReviewSetting, QString());
        StopApp();
    }

    void aTiffSplitsThroughTheReview_data()
    {
        QTest::addColumn<int>("page"); // from 0, made current before the button is pressed
        QTest::addColumn<QString>("button");
        QTest::addColumn<QList<int>>("files");
        // Ten pages with blank sheets 4 and 8 break by default at pages 3 and 7, counted from 0,
        // so each blank starts a document: 3, 4 and 3 pages.
        QTest::newRow("default breaks") << 0 << QString() << QList<int> {3, 4, 3};
        // The break at 7 moves back to 6, giving 3, 3 and 4 pages.
        QTest::newRow("break moved back") << 7 << QStringLiteral("back") << QList<int> {3, 3, 4};
        // The break at 3 moves on to 4, giving 4, 3 and 3 pages.
        QTest::newRow("break moved on") << 3 << QStringLiteral("on") << QList<int> {4, 3, 3};
        // The blank page 3 is dropped, so its document keeps 3 of its 4 pages and 9 pages are
        // stored.
        QTest::newRow("blank page dropped") << 3 << QStringLiteral("drop") << QList<int> {3, 3, 3};
        // Removing the break at 7 joins the last two documents into one of 7 pages.
        QTest::newRow("break removed") << 7 << QStringLiteral("remove") << QList<int> {3, 7};
        // A break added at page 1 splits the first document into 1 and 2 pages.
        QTest::newRow("break added") << 1 << QStringLiteral("add") << QList<int> {1, 2, 4, 3};
    }

    void aTiffSplitsThroughTheReview()
    {
        QFETCH(int, page);
        QFETCH(QString, button);
        QFETCH(QList<int>, files);
        WriteTiff(path(QStringLiteral("stack.tif")), 10, {4, 8});
        openWorkspace();
        int shown = 0;
        storeAfterReview(
            [&](TStackReviewForm& review) {
                review.SetCurrentPage(page);
                const QHash<QString, QPushButton*> buttons {{QStringLiteral("back"), review.BreakBackButton},
                                                            {QStringLiteral("on"), review.BreakOnButton},
                                                            {QStringLiteral("drop"), review.DropButton},
                                                            {QStringLiteral("remove"), review.RemoveBreakButton},
                                                            {QStringLiteral("add"), review.AddBreakButton}};
                // With no button the default breaks are stored unchanged, and a screenshot of the
                // window is saved.
                if (!button.isEmpty())
                    buttons.value(button)->click();
                else
                    KelSaveScreenshot(review.grab().toImage(), QStringLiteral("stack-review.png"));
            },
            &shown);
        importStack(path(QStringLiteral("stack.tif")));
        // Every prepared answer was used, so both the file dialog and the review were shown.
        QCOMPARE(m_dialogs->unusedAnswers(), 0);
        // All ten pages, blank ones included, are shown in the review.
        QCOMPARE(shown, 10);
        QCOMPARE(m_rowsBeforeStore, 0);
        QCOMPARE(filesPerDocument(), files);
        // The grid moves to a new document exactly when the stack split into more than one
        // document; a single document leaves 2000 current.
        QCOMPARE(m_screen->vyq2->AsString(QStringLiteral("ID")) != QLatin1String("2000"), files.size() > 1);
    }

    void aTurnedPageIsStoredTurned()
    {
        WriteTiff(path(QStringLiteral("one.tif")), 1, {});
        openWorkspace();
        storeAfterReview([](TStackReviewForm& review) { review.TurnButton->click(); });
        importStack(path(QStringLiteral("one.tif")));
        QSqlQuery page = db().exec(QStringLiteral("SELECT BIN_ON_DB FROM {archive}.VYPROJ_DOCS_FOLDERS"));
        QVERIFY(page.next());
        const QImage stored = QImage::fromData(page.value(0).toByteArray());
        // A quarter turn swaps width and height, so the stored page is 80 by 160.
        QCOMPARE(stored.size(), QSize(80, 160));
    }

    void cancellingTheReviewStoresNothing()
    {
        WriteTiff(path(QStringLiteral("stack.tif")), 5, {3});
        openWorkspace();
        m_dialogs->answerDialog([](QDialog& dialog) {
            // The answer presses Cancel and returns the dialog's result; the checks below find
            // nothing stored.
            dynamic_cast<TStackReviewForm&>(dialog).CancelButton->click();
            return dialog.result();
        });
        importStack(path(QStringLiteral("stack.tif")));
        QCOMPARE(storedPages(), 0);
        // Only document 2000 from init remains, and it has no files.
        QCOMPARE(documents(), 1);
    }

    void withTheReviewOffTheStackIsStoredAtOnce()
    {
        // "F" switches the review off; cleanup clears the setting again.
        KelApp()->WriteSetting(Tzprojectdocsf::StackReviewSetting, QStringLiteral("F"));
        WriteTiff(path(QStringLiteral("stack.tif")), 10, {4, 8});
        openWorkspace();
        importStack(path(QStringLiteral("stack.tif")));
        // Without a review the default breaks are used: 3, 4 and 3 pages.
        QCOMPARE(filesPerDocument(), (QList<int> {3, 4, 3}));
        QCOMPARE(m_dialogs->shown.size(), 1); // the file dialog only
    }

    void theReviewIsSwitchedInTheStackButtonsMenu()
    {
        openWorkspace();
        QMenu* menu = nullptr;
        for (const QString& caption : {QStringLiteral("مسح عدة صور"), QStringLiteral("استيراد ملف متعدد الصفحات")}) {
            // Each of the two stack commands must have a folder-bar button carrying a menu; with
            // MenuButtonPopup the arrow opens the menu and a click runs the command.
            const auto button =
                std::find_if(m_screen->FolderAction->Buttons().begin(), m_screen->FolderAction->Buttons().end(),
                             [&caption](TKelActButton* b) { return b->text() == caption; });
            QVERIFY(button != m_screen->FolderAction->Buttons().end());
            QVERIFY((*button)->menu());
            QCOMPARE((*button)->popupMode(), QToolButton::MenuButtonPopup);
            QVERIFY(!menu || (*button)->menu() == menu); // one switch for both commands
            menu = (*button)->menu();
        }
        // The menu holds exactly one checkable action, captioned with the screen's published
        // caption.
        QCOMPARE(menu->actions().size(), 1);
        QAction* review = menu->actions().first();
        QCOMPARE(review->text(), Tzprojectdocsf::StackReviewCaption);
        QVERIFY(review->isCheckable());
        // Emitting aboutToShow lets the screen set the check from the saved setting before the
        // check is read.
        const auto opened = [menu, review] {
            Q_EMIT menu->aboutToShow();
            return review->isChecked();
        };
        QVERIFY(opened()); // on for a new user

        // Triggering the action switches the review off and saves "F" at once.
        review->trigger();
        QCOMPARE(KelApp()->ReadSetting(Tzprojectdocsf::StackReviewSetting), QStringLiteral("F"));
        QVERIFY(!opened());
        WriteTiff(path(QStringLiteral("stack.tif")), 10, {4, 8});
        importStack(path(QStringLiteral("stack.tif")));
        QCOMPARE(filesPerDocument(), (QList<int> {3, 4, 3}));
        QCOMPARE(m_dialogs->shown.size(), 1); // the file dialog only: stored at once

        // Triggering it again switches the review back on, and the next import of the same file
        // shows all ten pages.
        review->trigger();
        QVERIFY(opened());
        int shown = 0;
        storeAfterReview([](TStackReviewForm&) {}, &shown);
        importStack(path(QStringLiteral("stack.tif")));
        QCOMPARE(shown, 10); // reviewed again
        QCOMPARE(m_dialogs->unusedAnswers(), 0);
    }

    void aPdfIsReadAsA200DotsPerInchStack()
    {
        WritePdf(path(QStringLiteral("stack.pdf")), 4, {3});
        openWorkspace();
        storeAfterReview([](TStackReviewForm&) {});
        importStack(path(QStringLiteral("stack.pdf")));
        // Four pages with page 3 blank split into two documents of 2 pages each.
        QCOMPARE(filesPerDocument(), (QList<int> {2, 2}));
        QSqlQuery page = db().exec(QStringLiteral("SELECT BIN_ON_DB FROM {archive}.VYPROJ_DOCS_FOLDERS"));
        QVERIFY(page.next());
        const QImage stored = QImage::fromData(page.value(0).toByteArray());
        // 2 x 3 inches at 200 dots per inch gives 400 by 600 pixels.
        QCOMPARE(stored.size(), QSize(400, 600));
    }

    void badFilesAreNamedAndTheRestGoesOn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message"); // %1 the file's name
        QTest::addColumn<int>("stored");
        // A file refused whole stores nothing: here a PDF that needs a password, and a TIFF with
        // no pages.
        QTest::newRow("password") << QStringLiteral("locked.pdf") << EImageRefused::Text(EImageRefused::Locked, "%1")
                                  << 0;
        QTest::newRow("no pages") << QStringLiteral("empty.tif") << EImageRefused::Text(EImageRefused::Damaged, "%1")
                                  << 0;
        // Only page 2 of the three is damaged, so the other 2 pages go on to the review and are
        // stored.
        QTest::newRow("damaged page") << QStringLiteral("damaged.tif")
                                      << QStringLiteral("الصفحة 2 من الملف \"%1\" تالفة ولم تُضف") << 2;
    }

    void badFilesAreNamedAndTheRestGoesOn()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(int, stored);
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Only the locked case gets content: empty.tif stays at zero bytes, and damaged.tif is
        // written below.
        if (name.startsWith(QLatin1String("locked")))
            file.write(LockedPdf);
        file.close();
        if (name.startsWith(QLatin1String("damaged"))) {
            WriteTiff(path(name), 3, {});
            DamageTiffPage(path(name), 2);
        }
        openWorkspace();
        // The review is answered only when pages remain, because a file refused whole never
        // reaches it.
        if (stored > 0)
            storeAfterReview([](TStackReviewForm&) {});
        importStack(path(name));
        // A file refused whole fails the command; a page left out is a warning before the review.
        const QString said =
            m_dialogs->messageTexts().join(QLatin1Char('\n')) + QLatin1Char('\n') + m_app->Log->LastMessage;
        // The expected message has the file's name in place of %1; on failure, everything
        // collected is printed.
        QVERIFY2(said.contains(message.arg(name)), qPrintable(said));
        QCOMPARE(storedPages(), stored);
    }

    void aReviewedScanStoresNothingUntilStored()
    {
        QWidget window;
        // The scan is made directly for project 1001 and document 2000, without the screen, and
        // takes its ten pages from memory.
        TMultiPageScan scan(db(), 1001, 2000);
        scan.Review = true;
        scan.Run(path(QStringLiteral("scan.tif")), &window, KelStackFromMemory(10, {4, 8}));
        // With Review set, Run holds the stack and stores nothing; the breaks are at 3 and 7 from
        // 0, as for the TIFF.
        QCOMPARE(storedPages(), 0);
        QCOMPARE(scan.Stack().Breaks(), (QList<int> {3, 7}));
        // MoveBreak(7, 6) returns true, and StoreReviewed then writes 3, 3 and 4 pages.
        QVERIFY(scan.Stack().MoveBreak(7, 6));
        scan.StoreReviewed();
        QCOMPARE(filesPerDocument(), (QList<int> {3, 3, 4}));
        // After storing, the scan's current document is the last new document it made.
        QCOMPARE(scan.Document(), QVariant(scan.NewDocuments().last()));
    }

    void theWorkspacesScanGoesThroughTheReview()
    {
        m_sane.Write(QStringLiteral("Grid"));
        openWorkspace();
        // The screen's acquirer is replaced by six pages from memory with sheet 4 blank, so the
        // scan splits into 3 and 3 pages.
        m_screen->ScanAcquirer = KelStackFromMemory(6, {4});
        int shown = 0;
        storeAfterReview([](TStackReviewForm&) {}, &shown);
        // The scan command also asks for a file name, which is answered before the command runs.
        m_dialogs->answerFile(path(QStringLiteral("scan.tif")));
        KelRunCommand(*m_screen->FolderAction, QStringLiteral("مسح عدة صور"));
        QCOMPARE(shown, 6);
        QCOMPARE(m_rowsBeforeStore, 0);
        QCOMPARE(filesPerDocument(), (QList<int> {3, 3}));
    }

    void aFailedStoreLeavesNothing()
    {
        TPageStack stack;
        stack.Append(KelScannedSheet(false));
        stack.Append(KelScannedSheet(true));
        // A graphic with no pixels cannot be encoded, so the third page makes StoreStack throw
        // after two good pages.
        stack.Append(std::make_unique<TDibGraphic>()); // no pixels: it cannot be encoded
        TStackStore store(db(), 1001, 2000);
        QVERIFY_THROWS_EXCEPTION(std::exception, store.StoreStack(stack));
        // The two good pages and any new document go back with the failed transaction, and the
        // store's document stays 2000.
        QCOMPARE(storedPages(), 0);
        QCOMPARE(documents(), 1);
        QVERIFY(store.NewDocuments().isEmpty());
        QCOMPARE(store.Document(), QVariant(2000));
    }
};

KEL_TEST_MAIN(TestStack)
#include "tst_db_stack.moc"
