/*
 * Builds the project documents workspace: a project tree with a lookup box, the chosen project's
 * documents, the chosen document's folders and files beside a folder tree, and the chosen file's
 * versions. The four TKelSet lists are chained. Scrolling one list reopens the next, whose
 * BeforeOpen reads the parent's key, so one scroll among the projects carries down to the
 * versions. Rights are read again on each project scroll. They enable the mapped buttons, feed the
 * list parameters and are checked again in the lists' write events. A command that ends with
 * nothing done throws EKelAbort.
 */
#include "archive/zprojectdocsU.h"

#include "archive/AddFolderForm.h"
#include "archive/AddSunU.h"
#include "archive/ArchiveStoreU.h"
#include "archive/DocumentContentsU.h"
#include "archive/FileExtractU.h"
#include "archive/FileIntakeU.h"
#include "archive/FolderImportU.h"
#include "archive/StoredFileU.h"
#include "archive/TemplateUnit.h"
#include "archive/editor/EditImageFormU.h"
#include "archive/export/ExportDialogU.h"
#include "archive/search/DocumentSearchTextU.h"
#include "archive/stack/StackFileU.h"
#include "archive/stack/StackReviewU.h"
#include "core/KelAppU.h"
#include "core/KelDialogsU.h"
#include "core/KelSetU.h"
#include "core/VyLogU.h"
#include "db/KelErrorsU.h"
#include "db/KelSequencesU.h"
#include "db/KelTextLimitsU.h"
#include "framework/grid/DoxDBGrid.h"
#include "framework/mainform/KelFormAppU.h"
#include "framework/lookup/KelLookUpU.h"
#include "framework/mainform/KelPagesU.h"
#include "framework/controls/KelDBEditU.h"
#include "framework/controls/KelStandardU.h"
#include "framework/tree/KelTreeU.h"
#include "framework/actions/KelactionsU.h"
#include "imaging/formats/GraphicFormatsU.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QSplitter>
#include <QStandardPaths>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

const QString Tzprojectdocsf::ChildrenRefusal = QStringLiteral("هذا المشروع له أبناء و لا يمكن حذفه");
const QString Tzprojectdocsf::NoProjectRefusal = QStringLiteral("لا يوجد مشروع محدد: أضف مشروعاً أو اختر واحداً من الشجرة أولاً");
const QString Tzprojectdocsf::NoTemplateRefusal = QStringLiteral("لا يوجد نموذج مستند لهذا المشروع ولا لأي مشروع فوقه");
const QString Tzprojectdocsf::NoProjectFound = QStringLiteral("لا يوجد مشروع يطابق «%1»");
const QString Tzprojectdocsf::NoDocumentRefusal = QStringLiteral("لا يوجد مستند محدد: اختر مستنداً أولاً ثم أضف إليه المجلدات والملفات");
// %1 is filled with the document's file count in DeleteDocument.
const QString Tzprojectdocsf::DocumentDeleteQuestion =
    QStringLiteral("هل تريد حذف المستند المحدد؟ يحتوي المستند على %1 ملف، وستحذف معه مجلداته وملفاته وإصداراتها وبيانات قالبه.");
const QString Tzprojectdocsf::CycleRefusal = QStringLiteral("لا يمكن نقل المشروع إلى نفسه أو إلى أحد فروعه");
const QString Tzprojectdocsf::NoScannerNotice = QStringLiteral("A scanner is not configured on your computer");
const QString Tzprojectdocsf::OutputFileCaption = QStringLiteral("اسم ملف المخرجات");
// Settings key read by stackReviewWanted and written from stackReviewMenu as T or F.
const QString Tzprojectdocsf::StackReviewSetting = QStringLiteral("ReviewStacks");
const QString Tzprojectdocsf::StackReviewCaption = QStringLiteral("مراجعة الصفحات قبل التخزين");

namespace {
void reopen(TKelSet& set)
{
    // Close then Open runs the list's statement again. Its BeforeOpen reads the parameters afresh,
    // and since opening scrolls to the first row, its AfterScroll reopens the lists below it.
    set.Close();
    set.Open();
}

QVariant keyOf(const TKelSet* set, const char* field = "ID")
{
    // A null QVariant when there is no list, or it is closed or empty. Callers test isValid() to
    // tell that no row is current.
    return set && set->Active() && !set->IsEmpty() ? set->Value(QString::fromLatin1(field)) : QVariant();
}

TKelSet* archiveList(QObject* owner, TKelConnection& connection, const QString& table, const QStringList& excluded,
                     const QString& statement)
{
    // Common setup of a child list on the archive user. The versions list passes an empty table,
    // so no table name is set for it.
    auto* set = new TKelSet(owner);
    set->setKelServerDB(&connection);
    set->setKelExcludFlds(excluded);
    set->setKelUser(connection.names().archive);
    if (!table.isEmpty())
        set->setKelTblName(table);
    set->setStatement(statement);
    return set;
}

QWidget* titledStrip(const QString& caption, QWidget* parent)
{
    auto* strip = new QLabel(caption, parent);
    // Highlight roles make the strip follow the palette.
    strip->setAutoFillBackground(true);
    strip->setBackgroundRole(QPalette::Highlight);
    strip->setForegroundRole(QPalette::HighlightedText);
    strip->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    return strip;
}
} // namespace

Tzprojectdocsf::Tzprojectdocsf(QWidget* parent) : TVyPmain(parent), ScanAcquirer(KelScannerAcquirer())
{
    TKelConnection& db = connection();
    VyQ->setKelServerDB(&db);
    VyQ->setKelExcludFlds({QStringLiteral("NodeName"), QStringLiteral("lvl"), QStringLiteral("PRNTID")});
    VyQ->setKelUser(db.names().archive);
    VyQ->setKelTblName(QStringLiteral("V_PROJECTS"));
    VyQ->setStatement(QStringLiteral("workspace.projects"));
    vyq2 = archiveList(this, db, QStringLiteral("VYPROJ_DOCS"),
                       {QStringLiteral("FULLTEXT"), QStringLiteral("prjname"), QStringLiteral("stsname"),
                        QStringLiteral("secname"), QStringLiteral("FILE_CO")},
                       QStringLiteral("workspace.documents"));
    VyQFolders = archiveList(this, db, QStringLiteral("VYPROJ_DOCS_FOLDERS"),
                             {QStringLiteral("BIN_ON_DB"), QStringLiteral("FILE_ON_SERVER")}, QStringLiteral("workspace.files"));
    qVersions = archiveList(this, db, QString(), {}, QStringLiteral("workspace.versions"));
    // Order matters. The grids bind to the lists made above, and declareActions needs the action
    // lists from buildLayout. chainLists sets the list events. declareRights comes last: it
    // matches existing actions by caption and kind, and it wraps the document list's BeforeDelete
    // set in chainLists.
    buildLayout();
    declareActions();
    chainLists();
    declareRights();
}

Tzprojectdocsf::~Tzprojectdocsf() = default;

TKelConnection& Tzprojectdocsf::connection() const
{
    // Looked up on each call. With no default connection for the process, every command that needs
    // one fails with EKelDBError.
    TKelConnection* db = TKelConnection::processDefault();
    if (!db)
        throw EKelDBError(QStringLiteral("لا يوجد اتصال بقاعدة البيانات"));
    return *db;
}

void Tzprojectdocsf::buildLayout()
{
    // Left of the splitter: the lookup box and the project tree. Right: the documents grid above a
    // second splitter, which holds the files pane (tree and grid) and a tab with the versions
    // grid.
    auto* split = new QSplitter(Qt::Horizontal, this);
    Body()->addWidget(split, 1);

    auto* projects = new QWidget(split);
    projects->setMinimumWidth(300);
    auto* projectsLayout = new QVBoxLayout(projects);
    projectsLayout->addWidget(new QLabel(QStringLiteral("اسم المشروع"), projects));
    zproject = new TDMZEditFind(projects);
    zproject->KelLookUp().TableName = QStringLiteral("{archive}.VYPROJECTS");
    zproject->KelLookUp().IDField = QStringLiteral("id");
    zproject->KelLookUp().NoField = QStringLiteral("id");
    zproject->setToolTip(QStringLiteral("أدخل حرف أو كلمة أو أكثر ثم اضغط ENTER للبحث ."));
    // A found project is located in the open list; the list is read again only when the project is
    // not in it.
    connect(zproject, &TKelLookEdit::OnFind, this, [this](QObject*, const QString& id) { showProject(id, false); });
    connect(zproject, &TKelLookEdit::OnNotFind, this, [this] { projectNotFound(zproject->text()); });
    projectsLayout->addWidget(zproject);
    KelDbTree1 = new TKelDbTree(projects);
    KelDbTree1->DBOpt = {QStringLiteral("ID"), QStringLiteral("prntid"), QStringLiteral("NodeName"), QStringLiteral("lvl")};
    projectsLayout->addWidget(KelDbTree1, 1);

    auto* main = new QWidget(split);
    auto* mainLayout = new QVBoxLayout(main);
    mainLayout->addWidget(titledStrip(QStringLiteral("مستندات المشروع"), main));
    VyGrid1 = new TDoxDBGrid(main);
    VyGrid1->setObjectName(QStringLiteral("VyGrid1"));
    VyGrid1->setDataSet(vyq2);
    VyGrid1->setReadOnly(true);
    VyGrid1->setColumns({{QStringLiteral("NAME"), QStringLiteral("الاسم"), 75},
                         {QStringLiteral("NO"), QStringLiteral("رقم المستند"), 75},
                         {QStringLiteral("NOTES"), QStringLiteral("ملاحظات"), 75},
                         {QStringLiteral("prjname"), QStringLiteral("اسم المشروع"), 75},
                         {QStringLiteral("stsname"), QStringLiteral("حالة الوثيقة"), 75},
                         {QStringLiteral("secname"), QStringLiteral("مستوى السرية"), 75},
                         {QStringLiteral("ISDELETED"), QStringLiteral("محذوفة؟"), 75, false, true},
                         {QStringLiteral("ISACTIVE"), QStringLiteral("فعالة؟"), 75, false, true},
                         {QStringLiteral("VYCRT_USER"), QStringLiteral("منشئ الملف"), 65},
                         {QStringLiteral("VYCRT_DAT"), QStringLiteral("تاريخ الانشاء"), 52},
                         {QStringLiteral("VYUPDT_USER"), QStringLiteral("معدل المستند"), 65},
                         {QStringLiteral("VYUPDT_DAT"), QStringLiteral("تاريخ التعديل"), 52},
                         {QStringLiteral("FILE_CO"), QStringLiteral("عدد الملفات"), 75},
                         {QStringLiteral("VIEWCO"), QStringLiteral("عدد مرات المشاهدة"), 75}});
    auto* lower = new QSplitter(Qt::Vertical, main);
    lower->addWidget(VyGrid1);
    auto* files = new QWidget(lower);
    auto* filesLayout = new QVBoxLayout(files);
    filesLayout->addWidget(titledStrip(QStringLiteral("المجلدات"), files));
    auto* filesRow = new QHBoxLayout();
    DoxDBGrid4 = new TDoxDBGrid(files);
    DoxDBGrid4->setObjectName(QStringLiteral("DoxDBGrid4"));
    DoxDBGrid4->setDataSet(VyQFolders);
    DoxDBGrid4->setReadOnly(true);
    DoxDBGrid4->setSelectionMode(QAbstractItemView::ExtendedSelection); // several files go out at once
    DoxDBGrid4->setColumns({{QStringLiteral("NAME"), QStringLiteral("اسم الملف أو المجلد"), 69},
                            {QStringLiteral("ISFOLDER"), QStringLiteral("هل هو ملجد"), 75, false, true},
                            {QStringLiteral("PATH"), QStringLiteral("مسار الملف أو المجلد على نظام الملفات"), 75},
                            {QStringLiteral("PRNT"), QStringLiteral("الأب"), 69},
                            {QStringLiteral("NOTES"), QStringLiteral("ملاحظات"), 75},
                            {QStringLiteral("VYCRT_USER"), QStringLiteral("اسم المستثمر الذي أنشأ السجل"), 75},
                            {QStringLiteral("VYCRT_DAT"), QStringLiteral("تاريخ إنشاء السجل"), 75},
                            {QStringLiteral("VYUPDT_USER"), QStringLiteral("اسم المستثمر الذي عدل السجل آخر مره"), 75},
                            {QStringLiteral("FILE_OR_LOB"), QStringLiteral("مكان التخزين"), 75},
                            {QStringLiteral("FILE_MIME"), QStringLiteral("نوع الملف المخزن"), 75},
                            {QStringLiteral("FILE_EXT"), QStringLiteral("اللاحقه"), 75}});
    KelDbTree2 = new TKelDbTree(files);
    KelDbTree2->setFixedWidth(183);
    // The folder tree is disabled: it shows the structure, while rows are chosen in the grid
    // beside it.
    KelDbTree2->setEnabled(false);
    KelDbTree2->DBOpt = {QStringLiteral("ID"), QStringLiteral("PRNT"), QStringLiteral("NAME"), QStringLiteral("ISFOLDER")};
    filesRow->addWidget(KelDbTree2);
    filesRow->addWidget(DoxDBGrid4, 1);
    filesLayout->addLayout(filesRow, 1);
    auto* tabs = new QTabWidget(lower);
    auto* versions = new QWidget(tabs);
    auto* versionsLayout = new QVBoxLayout(versions);
    DoxDBGrid1 = new TDoxDBGrid(versions);
    DoxDBGrid1->setDataSet(qVersions);
    DoxDBGrid1->setReadOnly(true);
    DoxDBGrid1->setColumns({{QStringLiteral("FILENAME"), QStringLiteral("اسم الملف"), 184},
                            {QStringLiteral("FILELINK"), QStringLiteral("رابط الملف"), 157},
                            {QStringLiteral("FILEFORMAT"), QStringLiteral("صيغة الملف"), 63},
                            {QStringLiteral("VYCRT_USER"), QStringLiteral("اسم منشئ الإصدار"), 102},
                            {QStringLiteral("VYCRT_DAT"), QStringLiteral("تاريخ الإنشاء"), 75},
                            {QStringLiteral("VIEWCO"), QStringLiteral("عدد مرات المشاهدة"), 109},
                            {QStringLiteral("DOWNLOADCO"), QStringLiteral("عدد مرات التحميل"), 106},
                            {QStringLiteral("ISDELETED"), QStringLiteral("محذوفة؟"), 75, false, true},
                            {QStringLiteral("ISACTIVE"), QStringLiteral("فعالة؟"), 75, false, true},
                            {QStringLiteral("NOTE"), QStringLiteral("ملاحظات"), 75}});
    versionsLayout->addWidget(DoxDBGrid1, 1);
    tabs->addTab(versions, QStringLiteral("إصدارات الملف الحالي"));
    mainLayout->addWidget(lower, 1);

    VyRActions2 = new TKelActionList(main);
    FolderAction = new TKelActionList(files);
    KelActionList3 = new TKelActionList(versions);
    // Ties each action list to its own grid and list.
    for (auto [list, grid, data] : {std::tuple{VyRActions2, VyGrid1, vyq2}, std::tuple{FolderAction, DoxDBGrid4, VyQFolders},
                                    std::tuple{KelActionList3, DoxDBGrid1, qVersions}}) {
        list->setDbGrid(grid);
        list->setDataSource(data);
    }
}

void Tzprojectdocsf::declareActions()
{
    // Builds a custom button with no default shortcut, a fixed width and its caption shown. The
    // handler ignores the list's flag and message outputs and just runs the command, whose
    // exceptions pass out of OnHandle.
    auto custom = [](TKelActionList* list, const QString& caption, int width, std::function<void()> run) {
        TKelAction* action = list->AddAction(TKelActionType::act_Custom, caption);
        action->setShortcut(QKeySequence());
        action->BtnShowCaption = true;
        action->BtnWidth = width;
        action->OnHandle = [run](QObject*, bool&, QString&) { run(); };
        return action;
    };
    VyRActions->AddAction(TKelActionType::ATree_Trees);
    VyRActions->AddAction(TKelActionType::Anv_nav);
    VyRActions->AddAction(TKelActionType::AData_Refresh)->setToolTip(QStringLiteral("تحديث البيانات"));
    VyRActions->AddAction(TKelActionType::Aed_Delete);
    custom(VyRActions, QStringLiteral("مجلد جديد"), 75, [] {})->setVisible(false);
    custom(VyRActions, QStringLiteral("تعديل مجلد"), 75, [] {})->setVisible(false);
    custom(VyRActions, QStringLiteral("إظهار  الصلاحيات"), 120, [this] { PrivShow(); });
    custom(VyRActions, QStringLiteral("إضافة ابن"), 120, [this] { AddSun(); });

    VyRActions2->AddAction(TKelActionType::Anv_nav);
    VyRActions2->AddAction(TKelActionType::AData_Refresh)->setToolTip(QStringLiteral("تحديث البيانات"));
    custom(VyRActions2, QStringLiteral("جديد"), 75, [this] { NewDocument(); })->setShortcut(QKeySequence(Qt::Key_F1));
    custom(VyRActions2, QStringLiteral("تعديل"), 75, [this] { EditDocument(); })->setShortcut(QKeySequence(Qt::Key_F1));
    // The standard delete of the documents list keeps its place and its CANDEL mapping, but the
    // work is done by DeleteDocument.
    TKelAction* deleteDocument = VyRActions2->AddAction(TKelActionType::Aed_Delete);
    deleteDocument->ConfirmNeed = false; // its own question names the files that go with it
    deleteDocument->OnHandle = [this](QObject*, bool&, QString&) { DeleteDocument(); };
    VyRActions2->AddAction(TKelActionType::Aed_Edit);
    VyRActions2->AddAction(TKelActionType::Aed_Post);

    custom(FolderAction, QStringLiteral("إضافة مجلد"), 100, [this] { AddFolder(); });
    custom(FolderAction, QStringLiteral("تحرير صورة"), 100, [this] { EditFilePict(); });
    custom(FolderAction, QStringLiteral("إضافة صورة"), 120, [this] { AddPicture(); });
    custom(FolderAction, QStringLiteral("مسح صورة"), 120, [this] { ScanOnePicture(); });
    TKelAction* multiScan = custom(FolderAction, QStringLiteral("مسح عدة صور"), 120, [this] { MultiScan(); });
    TKelAction* stackImport =
        custom(FolderAction, QStringLiteral("استيراد ملف متعدد الصفحات"), 160, [this] { ImportStackFile(); });
    // Both stack commands share one drop-down: the review toggle from stackReviewMenu.
    multiScan->BtnMenu = stackImport->BtnMenu = stackReviewMenu();
    custom(FolderAction, QStringLiteral("تبديل محتوى الملف"), 120, [this] { ReplaceFileContent(); });
    custom(FolderAction, QStringLiteral("استيراد مجلد"), 100, [this] { ImportFolder(); });
    custom(FolderAction, QStringLiteral("تصدير"), 75, [this] { ExportFiles(); });

    KelActionList3->AddAction(TKelActionType::Anv_nav);
    KelActionList3->AddAction(TKelActionType::act_seprator);
    KelActionList3->AddAction(TKelActionType::AData_Refresh)->setShortcut(QKeySequence(Qt::Key_F5));
    // The open command shows no caption: its picture (the theme's "document-open") says it, with a hint.
    TKelAction* openVersion = custom(KelActionList3, QStringLiteral("فتح الإصدار"), 100, [this] { OpenVersion(); });
    openVersion->BtnShowCaption = false;
    openVersion->setToolTip(QStringLiteral("فتح الإصدار المحدد"));
    openVersion->Imageid = TKelActionImage::data_import;

    PlaceActionBar(*VyRActions);
    // Each bar goes at position 1 in its host's box layout. In the documents and files panes that
    // is just under the titled strip; in the versions tab it is below the grid.
    for (TKelActionList* list : {VyRActions2, FolderAction, KelActionList3}) {
        list->HasSeqOrdr = false;
        list->BuildBar();
        if (auto* layout = qobject_cast<QBoxLayout*>(list->ParentDraw()->layout()))
            layout->insertWidget(1, list->BarPanel());
    }
    VyRActions->HasSeqOrdr = false;
}

void Tzprojectdocsf::chainLists()
{
    // Opening a list scrolls it to its first row, so following the scroll
    // also follows the open.
    VyQ->AfterScroll = [this](TKelSet&) {
        // Rights are read before the documents reopen, so their BeforeOpen already sees the new
        // project's rights.
        applyRights();
        reopen(*vyq2);
    };
    // Without the right to read, a project's documents (or a document's files) are not listed.
    vyq2->BeforeOpen = [this](TKelSet& set) {
        set.Params.insert(QStringLiteral("pid"), Rights.Has(QStringLiteral("CANREAD")) ? keyOf(VyQ) : QVariant());
    };
    vyq2->AfterScroll = [this](TKelSet&) { reopen(*VyQFolders); };
    VyQFolders->BeforeOpen = [this](TKelSet& set) {
        set.Params.insert(QStringLiteral("pid"), Rights.Has(QStringLiteral("FILEREAD")) ? keyOf(vyq2) : QVariant());
    };
    VyQFolders->AfterScroll = [this](TKelSet&) { reopen(*qVersions); };
    // Versions have no rights check of their own; they follow whichever file row is current.
    qVersions->BeforeOpen = [this](TKelSet& set) { set.Params.insert(QStringLiteral("pid"), keyOf(VyQFolders)); };

    // A new project takes its key from the shared sequence.
    VyQ->AfterInsert = [this](TKelSet& set) { set.SetValue(QStringLiteral("ID"), KelNextKey(connection())); };
    VyQ->BeforeDelete = [this](TKelSet& set) { refusePopulatedProject(set); };
    vyq2->BeforeDelete = [this](TKelSet& set) {
        // The document's contents go first, using the template resolved from its template key and
        // its project.
        KelDeleteDocumentContents(connection(), set.Value(QStringLiteral("ID")),
                                  ResolveTemplate(connection(), set.Value(QStringLiteral("ZTMPLTID")), set.Value(QStringLiteral("PROJID"))));
    };
    VyQ->BeforePost = [this](TKelSet& set) { refuseParentWithinProject(set); };
    // A document edited in the grid is found by its new text at once.
    vyq2->AfterRowWrite = [this](TKelSet&, const QVariant& document) {
        KelRefreshDocumentSearchText(connection(), document);
    };
    // Defaults for a document row inserted in the grid: the current project, status 1, not
    // deleted, and a placeholder name.
    vyq2->AfterInsert = [this](TKelSet& set) {
        set.SetValue(QStringLiteral("ID"), KelNextKey(connection()));
        set.SetValue(QStringLiteral("PROJID"), keyOf(VyQ));
        set.SetValue(QStringLiteral("ISDELETED"), QStringLiteral("no"));
        set.SetValue(QStringLiteral("ZSTATUSID"), 1);
        set.SetValue(QStringLiteral("NAME"), QStringLiteral("Auto"));
    };
    VyQFolders->AfterInsert = [this](TKelSet& set) {
        // Placeholders for a row inserted in the files grid. It is filed under the current project
        // and document, as a file rather than a folder.
        set.SetValue(QStringLiteral("ID"), KelNextKey(connection()));
        set.SetValue(QStringLiteral("PROJID"), keyOf(VyQ));
        set.SetValue(QStringLiteral("DOCID"), keyOf(vyq2));
        set.SetValue(QStringLiteral("ISFOLDER"), 0);
        set.SetValue(QStringLiteral("NAME"), QStringLiteral("name"));
        set.SetValue(QStringLiteral("PATH"), QStringLiteral("path"));
    };
    // Projects show as folders at every level; files by ISFOLDER: 0 a file, 1 a folder.
    const QIcon folder = style()->standardIcon(QStyle::SP_DirIcon);
    KelDbTree1->treeModel().Images = {folder};
    KelDbTree2->treeModel().Images = {style()->standardIcon(QStyle::SP_FileIcon), folder};
    // The trees are bound only after their images are set.
    KelDbTree1->setDataSet(VyQ);
    KelDbTree2->setDataSet(VyQFolders);
    VyRActions->setTree(KelDbTree1);
}

void Tzprojectdocsf::declareRights()
{
    // Maps every action of the list that matches to a right; applyRights then enables each one by
    // that right.
    const auto needs = [this](TKelActionList* list, const std::function<bool(TKelAction*)>& which, const QString& right) {
        for (TKelAction* action : list->Actions())
            if (which(action))
                m_actionRights.insert(action, right);
    };
    // Matches the exact caption text, so a caption changed in declareActions must be changed here
    // too, double space included.
    const auto captioned = [](const QString& caption) { return [caption](TKelAction* action) { return action->text() == caption; }; };
    // Matches every action of that kind in the list.
    const auto ofKind = [](TKelActionType kind) { return [kind](TKelAction* action) { return action->ActType() == kind; }; };
    needs(VyRActions, captioned(QStringLiteral("إظهار  الصلاحيات")), QStringLiteral("CANMANAGEPRIV"));
    needs(VyRActions2, captioned(QStringLiteral("جديد")), QStringLiteral("CANINS"));
    needs(VyRActions2, captioned(QStringLiteral("تعديل")), QStringLiteral("CANUPDT"));
    needs(VyRActions2, ofKind(TKelActionType::Aed_Edit), QStringLiteral("CANUPDT"));
    needs(VyRActions2, ofKind(TKelActionType::Aed_Post), QStringLiteral("CANUPDT"));
    needs(VyRActions2, ofKind(TKelActionType::Aed_Delete), QStringLiteral("CANDEL"));
    needs(FolderAction, captioned(QStringLiteral("إضافة مجلد")), QStringLiteral("FILEADDFOLDER"));
    needs(FolderAction, captioned(QStringLiteral("إضافة صورة")), QStringLiteral("CANADDFILES"));
    needs(FolderAction, captioned(QStringLiteral("مسح صورة")), QStringLiteral("CANSCAN"));
    needs(FolderAction, captioned(QStringLiteral("مسح عدة صور")), QStringLiteral("CANSCAN"));
    needs(FolderAction, captioned(QStringLiteral("تبديل محتوى الملف")), QStringLiteral("FILEUPDT"));
    needs(FolderAction, captioned(QStringLiteral("استيراد مجلد")), QStringLiteral("CANADDFILES"));
    needs(FolderAction, captioned(QStringLiteral("تصدير")), QStringLiteral("FILEREAD"));

    // The lists' own writes are checked too, so a write that bypasses the buttons is refused.
    vyq2->BeforePost = [this](TKelSet& set) {
        // An insert needs CANINS; any other post needs CANUPDT.
        Rights.Require(set.State() == TKelSetState::Insert ? QStringLiteral("CANINS") : QStringLiteral("CANUPDT"));
    };
    VyQFolders->BeforePost = [this](TKelSet& set) {
        Rights.Require(set.State() == TKelSetState::Insert ? QStringLiteral("FILEINS") : QStringLiteral("FILEUPDT"));
    };
    VyQFolders->BeforeDelete = [this](TKelSet&) { Rights.Require(QStringLiteral("FILEDEL")); };
    // The content deletion from chainLists is kept and called only after the CANDEL check, so
    // nothing is removed without the right. This is why declareRights must run after chainLists.
    const TKelSetEvent deleteContents = vyq2->BeforeDelete;
    vyq2->BeforeDelete = [this, deleteContents](TKelSet& set) {
        Rights.Require(QStringLiteral("CANDEL"));
        deleteContents(set);
    };
}

void Tzprojectdocsf::applyRights()
{
    const TKelApp* app = KelApp();
    // Reads the rights for the current project and user; with no app the user name is empty. Only
    // mapped actions are touched, and the others keep their state.
    Rights = KelProjectRights::of(connection(), keyOf(VyQ), app ? app->UserName : QString());
    for (auto it = m_actionRights.cbegin(); it != m_actionRights.cend(); ++it)
        it.key()->setEnabled(Rights.Has(it.value()));
}

void Tzprojectdocsf::applyFieldRights(TTemplateForm& form) const
{
    const QList<QLabel*> labels = form.masterBox ? form.masterBox->findChildren<QLabel*>() : QList<QLabel*>();
    // Each input edit is hidden, together with any label whose buddy it is, when its field is not
    // readable, and made read-only when it is not writable.
    for (TKelDBEdit* edit : std::as_const(form.InputEdits)) {
        const bool readable = Rights.CanReadField(edit->fieldName());
        edit->setVisible(readable);
        for (QLabel* label : labels)
            if (label->buddy() == edit)
                label->setVisible(readable);
        edit->setReadOnly(!Rights.CanWriteField(edit->fieldName()));
    }
    // A form with no detail grid or grid model has nothing more to filter.
    if (!form.DetailGrid || !form.DetailGrid->kelModel())
        return;
    QList<TKelModelColumn> columns; // a column the user may not read is left out
    // Columns are copied. One that is already read-only stays read-only even with the write right.
    for (TKelModelColumn column : form.DetailGrid->kelModel()->columns())
        if (Rights.CanReadDetailField(column.FieldName)) {
            column.ReadOnly = column.ReadOnly || !Rights.CanWriteDetailField(column.FieldName);
            columns.append(column);
        }
    form.DetailGrid->setColumns(columns);
}

// Opening the projects carries down to documents, files and versions through the AfterScroll
// chain.
void Tzprojectdocsf::InitScreen()
{
    // The base's InitScreen is not run: the lists open themselves here.
    reopen(*VyQ);
}

void Tzprojectdocsf::PrepareScreen()
{
    Title = QStringLiteral("وثائق المشروع");
    // Each action list gets its own list's command text.
    VyRActions->sqlstr = VyQ->CommandText();
    VyRActions2->sqlstr = vyq2->CommandText();
    FolderAction->sqlstr = VyQFolders->CommandText();
    KelActionList3->sqlstr = qVersions->CommandText();
}

void Tzprojectdocsf::refusePopulatedProject(TKelSet& projects)
{
    // Runs before a project row is deleted. A project with children is refused with a message and
    // a silent EKelAbort. Otherwise every document listed for it is deleted first, and a failure
    // there stops the project's own deletion.
    const QVariant project = projects.Value(QStringLiteral("ID"));
    if (KelArchiveStore::childProjectCount(connection(), project) > 0) {
        KelDialogs().message(this, TKelDialogs::Kind::Question, QString(), ChildrenRefusal, QMessageBox::Ok);
        throw EKelAbort();
    }
    // The documents list already shows this project, since it belongs to the current row.
    vyq2->First();
    if (!vyq2->IsEmpty() && !deleteDocuments(true))
        throw EKelError(QStringLiteral("تعذر حذف مستندات المشروع"));
}

bool Tzprojectdocsf::deleteDocuments(bool all)
{
    // Deletes the current document, or every listed one when all is set, in one transaction. A
    // delete counts as done when no change is left pending. A pending one stops the loop, and the
    // transaction commits only when every delete was done.
    bool deleted = false;
    try {
        TKelTransaction transaction(connection());
        do {
            vyq2->Delete(); // its before-delete event takes what the document holds first
            deleted = vyq2->ChangeCount() == 0;
        } while (all && deleted && !vyq2->IsEmpty());
        if (deleted)
            transaction.commit();
    } catch (const EKelError&) {
        reopen(*vyq2); // rolled back: every document is listed again
        throw;
    }
    // A pending deletion was not committed, so the list is read again.
    if (!deleted)
        reopen(*vyq2);
    return deleted;
}

void Tzprojectdocsf::DeleteDocument()
{
    const QVariant document = keyOf(vyq2);
    // With no current document there is nothing to delete and no message.
    if (!document.isValid())
        return;
    const QString question = DocumentDeleteQuestion.arg(KelArchiveStore::documentFileCount(connection(), document));
    if (KelDialogs().message(this, TKelDialogs::Kind::Question, QString(), question, QMessageBox::Ok | QMessageBox::Cancel,
                             QMessageBox::Ok)
        != QMessageBox::Ok)
        throw EKelAbort(); // nothing deleted: no success to report
    deleteDocuments(false); // a refusal is reported by the command as the list's pending error
}

QVariant Tzprojectdocsf::requireDocument() const
{
    const QVariant document = keyOf(vyq2);
    if (!document.isValid())
        throw EKelError(NoDocumentRefusal);
    return document;
}

QVariant Tzprojectdocsf::currentFolder() const
{
    // A folder key only when the current files row is a folder (ISFOLDER 1). A file row, an empty
    // list or a closed list gives null.
    const bool onFolder =
        VyQFolders->Active() && !VyQFolders->IsEmpty() && VyQFolders->Value(QStringLiteral("ISFOLDER")).toInt() == 1;
    return onFolder ? keyOf(VyQFolders) : QVariant();
}

QList<QVariant> Tzprojectdocsf::selectedFiles() const
{
    // File keys of the selected rows in grid order, with folders skipped. selectedIndexes holds
    // one index per cell, so rows are de-duplicated and sorted. Cells in rows 3, 1, 3 give rows 1
    // and 3; if row 3 is a folder, only row 1's ID is returned.
    QList<QVariant> files;
    if (!VyQFolders->Active() || !DoxDBGrid4->selectionModel())
        return files;
    const int id = VyQFolders->FieldIndex(QStringLiteral("ID"));
    const int isFolder = VyQFolders->FieldIndex(QStringLiteral("ISFOLDER"));
    QList<int> rows;
    for (const QModelIndex& index : DoxDBGrid4->selectionModel()->selectedIndexes())
        if (!rows.contains(index.row()))
            rows << index.row();
    std::sort(rows.begin(), rows.end());
    for (int row : std::as_const(rows))
        if (VyQFolders->RowValue(row, isFolder).toInt() != 1)
            files << VyQFolders->RowValue(row, id);
    return files;
}

// A project placed under itself or one of its descendants would leave its
// branch for a cycle.
void Tzprojectdocsf::refuseParentWithinProject(TKelSet& projects)
{
    const QVariant parent = projects.Value(QStringLiteral("PRNT"));
    // A null or empty parent puts the project at the top level, which is always allowed.
    if (parent.isNull() || parent.toString().isEmpty())
        return;
    if (KelArchiveStore::parentWithinProject(connection(), projects.Value(QStringLiteral("ID")), parent))
        throw EKelError(CycleRefusal);
}

void Tzprojectdocsf::AddSun()
{
    // The parent is read before Append, which moves the current row to the new one and gives it an
    // ID through AfterInsert.
    const QVariant parent = keyOf(VyQ);
    VyQ->Append();
    const QVariant id = VyQ->Value(QStringLiteral("ID"));
    VyQ->SetValue(QStringLiteral("PRNT"), parent);
    // The new ID stands as the name until the dialog sets one. Post runs the cycle check in
    // BeforePost.
    VyQ->SetValue(QStringLiteral("NAME"), id.toString());
    VyQ->Post();
    TAddSunForm dialog(connection(), this);
    dialog.OpenProject(id);
    KelDialogs().exec(dialog);
    // Read again, so the dialog's changes show and the new project is current.
    showProject(id, true);
}

void Tzprojectdocsf::showProject(const QVariant& project, bool reread)
{
    // With reread false, the list is reopened only when the project is not already in it.
    if (reread || !VyQ->Locate(QStringLiteral("ID"), project)) {
        reopen(*VyQ);
        VyQ->Locate(QStringLiteral("ID"), project);
    }
}

void Tzprojectdocsf::showDocument(const QVariant& document, const QVariant& row)
{
    // Reopened every time, so rows written by a command or another window are read.
    reopen(*vyq2);
    vyq2->Locate(QStringLiteral("ID"), document); // its files are re-read on the way
    // A row key picks a file or folder within that document's files.
    if (row.isValid())
        VyQFolders->Locate(QStringLiteral("ID"), row);
}

void Tzprojectdocsf::projectNotFound(const QString& typed)
{
    // Leaving an empty box is no search.
    if (typed.trimmed().isEmpty())
        return;
    // Logged at level 2 with the typed text; nothing is shown to the user. Without an app or its
    // log, nothing is recorded.
    if (TKelApp* app = KelApp(); app && app->Log)
        app->Log->LogMessage(2, NoProjectFound.arg(typed), QDateTime::currentDateTime(), QString(),
                                QStringLiteral("اسم المشروع"));
}

bool Tzprojectdocsf::runTemplateWindow(const QVariant& documentTemplate, const QVariant& project,
                                       const QVariant& documentId, bool isNew)
{
    // Returns false only when no template resolves. Whether the window was saved is not reported;
    // callers look at the documents list afterwards.
    const QString templateKey = ResolveTemplate(connection(), documentTemplate, project);
    if (templateKey.isEmpty())
        return false;
    const QString json = ReadTemplateText(connection(), templateKey);
    TTemplateForm form(connection(), json, this);
    BuildTemplateControls(form, json, templateKey);
    applyFieldRights(form);
    form.OpenFor(documentId);
    // A new document finds its docs list empty, and a row is appended with the reserved key and
    // the same defaults the grid insert gives, less the name. Any other case puts the existing row
    // in edit.
    if (isNew && form.vyqDOCS.IsEmpty()) {
        form.vyqDOCS.Append();
        form.vyqDOCS.SetValue(QStringLiteral("ID"), documentId);
        form.vyqDOCS.SetValue(QStringLiteral("PROJID"), project);
        form.vyqDOCS.SetValue(QStringLiteral("ISDELETED"), QStringLiteral("no"));
        form.vyqDOCS.SetValue(QStringLiteral("ZSTATUSID"), 1);
    } else {
        form.vyqDOCS.Edit();
    }
    KelDialogs().exec(form);
    return true;
}

void Tzprojectdocsf::NewDocument()
{
    // A project is needed. The template key is the current document row's, null when the list is
    // empty, and it is resolved together with the project.
    const QVariant project = keyOf(VyQ);
    if (!project.isValid())
        throw EKelError(NoProjectRefusal);
    // The key is reserved before the window opens; a window closed without saving leaves it
    // unused.
    const QVariant document = KelNextKey(connection());
    if (!runTemplateWindow(keyOf(vyq2, "ZTMPLTID"), project, document, true))
        throw EKelError(NoTemplateRefusal);
    // Locating the reserved key lands elsewhere when no row was saved under it.
    showDocument(document);
    // A window closed without saving made nothing: no success to report.
    if (keyOf(vyq2).toString() != document.toString())
        throw EKelAbort();
}

void Tzprojectdocsf::EditDocument()
{
    const QVariant document = keyOf(vyq2);
    // With no current document there is nothing to edit.
    if (!document.isValid())
        return;
    // A document whose template does not resolve is left without a message.
    if (runTemplateWindow(keyOf(vyq2, "ZTMPLTID"), keyOf(vyq2, "PROJID"), document, false))
        showDocument(document);
}

void Tzprojectdocsf::AddFolder()
{
    const QVariant document = requireDocument();
    // The folder dialog is created once and reused by later calls.
    if (!m_addFolder)
        m_addFolder = std::make_unique<TFAddFolder>(this);
    if (KelDialogs().exec(*m_addFolder) != QDialog::Accepted)
        throw EKelAbort(); // nothing added: no success to report
    // The name is checked against the NAME column's size before anything is written.
    KelTextLimits::checkColumn(connection(), QStringLiteral("VYPROJ_DOCS_FOLDERS"), QStringLiteral("NAME"),
                               m_addFolder->EfolderName->text(), QStringLiteral("اسم المجلد"));
    const qlonglong folder =
        KelArchiveStore::insertFolder(connection(), keyOf(vyq2, "PROJID"), document, m_addFolder->EfolderName->text());
    showDocument(document, folder);
}

void Tzprojectdocsf::EditFilePict()
{
    if (!VyQFolders->Active() || VyQFolders->IsEmpty())
        return;
    const QVariant file = keyOf(VyQFolders);
    // Files the image editor does not take are opened outside it. FILE_OR_LOB above 0 marks
    // content kept in the database.
    if (!KelOpensInImageEditor(VyQFolders->AsString(QStringLiteral("FILE_MIME")))) {
        const bool inDatabase = VyQFolders->Value(QStringLiteral("FILE_OR_LOB")).toInt() > 0;
        openOutside(file, KelStoredFile::ContentStatement, inDatabase);
        return;
    }
    const QVariant document = keyOf(vyq2);
    TEditImageForm editor(this, &connection());
    if (!Rights.Has(QStringLiteral("FILEUPDT")))
        editor.SetReadOnly(); // looked at, never saved; its marks are stored apart and follow CANANNOT
    editor.SetPermissions(Rights.Has(QStringLiteral("CANANNOT")), Rights.Has(QStringLiteral("CANPRINT")));
    editor.SetMayReadRecognisedText(Rights.Has(QStringLiteral("CANOCR")));
    editor.OpenArchiveImage(file, keyOf(VyQFolders, "DOCID"));
    KelDialogs().exec(editor);
    showDocument(document, file); // a page saved as a file of its own shows
}

void Tzprojectdocsf::openOutside(const QVariant& key, const QString& statementKey, bool inDatabase)
{
    // The notice is shown either way. Only content kept in the database is handed to the desktop,
    // named by the current files row's NAME and FILE_EXT.
    KelDialogs().message(this, TKelDialogs::Kind::Information, QString(), KelStoredFile::NotAnImageNotice,
                         QMessageBox::Ok);
    if (inDatabase) // content kept outside the database is not opened
        KelStoredFile::OpenWithDesktop(this, connection(), key, statementKey,
                                       VyQFolders->AsString(QStringLiteral("NAME")),
                                       VyQFolders->AsString(QStringLiteral("FILE_EXT")));
}

void Tzprojectdocsf::OpenVersion()
{
    if (!qVersions->Active() || qVersions->IsEmpty())
        return;
    const QVariant version = keyOf(qVersions);
    if (!KelOpensInImageEditor(qVersions->AsString(QStringLiteral("FILE_MIME")))) {
        // A version is opened outside with the version statement, without the in-database flag.
        openOutside(version, KelStoredFile::VersionStatement);
        return;
    }
    // The version's own picture, from a copy: a save there never reaches the archive.
    const QString copy =
        ExtractToTemp(connection(), version, KelStoredFile::VersionStatement,
                      VyQFolders->AsString(QStringLiteral("NAME")), qVersions->AsString(QStringLiteral("FILEFORMAT")));
    // An empty path means no copy could be made.
    if (copy.isEmpty()) {
        KelDialogs().message(this, TKelDialogs::Kind::Information, QString(), KelStoredFile::CannotOpenNotice,
                             QMessageBox::Ok);
        return;
    }
    TEditImageForm editor(this, &connection());
    // Annotation is off and the editor is read-only whatever the rights; only printing follows
    // CANPRINT.
    editor.SetPermissions(false, Rights.Has(QStringLiteral("CANPRINT")));
    editor.SetReadOnly();
    editor.OpenImageFile(copy);
    KelDialogs().exec(editor);
}

void Tzprojectdocsf::ReplaceFileContent()
{
    if (!VyQFolders->Active() || VyQFolders->IsEmpty())
        return;
    // A folder has no content to replace.
    if (VyQFolders->Value(QStringLiteral("ISFOLDER")).toInt() == 1) {
        KelDialogs().message(this, TKelDialogs::Kind::Information, QString(), KelStoredFile::FolderRefusal,
                             QMessageBox::Ok);
        throw EKelAbort(); // nothing replaced: no success to report
    }
    const QString path = KelDialogs().openFileName(this, QString(), QString(), QStringLiteral("*.*"));
    if (path.isEmpty())
        throw EKelAbort();
    const QVariant file = keyOf(VyQFolders);
    // The content is stored under the same file key, and the current document is shown again with
    // that file selected.
    KelStoredFile::ReplaceContent(connection(), file, path);
    showDocument(keyOf(vyq2), file); // the new name and the new version show
}

void Tzprojectdocsf::MultiScan()
{
    // A project is needed. The document may be null; the one shown afterwards is whatever
    // scan.Document() reports.
    if (!keyOf(VyQ).isValid())
        throw EKelError(NoProjectRefusal);
    if (!TScanner::Instance().Available()) {
        KelDialogs().message(this, TKelDialogs::Kind::Information, QString(), NoScannerNotice, QMessageBox::Ok);
        throw EKelAbort();
    }
    const TGraphicFormats& formats = TGraphicFormats::Instance();
    QString output = KelDialogs().saveFileName(this, OutputFileCaption,
                                               QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                               formats.DialogFilter(QStringLiteral("PDF")) + QStringLiteral(";;")
                                                   + formats.DialogFilter(QStringLiteral("TIF")));
    if (output.isEmpty())
        throw EKelAbort();
    // A name typed without a suffix becomes a TIFF: scan becomes scan.tif.
    if (QFileInfo(output).suffix().isEmpty())
        output += QStringLiteral(".tif"); // the dialog's default extension
    TMultiPageScan scan(connection(), keyOf(VyQ), keyOf(vyq2));
    scan.Review = stackReviewWanted();
    // Parentless: the workspace and its children are disabled while the stack is scanned.
    QProgressDialog progress(QStringLiteral("جاري مسح الصفحات..."), QStringLiteral("إيقاف بعد الصفحة الحالية"), 0, 0);
    // A range of 0 to 0 gives a busy indicator, shown at once.
    progress.setMinimumDuration(0);
    progress.show();
    // Called for each page with the count so far. It returns false after Cancel, which asks the
    // scan to stop after the page in hand.
    const auto step = [&progress](int pages) {
        progress.setLabelText(QStringLiteral("تم مسح %1 صفحة").arg(pages));
        return !progress.wasCanceled();
    };
    try {
        scan.Run(output, this, ScanAcquirer, step);
    } catch (const EKelAbort&) {
        throw;
    } catch (const EKelError& error) {
        if (!scan.Review) {
            showDocument(scan.Document()); // what was stored shows; the command reports the failed page
            throw;
        }
        // Under review the pages read before the failure are offered for storing.
        KelDialogs().message(this, TKelDialogs::Kind::Warning, QString(), error.message(), QMessageBox::Ok);
    }
    // With review on, the pages go through the review window and are stored only when it is
    // accepted; an empty stack counts as refused.
    if (scan.Review) {
        progress.close();
        if (!reviewStack(scan.Stack()))
            throw EKelAbort(); // nothing stored: no success to report
        scan.StoreReviewed();
    }
    showDocument(scan.Document());
}

bool Tzprojectdocsf::stackReviewWanted() const
{
    // Review is on unless the setting reads exactly F, so a missing setting or a missing app means
    // review.
    return !KelApp() || KelApp()->ReadSetting(StackReviewSetting) != QLatin1String("F");
}

QMenu* Tzprojectdocsf::stackReviewMenu()
{
    auto* menu = new QMenu(this);
    menu->setLayoutDirection(Qt::RightToLeft);
    QAction* review = menu->addAction(StackReviewCaption);
    review->setCheckable(true);
    // Read when the menu opens: the setting is the user's, another window may have changed it.
    connect(menu, &QMenu::aboutToShow, review, [this, review] { review->setChecked(stackReviewWanted()); });
    // Stores T or F; without an app nothing is stored.
    connect(review, &QAction::triggered, this, [](bool on) {
        if (KelApp())
            KelApp()->WriteSetting(StackReviewSetting, on ? QStringLiteral("T") : QStringLiteral("F"));
    });
    return menu;
}

bool Tzprojectdocsf::reviewStack(TPageStack& stack)
{
    // An empty stack opens no window and counts as refused.
    if (stack.Count() == 0)
        return false;
    TStackReviewForm review(stack, this);
    return KelDialogs().exec(review) == QDialog::Accepted;
}

void Tzprojectdocsf::ImportStackFile()
{
    if (!keyOf(VyQ).isValid())
        throw EKelError(NoProjectRefusal);
    const TGraphicFormats& formats = TGraphicFormats::Instance();
    const QString file = KelDialogs().openFileName(this, QString(), QString(),
                                                   formats.DialogFilter(QStringLiteral("TIF")) + QStringLiteral(";;")
                                                       + formats.DialogFilter(QStringLiteral("PDF")));
    if (file.isEmpty())
        throw EKelAbort();
    TPageStack stack;
    QStringList missing;
    {
        // The progress dialog lives in this block, so it is gone before the warning about unread
        // pages appears.
        QProgressDialog progress(QStringLiteral("جاري قراءة الصفحات..."), QStringLiteral("إلغاء"), 0, 0, this);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(0);
        // Returns messages for pages it could not read. The callback sizes the bar to the total
        // and returns false on Cancel.
        missing = KelReadStackFile(file, stack, [&progress](int done, int total) {
            progress.setMaximum(total);
            progress.setValue(done);
            return !progress.wasCanceled();
        });
    }
    if (!missing.isEmpty())
        KelDialogs().message(this, TKelDialogs::Kind::Warning, QString(), missing.join(QLatin1Char('\n')),
                             QMessageBox::Ok);
    TStackStore store(connection(), keyOf(VyQ), keyOf(vyq2));
    // With review on, a rejected or empty review stores nothing; with review off, only an empty
    // stack does.
    if (stackReviewWanted() ? !reviewStack(stack) : stack.Count() == 0)
        throw EKelAbort(); // nothing stored: no success to report
    store.StoreStack(stack);
    showDocument(store.Document());
}

void Tzprojectdocsf::ScanOnePicture()
{
    const QVariant document = requireDocument();
    // The editor scans and saves the new page itself, and FileId gives its key afterwards for
    // showing.
    TEditImageForm editor(this, &connection());
    editor.SetPermissions(Rights.Has(QStringLiteral("CANANNOT")), Rights.Has(QStringLiteral("CANPRINT")));
    editor.SetMayReadRecognisedText(Rights.Has(QStringLiteral("CANOCR")));
    // No folder; the current document and its project.
    editor.SetNewImageContext(QVariant(), document, keyOf(vyq2, "PROJID"));
    KelDialogs().exec(editor);
    showDocument(document, editor.FileId()); // the new page shows at once
}

void Tzprojectdocsf::AddPicture()
{
    const QVariant document = requireDocument();
    const QStringList files = KelDialogs().openFileNames(this, QString(), QString(), QStringLiteral("*.*"));
    if (files.isEmpty())
        throw EKelAbort(); // nothing chosen: no success to report
    // Files go into the current folder, or with a null folder key when the current files row is
    // not a folder.
    const TKelImportTarget target {keyOf(vyq2, "PROJID"), document, currentFolder()};
    std::unique_ptr<QProgressDialog> progress;
    // A single file gets no progress dialog, and step then always says go on.
    if (files.size() > 1) {
        progress = std::make_unique<QProgressDialog>(QStringLiteral("جاري إضافة الملفات..."), QStringLiteral("إلغاء"), 0,
                                                     int(files.size()), this);
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
    }
    const auto step = [&progress](int done, int) {
        if (!progress)
            return true;
        progress->setValue(done);
        return !progress->wasCanceled(); // stops after the file just stored
    };
    try {
        KelImportFiles(connection(), files, target, step);
    } catch (const EKelImportError&) {
        showDocument(target.documentId, target.folderId); // what was stored shows; the command reports the rest
        throw;
    }
    showDocument(target.documentId, target.folderId); // the new rows and the file count show at once
}

void Tzprojectdocsf::PrivShow()
{
    // Only a form app with pages can open the privileges screen, passed the project key as text;
    // otherwise nothing happens.
    auto* app = dynamic_cast<TKelFormApp*>(KelApp());
    if (app && app->Pages)
        app->Pages->OpenScreenInTab(QStringLiteral("TZPrivsf"), keyOf(VyQ).toString(), 1);
}

void Tzprojectdocsf::ExportFiles()
{
    // Throws when there is no current document. The selection is the selected file keys, with
    // folders left out.
    KelRunExport(this, connection(), selectedFiles(), requireDocument());
}

void Tzprojectdocsf::ImportFolder()
{
    const QVariant document = requireDocument();
    const QString folder = KelDialogs().existingFolder(this, QStringLiteral("استيراد مجلد"), QString());
    if (folder.isEmpty())
        throw EKelAbort(); // nothing chosen: no success to report
    const TKelImportTarget target {keyOf(vyq2, "PROJID"), document, currentFolder()};
    // Progress runs over 1000 steps by bytes: 250 of 1000 bytes stored sets 250. A total of 0
    // bytes shows the bar full.
    constexpr int Steps = 1000;
    QProgressDialog progress(QStringLiteral("جاري استيراد المجلد..."), QStringLiteral("إلغاء"), 0, Steps, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // With autoClose off, reaching the maximum does not close the dialog; it stays up at full
    // until the method ends.
    progress.setAutoClose(false);
    QElapsedTimer clock;
    clock.start();
    const auto step = [&progress, &clock](const TKelImportProgress& done) {
        progress.setLabelText(KelFolderImportProgressText(done, clock.elapsed()));
        progress.setValue(done.TotalBytes > 0 ? int(Steps * done.Bytes / done.TotalBytes) : Steps);
        return !progress.wasCanceled(); // stops after the file just stored
    };
    TFolderImportResult result;
    try {
        result = KelImportFolder(connection(), folder, target, step);
    } catch (const EKelImportError&) {
        showDocument(document, target.folderId); // what was stored shows; the command reports the rest
        throw;
    }
    showDocument(document, target.folderId);
    QStringList report;
    // A stop and any skipped entries are reported together in one message.
    if (progress.wasCanceled())
        report << QStringLiteral("أُوقف استيراد المجلد، وبقي ما خُزّن قبل الإيقاف");
    if (!result.Skipped.isEmpty())
        report << QStringLiteral("لم يُستورد ما يلي:\n") + result.Skipped.join(QLatin1Char('\n'));
    if (!report.isEmpty())
        KelDialogs().message(this, TKelDialogs::Kind::Information, QString(), report.join(QStringLiteral("\n\n")),
                             QMessageBox::Ok);
    if (progress.wasCanceled())
        throw EKelAbort(); // a stopped import is not reported as done
}
