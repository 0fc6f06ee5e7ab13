#pragma once
// The image editor window: one page of an archive file, a disk file or a new scan, turned, zoomed, printed,
// copied and pasted, scanned, and saved back where it belongs.

#include "archive/editor/EditImageSaveU.h"
#include "imaging/view/ImageScrollBoxU.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPrinter;
class QProgressBar;
class QTimer;
class QToolBar;
class TEditorAnnotations;
class TOverviewForm;
class TRecognisedTextPane;
class TPrinterDevice;
class TUpDown;
struct TScanInfo;

// Whether a file of that MIME type opens in the image editor: the image types and PDF.
bool KelOpensInImageEditor(const QString& mimeType);

// The modal editor of one image.  Callers create it, call one entry operation and show it modally;
// the caller owns it.  Errors of its commands reach the framework's error display.
class TEditImageForm : public QDialog {
    Q_OBJECT

public:
    static const QString FormCaption;
    static const QString UnsavedQuestion;
    static const QString NoScannerToSelect;
    static const QString NoScannerToScan;
    static const QString QuickSelectQuestion;
    static const QString PrintTitle;
    static constexpr int ScanDotsPerInch = 200;
    static constexpr int ScanPixelType = 5; // RGB, 24 bit

    // Without a connection the session's is used.
    explicit TEditImageForm(QWidget* parent = nullptr, TKelConnection* connection = nullptr);
    ~TEditImageForm() override;

    // Entry operations.  The document id of OpenArchiveImage is the callers' and not used.
    void OpenArchiveImage(const QVariant& fileId, const QVariant& docId);
    void OpenImageFile(const QString& path);
    void SetNewImageContext(const QVariant& fileId, const QVariant& docId, const QVariant& projectId);
    // The program's first argument, when it names an image file of a registered format, opens as
    // OpenImageFile does (the window does this when it is made).
    void OpenStartupArgument(const QStringList& arguments);

    // Asks whether a changed image is saved first: false when the person cancelled.
    bool ConfirmSaveBeforeLeave();
    void SavePictToDBClick();
    qlonglong InsertArchiveFileRow(const QVariant& docId, const QVariant& projectId, const TImageSaveFormat& format);
    void ShowProgress(int percent);
    void ScannedPageArrived(std::unique_ptr<TDibGraphic> page, double xResolution, TScanInfo& info, double yResolution);

    QVariant FileId() const { return m_image.FileId; }
    QVariant DocId() const { return m_image.DocId; }
    QVariant ProjectId() const { return m_image.ProjectId; }
    bool Modified() const { return m_modified; }
    const TDibGraphic& UndoImage() const { return *m_undoImage; }
    // The page shown, from 1, and the pages of the file: annotation marks belong to one page.
    int CurrentPage() const { return m_image.Page + 1; }
    int PageCount() const { return m_pageCount; }
    // Another page of the file; a changed page is offered for saving first.
    void ShowPage(int page);
    // The marks over the page and their commands.
    TEditorAnnotations& Annotations() { return *m_annotations; }
    // What the person may do here besides looking: the project's rights to annotate and to print.
    void SetPermissions(bool mayAnnotate, bool mayPrint);
    // For a picture that is only looked at (a version's old content): nothing is asked or saved, and no
    // marks can be added.
    void SetReadOnly();
    // Whether the page's recognised text may be shown (the project's OCR right).
    void SetMayReadRecognisedText(bool may);
    bool ReadOnly() const { return m_readOnly; }
    // The commands' enabled and checked states, as the application's idle time and the timer keep them.
    void UpdateCommandStates();
    void UpdateCenteredMenu();

    // Where printing goes; the system printer unless a test sets another device.
    std::function<std::unique_ptr<TPrinterDevice>()> PrinterDevice;

    QMenuBar* MainMenu = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QWidget* TopPanel = nullptr;
    QLabel* XLbl = nullptr;
    QLabel* YLbl = nullptr;
    QLabel* BandLabel = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QLineEdit* ZoomEdit = nullptr;
    TUpDown* ZoomUpDown = nullptr;
    QLabel* PageLbl = nullptr;
    QLineEdit* PageEdit = nullptr;
    TUpDown* PageUpDown = nullptr;
    TImageScrollBox* ImageScrollBox = nullptr;
    QTimer* Timer = nullptr;
    QPointer<TOverviewForm> OverviewWindow;
    TRecognisedTextPane* RecognisedText = nullptr;
    QAction* actnRecognisedText = nullptr;

    QAction* actnPrintSetup = nullptr;
    QAction* actnPrint = nullptr;
    QAction* actnExport = nullptr;
    QAction* actnExit = nullptr;
    QAction* actnUndo = nullptr;
    QAction* actnCopy = nullptr;
    QAction* actnPaste = nullptr;
    QAction* actnCentered = nullptr;
    QAction* actnGeneralView = nullptr;
    QAction* actnRealSize = nullptr;
    QAction* actnFullPage = nullptr;
    QAction* actnSuiteWidth = nullptr;
    QAction* actnSuiteHeight = nullptr;
    QAction* actnSuitePage = nullptr;
    QAction* actnRotate90 = nullptr;
    QAction* actnRotate180 = nullptr;
    QAction* actnRotate270 = nullptr;
    // The annotation commands: TEditorAnnotations connects what they do.
    QAction* actnAnnotNote = nullptr;
    QAction* actnAnnotRectangle = nullptr;
    QAction* actnAnnotRectangleHlght = nullptr;
    QAction* actnAnnotLine = nullptr;
    QAction* actnAnnotText = nullptr;
    QAction* actnAnnotImage = nullptr;
    QAction* actnAnnotBurn = nullptr;
    QAction* actnAnnotSave = nullptr;
    QAction* actnMouseAnnotation = nullptr;
    QAction* actnMouseSelection = nullptr;
    QAction* actnMouseInsert = nullptr;
    QAction* actnMouseQuickSelect = nullptr;
    QAction* actnSelectScanner = nullptr;
    QAction* actnScanImage = nullptr;
    // Menu items with names of their own: the same actions as they stand in the menu.
    QAction* CenteredMenu = nullptr;
    QAction* OverviewPanelMenu = nullptr;
    QAction* menuMouseSelect = nullptr;
    QAction* menuMouseAnnotate = nullptr;
    QAction* menuMouseInsert = nullptr;
    QAction* menuMouseQuickSelect = nullptr;

Q_SIGNALS:
    // An archive file was opened: its marks are loaded then.
    void ArchiveFileOpened(const QVariant& fileId);
    void PageChanged(int page);
    // The image went into the archive file `fileId` (a new image's new row): its marks are stored then.
    void ImageSaved(const QVariant& fileId);
    // The clipboard's bitmap replaced the image: a new plain image, without marks.
    void ImagePasted();

public Q_SLOTS:
    void reject() override; // the close box, Esc and "إغلاق": the unsaved-changes question first

private:
    void CreateActions();
    QAction* NewAction(const QString& caption, const QString& category, void (TEditImageForm::*slot)() = nullptr);
    void BuildMenu();
    void BuildToolBar();
    void BuildTopPanel();
    void ConnectViewer();
    static int ImageCountOf(const TEditedImage& image);
    void ShowOpenedFile(int pages);
    void ShowPageCount();
    void LoadPage(int page);
    void SetModified(bool modified);
    void ZoomFromEdit();
    void SetMouseMode(TMouseMode mode);

    QPrinter& Printer();
    void PrintSetupClick();
    void PrintClick();
    // "تصدير": the archive file shown, as copies with the marks now over it (black boxes burnt in).
    void ExportClick();
    void UndoClick();
    void CopyClick();
    void PasteClick();
    void CenteredClick();
    void GeneralViewClick();
    // Shows or hides the recognised text beside the picture.
    void RecognisedTextClick();
    void ShowRecognisedText();
    void RotateBy(double angle);
    void SelectScannerClick();
    void ScanImageClick();
    void QuickSelected(const QRect& imageRect);
    // What making the marks permanent does to the image besides drawing them: the page before
    // becomes the undo image and the image counts as changed.
    void KeepPageBeforeBurn();

    TKelConnection* m_connection;
    TEditedImage m_image;
    int m_pageCount = 0;
    bool m_modified = false;
    bool m_mayAnnotate = true;
    bool m_mayPrint = true;
    bool m_mayReadText = true;
    bool m_readOnly = false;
    bool m_showingZoom = false;
    std::unique_ptr<TDibGraphic> m_undoImage;
    QActionGroup* m_mouseModes = nullptr;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<TEditorAnnotations> m_annotations; // freed before the viewer it draws on
};
