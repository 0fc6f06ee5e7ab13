/*
 * Runs the image editor window. It opens a picture from the archive database or from disk, shows
 * it one page at a time in a scroll box, and lets the user zoom, rotate, annotate, paste, print,
 * export and scan. The constructor builds the actions first, then the menu and tool bar from them,
 * then the top panel, and then wires the viewer's signals. The methods share m_image (the edited
 * file with its ids and current page), m_pageCount, m_modified and a single-step undo copy that is
 * cleared whenever a page loads. Changing page, pasting, scanning and closing all go through
 * ConfirmSaveBeforeLeave before the shown picture is replaced, and every change ends with
 * UpdateCommandStates.
 */
#include "archive/editor/EditImageFormU.h"
#include "archive/editor/EditorAnnotationsU.h"
#include "archive/editor/RecognisedTextPaneU.h"
#include "archive/export/ExportDialogU.h"

#include "core/KelAppU.h"
#include "core/KelDialogsU.h"
#include "core/kelDbU.h"
#include "db/KelErrorsU.h"
#include "imaging/formats/RotateTransformU.h"
#include "imaging/print/DibGraphicPrinterU.h"
#include "imaging/print/POptForm.h"
#include "imaging/scan/ScannerU.h"
#include "imaging/view/OverviewU.h"
#include "imaging/view/UpDownU.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

// Captions and messages the window shows. FormCaption is the title until OpenImageFile replaces it
// with the opened file's path.
const QString TEditImageForm::FormCaption = QStringLiteral("سحب صورة جديدة/تعديل صورة");
const QString TEditImageForm::UnsavedQuestion = QStringLiteral("لم يتم حفظ الصورة...هل تريد حفظها قبل الإغلاق؟");
const QString TEditImageForm::NoScannerToSelect = QStringLiteral("A scanner is not configured on your computer");
const QString TEditImageForm::NoScannerToScan =
    QStringLiteral("لا يوجد ماسح ضوئي معّرف على حاسوبك...الرجاء تعريف ماسح ضوئي!!");
const QString TEditImageForm::QuickSelectQuestion = QStringLiteral("Copy selection to clipboard ?");
const QString TEditImageForm::PrintTitle = QStringLiteral("Envision Demo");

namespace {
// The viewer's largest zoom in percent, and the period of the timer that refreshes the Centred
// entry twice a second.
constexpr double MaxZoomPercent = 500;
constexpr int TimerMs = 500;

// A menu's or a tool bar's entries in order; a null entry is a separator.
template<typename TBar> void AddEntries(TBar& bar, const QList<QAction*>& entries)
{
    // Works for a QMenu and for a QToolBar alike, because both offer addAction and addSeparator.
    // For example, {a, nullptr, b} gives a, then a separator, then b.
    for (QAction* entry : entries) {
        if (entry)
            bar.addAction(entry);
        else
            bar.addSeparator();
    }
}

// Enables the window again however the scan ends.
class TDisabledWhile {
public:
    // This object must be declared before TOpenSource in ScanImageClick. Members are destroyed in
    // reverse order, so the scanner source closes first and only then is the window enabled again.
    explicit TDisabledWhile(QWidget& window) : m_window(window) { m_window.setEnabled(false); }
    ~TDisabledWhile() { m_window.setEnabled(true); }

private:
    QWidget& m_window;
};

// Closes the scanner's source however the acquisition ends.
class TOpenSource {
public:
    explicit TOpenSource(TScanner& scanner) : m_scanner(scanner)
    {
        // A constructor that throws never gets its destructor run, so the close has to happen here
        // before the error is passed on.
        try {
            m_scanner.OpenSource();
        } catch (...) {
            m_scanner.CloseSource(); // a source half opened is closed too
            throw;
        }
    }
    ~TOpenSource() { m_scanner.CloseSource(); }

private:
    TScanner& m_scanner;
};
} // namespace

// The type is lowered before the lookup, so "IMAGE/PNG" matches while "image/webp" does not. The
// list is built once, on the first call.
bool KelOpensInImageEditor(const QString& mimeType)
{
    static const QStringList images {QStringLiteral("image/bmp"), QStringLiteral("image/gif"),
                                     QStringLiteral("image/jpeg"), QStringLiteral("image/tiff"),
                                     QStringLiteral("image/x-icon"), QStringLiteral("image/png"),
                                     QStringLiteral("image/x-ms-bmp"),
                                     // a PDF's pages show as images too; a change is saved as a page of its own
                                     QStringLiteral("application/pdf")};
    return images.contains(mimeType.toLower());
}

// A null connection falls back to the application's database connection. The undo copy starts as
// an empty graphic rather than null, so its IsEmpty checks need no null test.
TEditImageForm::TEditImageForm(QWidget* parent, TKelConnection* connection)
    : QDialog(parent),
      m_connection(connection ? connection : &KelApp()->DB->Connection),
      m_undoImage(std::make_unique<TDibGraphic>())
{
    setWindowTitle(FormCaption);
    setModal(true);
    setLayoutDirection(Qt::RightToLeft);
    resize(1056, 427);
    // Gives the shared scanner object the program's name before any scan can start.
    TScanner::Instance().SetProductName(QStringLiteral("برنامج الأرشفة"));

    ImageScrollBox = new TImageScrollBox(this);
    ImageScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ImageScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ImageScrollBox->SetZoomMode(zmFitWidth);
    ImageScrollBox->SetMaxZoom(MaxZoomPercent);
    // The viewer's progress on long operations goes to the top panel's bar.
    ImageScrollBox->OnProgress = [this](int percent) {
        ShowProgress(percent);
    };

    // Order matters here. BuildMenu and BuildToolBar read the action pointers that CreateActions
    // fills in, and ConnectViewer writes to the labels that BuildTopPanel creates.
    CreateActions();
    BuildMenu();
    BuildToolBar();
    BuildTopPanel();
    // Rows from top to bottom: menu bar, tool bar, top panel, then the splitter, which takes all
    // the spare height (stretch 1).
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu);
    layout->addWidget(ToolBar1);
    layout->addWidget(TopPanel);
    // The recognised-text pane starts hidden. Within the splitter, the picture gets three parts of
    // the width for each one part the text gets.
    RecognisedText = new TRecognisedTextPane(this);
    RecognisedText->hide();
    auto* pictureAndText = new QSplitter(Qt::Horizontal, this);
    pictureAndText->addWidget(ImageScrollBox);
    pictureAndText->addWidget(RecognisedText);
    pictureAndText->setStretchFactor(0, 3);
    pictureAndText->setStretchFactor(1, 1);
    layout->addWidget(pictureAndText, 1);
    ConnectViewer();
    // The annotations are built once the viewer is wired. They are handed the window and its
    // connection.
    m_annotations = std::make_unique<TEditorAnnotations>(*this, *m_connection);

    Timer = new QTimer(this);
    Timer->setInterval(TimerMs);
    connect(Timer, &QTimer::timeout, this, &TEditImageForm::UpdateCenteredMenu);
    Timer->start();
    // A clipboard change re-evaluates whether Paste is enabled.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TEditImageForm::UpdateCommandStates);

    // The window starts in annotation mode. A file named on the command line is opened last, once
    // every control it touches exists.
    SetMouseMode(mmAnnotation);
    UpdateCommandStates();
    UpdateCenteredMenu();
    OpenStartupArgument(QCoreApplication::arguments());
}

void TEditImageForm::OpenStartupArgument(const QStringList& arguments)
{
    // Argument 0 is the program itself. The second argument is opened only if it names an existing
    // file in a registered format; anything else is ignored without a message.
    if (arguments.size() > 1 && QFileInfo(arguments.at(1)).isFile()
        && TGraphicFormats::Instance().IsFileFormatRegistered(arguments.at(1)))
        OpenImageFile(arguments.at(1));
}

TEditImageForm::~TEditImageForm()
{
    // The annotations are released before the rest of the window is torn down, and an open
    // overview window is deleted here.
    m_annotations.reset();
    delete OverviewWindow;
}

// The caller's menu name is stored in the "Category" property. A null slot leaves the connection
// to the caller, as with Exit. Adding the action to the window keeps its shortcut active.
QAction* TEditImageForm::NewAction(const QString& caption, const QString& category, void (TEditImageForm::*slot)())
{
    auto* action = new QAction(caption, this);
    action->setProperty("Category", category);
    if (slot)
        connect(action, &QAction::triggered, this, slot);
    addAction(action); // its shortcut works wherever the focus is in the window
    return action;
}

void TEditImageForm::CreateActions()
{
    const QString file = QStringLiteral("mFile"), edit = QStringLiteral("mEdit"), view = QStringLiteral("mView");
    const QString rotate = QStringLiteral("mRotate"), annotation = QStringLiteral("mAnnotation");
    const QString mouse = QStringLiteral("mMouseType"), scan = QStringLiteral("mScan");
    actnPrintSetup = NewAction(QStringLiteral("إعدادات الطباعة"), file, &TEditImageForm::PrintSetupClick);
    actnPrint = NewAction(QStringLiteral("طباعة"), file, &TEditImageForm::PrintClick);
    actnExport = NewAction(QStringLiteral("تصدير"), file, &TEditImageForm::ExportClick);
    actnExit = NewAction(QStringLiteral("إغلاق"), file);
    connect(actnExit, &QAction::triggered, this, &QWidget::close);
    actnUndo = NewAction(QStringLiteral("تراجع"), edit, &TEditImageForm::UndoClick);
    actnUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    actnCopy = NewAction(QStringLiteral("نسخ"), edit, &TEditImageForm::CopyClick);
    actnCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    actnPaste = NewAction(QStringLiteral("لصق"), edit, &TEditImageForm::PasteClick);
    actnPaste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    actnCentered = NewAction(QStringLiteral("صورة متمركزة"), view, &TEditImageForm::CenteredClick);
    actnCentered->setCheckable(true);
    actnGeneralView = NewAction(QStringLiteral("نظرة عامة"), view, &TEditImageForm::GeneralViewClick);
    actnGeneralView->setCheckable(true);
    actnRecognisedText = NewAction(QStringLiteral("النص المستخرج"), view, &TEditImageForm::RecognisedTextClick);
    actnRecognisedText->setCheckable(true);
    // Each entry pairs the member to fill with its caption and zoom mode. The init-capture copies
    // the mode, so each action keeps its own mode.
    const std::pair<QAction**, std::pair<QString, TZoomMode>> zooms[] = {
        {&actnRealSize, {QStringLiteral("الحجم الحقيقي"), zmOriginalSize}},
        {&actnFullPage, {QStringLiteral("كامل الصفحة"), zmFullPage}},
        {&actnSuiteWidth, {QStringLiteral("ملائمة العرض"), zmFitWidth}},
        {&actnSuiteHeight, {QStringLiteral("ملائمة الإرتفاع"), zmFitHeight}},
        {&actnSuitePage, {QStringLiteral("ملائمة الصفحة"), zmFitToPage}},
    };
    for (const auto& [action, zoom] : zooms) {
        *action = NewAction(zoom.first, view);
        connect(*action, &QAction::triggered, this, [this, mode = zoom.second] { ImageScrollBox->SetZoomMode(mode); });
    }
    // The caption is built from the angle, so 90.0 gives "90 درجة". The lambda holds a copy of the
    // angle for RotateBy.
    for (const auto& [action, angle] :
         {std::pair {&actnRotate90, 90.0}, std::pair {&actnRotate180, 180.0}, std::pair {&actnRotate270, 270.0}}) {
        *action = NewAction(QStringLiteral("%1 درجة").arg(int(angle)), rotate);
        connect(*action, &QAction::triggered, this, [this, angle = angle] { RotateBy(angle); });
    }
    // These annotation entries get no slot here, apart from Burn, which keeps an undo copy first.
    actnAnnotNote = NewAction(QStringLiteral("إضافة ملاحظة"), annotation);
    actnAnnotRectangle = NewAction(QStringLiteral("إخفاء معلومة"), annotation);
    actnAnnotRectangleHlght = NewAction(QStringLiteral("تحديد وتعليم"), annotation);
    actnAnnotLine = NewAction(QStringLiteral("إضافة خط"), annotation);
    actnAnnotText = NewAction(QStringLiteral("إضافة نص"), annotation);
    actnAnnotImage = NewAction(QStringLiteral("إضافة صورة"), annotation);
    actnAnnotBurn = NewAction(QStringLiteral("جعل التعليقات دائمة"), annotation, &TEditImageForm::KeepPageBeforeBurn);
    actnAnnotSave = NewAction(QStringLiteral("حفظ التعليقات"), annotation);

    // A QActionGroup is exclusive by default, so checking one mouse mode unchecks the others.
    m_mouseModes = new QActionGroup(this);
    const std::pair<QAction**, std::pair<QString, TMouseMode>> modes[] = {
        {&actnMouseAnnotation, {QStringLiteral("تعليق على الصورة"), mmAnnotation}},
        {&actnMouseSelection, {QStringLiteral("اختيار"), mmRubberband}},
        {&actnMouseInsert, {QStringLiteral("ادرا&ج"), mmDrag}},
        {&actnMouseQuickSelect, {QStringLiteral("اختيار سري&ع"), mmQuickSelect}},
    };
    for (const auto& [action, mode] : modes) {
        *action = NewAction(mode.first, mouse);
        (*action)->setCheckable(true);
        m_mouseModes->addAction(*action);
        connect(*action, &QAction::triggered, this, [this, mode = mode.second] { SetMouseMode(mode); });
    }
    actnSelectScanner = NewAction(QStringLiteral("اختيار الماسح الضوئي"), scan, &TEditImageForm::SelectScannerClick);
    actnScanImage = NewAction(QStringLiteral("سحب من الماسح الضوئي"), scan, &TEditImageForm::ScanImageClick);

    // These are aliases of actions already created, not new actions. BuildMenu and
    // UpdateCenteredMenu use them under these names.
    CenteredMenu = actnCentered;
    OverviewPanelMenu = actnGeneralView;
    menuMouseSelect = actnMouseSelection;
    menuMouseAnnotate = actnMouseAnnotation;
    menuMouseInsert = actnMouseInsert;
    menuMouseQuickSelect = actnMouseQuickSelect;
}

void TEditImageForm::BuildMenu()
{
    MainMenu = new QMenuBar(this);
    MainMenu->setLayoutDirection(Qt::RightToLeft);
    // Each menu title comes with its entries in order, and nullptr marks a separator. The "&" in a
    // title marks its keyboard mnemonic.
    const std::pair<QString, QList<QAction*>> menus[] = {
        {QStringLiteral("&ملف"), {actnPrintSetup, actnPrint, nullptr, actnExport, nullptr, actnExit}},
        {QStringLiteral("&تحرير"), {actnUndo, nullptr, actnCopy, actnPaste}},
        {QStringLiteral("&عرض"),
         {CenteredMenu, nullptr, OverviewPanelMenu, actnRecognisedText, nullptr, actnRealSize, actnFullPage, actnSuiteWidth,
          actnSuiteHeight, actnSuitePage}},
        {QStringLiteral("تد&وير الصورة"), {actnRotate90, actnRotate180, actnRotate270}},
        {QStringLiteral("تع&ليق"),
         {actnAnnotNote, actnAnnotRectangle, actnAnnotRectangleHlght, actnAnnotLine, actnAnnotText, actnAnnotImage,
          nullptr, actnAnnotBurn, actnAnnotSave}},
        {QStringLiteral("نمط الف&أرة"),
         {menuMouseSelect, menuMouseAnnotate, nullptr, menuMouseInsert, menuMouseQuickSelect}},
        {QStringLiteral("س&حب صورة"), {actnSelectScanner, nullptr, actnScanImage}},
    };
    for (const auto& [title, entries] : menus) {
        AddEntries(*MainMenu->addMenu(title), entries);
    }
}

void TEditImageForm::BuildToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const QList<QAction*> buttons {actnAnnotNote,       actnAnnotRectangleHlght,
                                   actnAnnotRectangle,  actnAnnotLine,
                                   actnAnnotImage,      nullptr,
                                   actnMouseAnnotation, nullptr,
                                   actnMouseSelection,  actnAnnotText,
                                   actnAnnotBurn};
    // Each button as wide as its caption: eleven buttons of a fixed width would push the last
    // ones out of a window of the editor's width.
    AddEntries(*ToolBar1, buttons);
}

void TEditImageForm::BuildTopPanel()
{
    TopPanel = new QWidget(this);
    // The panel has a fixed height of 25. The width and height labels are wide enough for six
    // digits.
    TopPanel->setFixedHeight(25);
    auto* layout = new QHBoxLayout(TopPanel);
    layout->setContentsMargins(4, 0, 4, 0);
    XLbl = new QLabel(TopPanel);
    YLbl = new QLabel(TopPanel);
    for (QLabel* size : {XLbl, YLbl}) // room for any size, so that a new size moves nothing
        size->setMinimumWidth(size->fontMetrics().horizontalAdvance(QStringLiteral("000000")));
    BandLabel = new QLabel(TopPanel);
    ZoomEdit = new QLineEdit(QStringLiteral("1"), TopPanel);
    ZoomEdit->setMaxLength(3);
    ZoomEdit->setFixedWidth(40);
    ZoomUpDown = new TUpDown(TopPanel);
    ZoomUpDown->SetAssociate(ZoomEdit);
    // The zoom edit's three characters match the spinner's upper limit of 999. The page range
    // stays 1..1 until ShowPageCount sets it from the opened file.
    ZoomUpDown->SetRange(5, 999);
    ZoomUpDown->SetPosition(100);
    PageLbl = new QLabel(QStringLiteral("&صفحة"), TopPanel);
    PageEdit = new QLineEdit(QStringLiteral("1"), TopPanel);
    PageEdit->setMaxLength(5);
    PageEdit->setFixedWidth(50);
    PageLbl->setBuddy(PageEdit);
    PageUpDown = new TUpDown(TopPanel);
    PageUpDown->SetAssociate(PageEdit);
    PageUpDown->SetRange(1, 1);
    // With Wrap on, stepping past the last page goes back to the first.
    PageUpDown->Wrap = true;
    ProgressBar = new QProgressBar(TopPanel);
    ProgressBar->setFixedWidth(150);
    ProgressBar->hide();
    for (QWidget* control :
         {static_cast<QWidget*>(XLbl), static_cast<QWidget*>(YLbl), static_cast<QWidget*>(BandLabel)})
        layout->addWidget(control);
    for (QWidget* control : std::initializer_list<QWidget*> {ZoomEdit, ZoomUpDown, PageLbl, PageEdit, PageUpDown}) {
        layout->addWidget(control);
        // The zoom and page controls start hidden. ShowPageCount shows the page controls only when
        // a file has more than one page.
        control->hide();
    }
    layout->addStretch(1);
    layout->addWidget(ProgressBar);

    connect(ZoomEdit, &QLineEdit::textChanged, this, [this] {
        // When the viewer reports a zoom, it writes the edit, and that fires textChanged. The flag
        // stops that text from being sent back to the viewer as a new, rounded zoom request.
        if (!m_showingZoom)
            ZoomFromEdit();
    });
    connect(PageEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Only a number in 1..m_pageCount that differs from the current page changes page. With
        // four pages, "7" and an empty edit are ignored, while typing "3" on page 1 shows page 3.
        bool isNumber = false;
        const int page = text.toInt(&isNumber);
        if (isNumber && page >= 1 && page <= m_pageCount && page != CurrentPage())
            ShowPage(page);
    });
}

void TEditImageForm::ConnectViewer()
{
    connect(ImageScrollBox, &TImageScrollBox::OnRedraw, this, [this] {
        // After each redraw, the labels show the shown graphic's width and height.
        XLbl->setText(QString::number(ImageScrollBox->Graphic().Width()));
        YLbl->setText(QString::number(ImageScrollBox->Graphic().Height()));
    });
    connect(ImageScrollBox, &TImageScrollBox::OnRubberbandChange, this, [this](const QRect& band) {
        // QRect's right() and bottom() are inclusive, so 1 is added to each. A band at (10,20)
        // that is 30 by 40 reads "(10,20),(40,60)". A null or all-zero band clears the label.
        const int left = band.left(), top = band.top(), right = band.right() + 1, bottom = band.bottom() + 1;
        BandLabel->setText(band.isNull() || (left == 0 && top == 0 && right == 0 && bottom == 0)
                               ? QString()
                               : QStringLiteral("(%1,%2),(%3,%4)").arg(left).arg(top).arg(right).arg(bottom));
    });
    connect(ImageScrollBox, &TImageScrollBox::OnZoomChange, this, [this] {
        m_showingZoom = true; // shown, not asked for again
        // The viewer's zoom is rounded to a whole percent, so 33.3 shows as "33".
        ZoomEdit->setText(QString::number(std::lround(ImageScrollBox->ZoomPercent())));
        m_showingZoom = false;
    });
    // Just before the viewer writes a graphic, the archive's save options are applied to it.
    connect(ImageScrollBox, &TImageScrollBox::OnBeforeSave, this,
            [](TDibGraphic& writer) { ApplyArchiveSaveOptions(writer); });
    connect(ImageScrollBox, &TImageScrollBox::OnQuickSelect, this, &TEditImageForm::QuickSelected);
}

// ---- entry operations

void TEditImageForm::OpenArchiveImage(const QVariant& fileId, const QVariant& /*docId*/)
{
    // The file is read into a local first and moved in only after the read succeeds. A failed read
    // leaves the image already open untouched. The document id is not used.
    TEditedImage image;
    image.FileId = fileId;
    KelEditorStore::readArchiveFile(*m_connection, fileId, image);
    m_image = std::move(image);
    ShowOpenedFile(ImageCountOf(m_image));
    SetMouseMode(mmAnnotation);
    Q_EMIT ArchiveFileOpened(m_image.FileId);
}

void TEditImageForm::OpenImageFile(const QString& path)
{
    setWindowTitle(path);
    // The wait cursor is restored both when opening fails and when it succeeds. On failure, the
    // error is passed on after the cursor is restored.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        TGraphicFormats::Instance().CreateForFileName(path); // an unregistered format is refused here
        m_image = KelDiskImage(path);
        ShowOpenedFile(ImageCountOf(m_image));
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    // Until the editor shows, its viewer has no size of its own: the zoom the edit mirrors was fitted to
    // nothing, and taking it over would pin the picture small in a corner. The viewer keeps its fit then,
    // as for a file opened from the archive.
    if (ImageScrollBox->isVisible())
        ZoomFromEdit();
}

int TEditImageForm::ImageCountOf(const TEditedImage& image)
{
    // No stored bytes gives 0 pages. A format that may hold pages asks the registry for its count,
    // and any other format counts as 1.
    if (image.Original.isEmpty())
        return 0;
    return image.MayHoldPages() ? TGraphicFormats::Instance().ImageCount(image.Original, image.Source()) : 1;
}

void TEditImageForm::SetNewImageContext(const QVariant& fileId, const QVariant& docId, const QVariant& projectId)
{
    // Only the ids change. The shown picture, the page and the modified flag stay as they are.
    m_image.FileId = fileId;
    m_image.DocId = docId;
    m_image.ProjectId = projectId;
}

void TEditImageForm::ShowOpenedFile(int pages)
{
    // The count has to be set before ShowPageCount reads it. A file with no pages clears the
    // viewer instead of loading page 1.
    m_pageCount = pages;
    SetModified(false);
    PageUpDown->SetPosition(1);
    ShowPageCount();
    if (pages > 0)
        LoadPage(1);
    else
        ImageScrollBox->Clear();
}

void TEditImageForm::ShowPageCount()
{
    // The lower bound of 1 keeps the range valid when a file has no pages. The page controls show
    // only for more than one page.
    PageUpDown->SetRange(1, std::max(1, m_pageCount));
    for (QWidget* control : std::initializer_list<QWidget*> {PageLbl, PageEdit, PageUpDown})
        control->setVisible(m_pageCount > 1);
}

void TEditImageForm::ShowPage(int page)
{
    // Saving may have made the page a file of its own, with no other pages to go to.
    if (page != CurrentPage() && (!ConfirmSaveBeforeLeave() || page > m_pageCount)) {
        PageUpDown->SetPosition(CurrentPage());
        return;
    }
    LoadPage(page);
}

void TEditImageForm::LoadPage(int page)
{
    // The page argument is 1-based, while Load and m_image.Page count from 0, so page 3 is index
    // 2.
    ImageScrollBox->SetGraphic(TGraphicFormats::Instance().Load(m_image.Original, m_image.Source(), page - 1));
    m_image.Page = page - 1;
    // The loaded page counts as unchanged, and the text pane shows this page's text. PageChanged
    // reports the 1-based number.
    m_undoImage->Clear(); // an undo belongs to the page it was made on
    PageUpDown->SetPosition(page);
    SetModified(false);
    UpdateCommandStates();
    ShowRecognisedText();
    Q_EMIT PageChanged(page);
}

// ---- saving

bool TEditImageForm::ConfirmSaveBeforeLeave()
{
    // Nothing is asked for an empty viewer, an unchanged picture or a read-only window.
    if (ImageScrollBox->IsEmpty() || !m_modified || m_readOnly)
        return true;
    switch (KelDialogs().message(this, TKelDialogs::Kind::Question, windowTitle(), UnsavedQuestion,
                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
    case QMessageBox::Yes:
        // Yes saves before returning true. If the save throws, the error leaves this call instead
        // of returning a result.
        SavePictToDBClick();
        return true;
    case QMessageBox::No:
        return true;
    // Cancel, or closing the message box, keeps the current picture.
    default:
        return false;
    }
}

void TEditImageForm::SavePictToDBClick()
{
    if (ImageScrollBox->IsEmpty() || m_readOnly)
        return;
    // A non-empty notice means the save stored the page as a file of its own, so the page controls
    // are hidden with a count of 1.
    const QString notice = KelSaveEditedImage(*m_connection, m_image, ImageScrollBox->Graphic());
    if (!notice.isEmpty()) {
        m_pageCount = 1; // the page now is a file of its own
        ShowPageCount();
        KelDialogs().message(this, TKelDialogs::Kind::Information, windowTitle(), notice);
    }
    SetModified(false);
    // ImageSaved is emitted only for a picture from the archive, not for a disk file.
    if (m_image.DiskFile.isEmpty())
        Q_EMIT ImageSaved(m_image.FileId);
}

qlonglong TEditImageForm::InsertArchiveFileRow(const QVariant& docId, const QVariant& projectId,
                                               const TImageSaveFormat& format)
{
    // The third argument is passed as a null QVariant.
    return KelEditorStore::insertArchiveFileRow(*m_connection, docId, projectId, QVariant(), format);
}

void TEditImageForm::reject()
{
    // Escape and the close button both end here. The window stays open when ConfirmSaveBeforeLeave
    // returns false.
    if (ConfirmSaveBeforeLeave())
        QDialog::reject();
}

void TEditImageForm::SetModified(bool modified)
{
    m_modified = modified;
}

// ---- commands

void TEditImageForm::ShowProgress(int percent)
{
    // A value of 100 or more means the operation is done, so the bar is hidden. For example, 40
    // shows the bar at 40.
    if (percent >= 100) {
        ProgressBar->hide();
        return;
    }
    ProgressBar->setValue(percent);
    ProgressBar->show();
}

void TEditImageForm::ZoomFromEdit()
{
    bool isNumber = false;
    const int percent = ZoomEdit->text().toInt(&isNumber);
    // Text that is not a number, such as an empty edit, zooms to 100 percent.
    ImageScrollBox->SetZoomPercent(isNumber ? percent : 100);
}

void TEditImageForm::SetMouseMode(TMouseMode mode)
{
    ImageScrollBox->SetMouseMode(mode);
    // Only rubber-band mode shows the animated selection and its handles.
    const bool selecting = mode == mmRubberband;
    ImageScrollBox->AnimatedSelection = selecting;
    ImageScrollBox->SelectionHandles = selecting;
    if (mode != mmDrag)
        ImageScrollBox->SetCentered(false); // only a dragged image may be centred
    // The check marks are set explicitly because this method is called from code as well as from a
    // click on the entry.
    for (QAction* action : m_mouseModes->actions())
        action->setChecked(false);
    const std::pair<TMouseMode, QAction*> items[] = {{mmAnnotation, actnMouseAnnotation},
                                                     {mmRubberband, actnMouseSelection},
                                                     {mmDrag, actnMouseInsert},
                                                     {mmQuickSelect, actnMouseQuickSelect}};
    for (const auto& [itemMode, action] : items)
        action->setChecked(itemMode == mode);
    UpdateCommandStates();
    UpdateCenteredMenu();
}

void TEditImageForm::SetPermissions(bool mayAnnotate, bool mayPrint)
{
    // These flags are read by UpdateCommandStates, which runs again here so the entries follow
    // them at once.
    m_mayAnnotate = mayAnnotate;
    m_mayPrint = mayPrint;
    UpdateCommandStates();
}

void TEditImageForm::SetMayReadRecognisedText(bool may)
{
    m_mayReadText = may;
    // Withdrawing the right hides a pane that is already open.
    if (!may)
        RecognisedText->hide();
    UpdateCommandStates();
}

void TEditImageForm::RecognisedTextClick()
{
    RecognisedText->setVisible(actnRecognisedText->isChecked());
    ShowRecognisedText();
}

void TEditImageForm::ShowRecognisedText()
{
    // Only a visible pane fetches text, for the stored file and the current page.
    if (RecognisedText->isVisible())
        RecognisedText->ShowPage(*m_connection, m_image.FileId, CurrentPage());
}

void TEditImageForm::SetReadOnly()
{
    m_readOnly = true;
    // Read-only removes annotating but keeps the printing right. ConfirmSaveBeforeLeave and
    // SavePictToDBClick also do nothing once m_readOnly is set.
    SetPermissions(false, m_mayPrint);
}

void TEditImageForm::UpdateCommandStates()
{
    const bool hasImage = !ImageScrollBox->IsEmpty();
    actnPrintSetup->setEnabled(m_mayPrint);
    actnPrint->setEnabled(hasImage && m_mayPrint);
    // Export needs the picture to have an archive file id.
    actnExport->setEnabled(!m_image.FileId.toString().isEmpty());
    actnCopy->setEnabled(hasImage);
    // Only a stored file's pages are recognised.
    actnRecognisedText->setEnabled(m_mayReadText && m_image.DiskFile.isEmpty() && !m_image.FileId.toString().isEmpty());
    actnRecognisedText->setChecked(RecognisedText->isVisible());
    // Undo holds a single copy, so it is enabled only while that copy holds a graphic.
    actnUndo->setEnabled(!m_undoImage->IsEmpty());
    actnPaste->setEnabled(TImageScrollBox::ClipboardHasBitmap());
    const bool annotating = ImageScrollBox->MouseMode() == mmAnnotation;
    // These entries need both annotation mouse mode and the right to annotate. The highlight
    // rectangle and Save Annotations need only the right.
    for (QAction* action :
         {actnAnnotNote, actnAnnotRectangle, actnAnnotLine, actnAnnotText, actnAnnotImage, actnAnnotBurn})
        action->setEnabled(annotating && m_mayAnnotate);
    actnAnnotRectangleHlght->setEnabled(m_mayAnnotate);
    actnAnnotSave->setEnabled(m_mayAnnotate);
}

void TEditImageForm::UpdateCenteredMenu()
{
    // The Centred entry can be used only in drag mode. The timer keeps its check mark in step with
    // the viewer.
    CenteredMenu->setEnabled(ImageScrollBox->MouseMode() == mmDrag);
    CenteredMenu->setChecked(ImageScrollBox->Centered());
}

void TEditImageForm::PrintSetupClick()
{
    // The dialog edits the same printer that PrintClick falls back on.
    QPrintDialog dialog(&Printer(), this);
    KelDialogs().exec(dialog);
}

void TEditImageForm::ExportClick()
{
    if (m_image.FileId.toString().isEmpty())
        throw EKelError(QStringLiteral("لا يصدر إلا ملف محفوظ في الأرشيف: احفظ الصورة أولاً"));
    // The marks are copied now. The callback returns that same set for whatever file id it is
    // asked about. An EKelAbort is swallowed, and any other error passes on.
    const TAnnotationMarks marks = m_annotations->Layer().Marks();
    try {
        KelRunExport(this, *m_connection, {m_image.FileId}, QVariant(), [marks](const QVariant&) { return marks; });
    } catch (const EKelAbort&) {
        // cancelled: nothing written, nothing to report
    }
}

void TEditImageForm::PrintClick()
{
    TPrintOptionForm options(this);
    if (KelDialogs().exec(options) != QDialog::Accepted)
        return;
    // A PrinterDevice, when set, is used instead of the window's own printer. Width and height
    // come from the options in inches.
    const auto printer = PrinterDevice ? std::make_unique<TDibGraphicPrinter>(PrinterDevice())
                                       : std::make_unique<TDibGraphicPrinter>(Printer());
    printer->SetSizeMode(options.SizeMode());
    printer->Width = options.WidthInches();
    printer->Height = options.HeightInches();
    printer->ManageJob = true;
    printer->Title = PrintTitle;
    printer->Print(ImageScrollBox->Graphic());
}

QPrinter& TEditImageForm::Printer()
{
    // The printer is created on first use only.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(); // asks the print system: only when printing
    return *m_printer;
}

void TEditImageForm::UndoClick()
{
    if (m_undoImage->IsEmpty())
        return;
    // Undo restores the kept copy and then clears it, so a second Undo does nothing. The modified
    // flag is left as it is.
    ImageScrollBox->AssignGraphic(*m_undoImage);
    m_undoImage->Clear();
    UpdateCommandStates();
}

void TEditImageForm::CopyClick()
{
    ImageScrollBox->CopyToClipboard();
}

void TEditImageForm::PasteClick()
{
    // Pasting replaces the shown picture, so unsaved changes are offered for saving first. The
    // undo copy is taken before the paste, and the picture counts as changed only when the paste
    // succeeds.
    if (!ConfirmSaveBeforeLeave() || !TImageScrollBox::ClipboardHasBitmap())
        return;
    m_undoImage = ImageScrollBox->Graphic().Clone();
    if (ImageScrollBox->PasteFromClipboard()) {
        SetModified(true);
        Q_EMIT ImagePasted();
    }
    UpdateCommandStates();
}

void TEditImageForm::CenteredClick()
{
    ImageScrollBox->SetCentered(CenteredMenu->isChecked());
}

void TEditImageForm::GeneralViewClick()
{
    if (OverviewWindow) {
        delete OverviewWindow;
    } else {
        // The overview is given the viewer as its source.
        OverviewWindow = new TOverviewForm(this);
        OverviewWindow->Panel()->SetSource(ImageScrollBox);
        OverviewWindow->show();
    }
    OverviewPanelMenu->setChecked(bool(OverviewWindow));
}

void TEditImageForm::RotateBy(double angle)
{
    if (ImageScrollBox->IsEmpty())
        return;
    // The current picture is kept for Undo. The rotation reads from that copy and writes into a
    // fresh clone, which then replaces the shown graphic.
    m_undoImage = ImageScrollBox->Graphic().Clone();
    std::unique_ptr<TDibGraphic> turned = ImageScrollBox->Graphic().Clone();
    TRotateTransform rotation(angle);
    rotation.OnProgress = [this](int percent) {
        ShowProgress(percent);
    };
    rotation.Apply(*m_undoImage, *turned);
    ImageScrollBox->SetGraphic(std::move(turned));
    SetModified(true);
    UpdateCommandStates();
}

void TEditImageForm::KeepPageBeforeBurn()
{
    // This runs on the Burn entry. It keeps the page as it is for Undo and marks the picture
    // changed.
    m_undoImage = ImageScrollBox->Graphic().Clone();
    SetModified(true);
    UpdateCommandStates();
}

void TEditImageForm::QuickSelected(const QRect& /*imageRect*/)
{
    // The selected rectangle is not used. Only a Yes copies the viewer's current selection to the
    // clipboard.
    if (KelDialogs().message(this, TKelDialogs::Kind::Question, windowTitle(), QuickSelectQuestion,
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes)
        ImageScrollBox->CopySelectionToClipboard();
}

void TEditImageForm::SelectScannerClick()
{
    // Without a scanner, the user gets a message instead of the source dialog.
    if (TScanner::Instance().Available())
        TScanner::Instance().SelectSource();
    else
        KelDialogs().message(this, TKelDialogs::Kind::Information, windowTitle(), NoScannerToSelect);
}

void TEditImageForm::ScanImageClick()
{
    // A scan replaces the shown picture, so unsaved changes are offered for saving first.
    if (!ConfirmSaveBeforeLeave())
        return;
    TScanner& scanner = TScanner::Instance();
    if (!scanner.Available()) {
        KelDialogs().message(this, TKelDialogs::Kind::Information, windowTitle(), NoScannerToScan);
        return;
    }
    TScanInfo info;
    // The window stays disabled for the whole acquisition. Resolution and pixel type come from the
    // ScanDotsPerInch and ScanPixelType settings, and the scanner's own dialog is not shown.
    TDisabledWhile disabled(*this);
    scanner.ShowUserInterface = false;
    scanner.XResolution = ScanDotsPerInch;
    scanner.YResolution = ScanDotsPerInch;
    scanner.SetPixelType(ScanPixelType);
    scanner.UseFeeder = true; // the feeder when one is loaded, the flatbed otherwise
    TOpenSource source(scanner);
    // Each page the scanner delivers goes to ScannedPageArrived with its resolution.
    scanner.Acquire(
        info,
        [this](QObject*, std::unique_ptr<TDibGraphic> page, double x, TScanInfo& pageInfo, double y) {
            ScannedPageArrived(std::move(page), x, pageInfo, y);
        },
        this);
}

void TEditImageForm::ScannedPageArrived(std::unique_ptr<TDibGraphic> page, double xResolution, TScanInfo&,
                                        double yResolution)
{
    // Each arriving page replaces the one shown before it and is marked changed. The zoom typed in
    // the edit is applied again.
    page->SetResolution(xResolution, yResolution);
    ImageScrollBox->SetGraphic(std::move(page));
    SetModified(true);
    ZoomFromEdit();
    UpdateCommandStates();
}
