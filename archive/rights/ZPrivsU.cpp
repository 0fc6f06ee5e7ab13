/*
 * Implements the privileges screen on top of TVyPG2F. VyQ lists the project's role rows, while
 * VyQ2 and VyQ3 list the current role's field rights for the main and detail templates. chainLists
 * reloads both field lists whenever VyQ opens or scrolls, passing the current role's ID as
 * pROLLID, and clicks flip check-box cells through ToggleCheckCell. The grid never posts a new
 * role row itself: choosing its role in the name cell calls KelProjectRoles::addRole, which writes
 * the row with its field rights. A delete goes through KelProjectRoles::deleteRole.
 * PrepareScreenWith sets the project key that the role list and every new row use, then opens the
 * role list.
 */
#include "archive/rights/ZPrivsU.h"

#include "archive/rights/ProjectRolesU.h"
#include "base/KelErrorU.h"
#include "core/KelSetU.h"
#include "db/KelErrorsU.h"
#include "db/KelSequencesU.h"
#include "framework/actions/KelactionsU.h"
#include "framework/controls/KelStandardU.h"
#include "framework/grid/DoxDBGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

const QString TZPrivsf::ChooseRoleMessage = QStringLiteral("اختر الدور أولاً: اكتب جزءاً من اسمه في عمود الدور");
const QString TZPrivsf::NoRoleMessage = QStringLiteral("لا يوجد دور بهذا الاسم");

namespace {
const QString RoleName = QStringLiteral("ROLENAME");
const QString TitlePrefix = QStringLiteral("الصلاحيات الخاصة بـ");
const QString Checked = QStringLiteral("1");
const QString Cleared = QStringLiteral("0");

// Close then Open makes the set query again with its current Params; this is how a changed role or
// project reaches the lists.
void reopen(TKelSet& set)
{
    set.Close();
    set.Open();
}

// The fields a grid shows with a check box, by the grid's columns.
bool isCheckColumn(const TKelModelColumn& column)
{
    // Any field beginning with CAN or FILE, in any case, counts. On the role grid that includes
    // CANMANAGEPRIV but not FIELDADDALL or ROLENAME; on the field grids it includes CANREAD and
    // CANWRITE but not FIELDNAME.
    return column.FieldName.startsWith(QLatin1String("CAN"), Qt::CaseInsensitive)
        || column.FieldName.startsWith(QLatin1String("FILE"), Qt::CaseInsensitive);
}

void markCheckColumns(TDoxDBGrid& grid)
{
    const QList<TKelModelColumn>& columns = grid.kelModel()->columns();
    for (int column = 0; column < columns.size(); ++column)
        if (isCheckColumn(columns.at(column)))
            grid.setCheckBoxColumn(column, Checked);
}

QList<TKelModelColumn> fieldRightsColumns()
{
    // Each call builds a fresh list, so the main and detail grids get the same three columns
    // independently.
    return {{QStringLiteral("FIELDNAME"), QStringLiteral("الحقل"), 125, true},
            {QStringLiteral("CANREAD"), QStringLiteral("قراءة"), 125, true},
            {QStringLiteral("CANWRITE"), QStringLiteral("كتابة"), 125, true}};
}
} // namespace

TZPrivsf::TZPrivsf(QWidget* parent) : TVyPG2F(parent), RoleLookUp(QStringLiteral("{manager}.KEL_ROLE"))
{
    TKelConnection& db = connection();
    VyQ3 = new TKelSet(this);
    VyQ3->setObjectName(QStringLiteral("VyQ3"));
    struct List {
        TKelSet* set;
        const char* table;
        QStringList excluded;
        const char* statement;
    };
    // The three lists differ only in set, table, excluded fields and statement; ROLENAME is
    // excluded only from the role list, the one that carries it.
    for (const List& list :
         {List {VyQ, "VYPROJ_ROLES", {QStringLiteral("ISCHECKED"), RoleName}, "rights.roles"},
          List {VyQ2, "VYPROJ_ROLES_FIELDS", {QStringLiteral("ISCHECKED")}, "rights.role_fields"},
          List {VyQ3, "VYPROJ_ROLES_DTL_FIELDS", {QStringLiteral("ISCHECKED")}, "rights.role_detail_fields"}}) {
        list.set->setKelServerDB(&db);
        list.set->setKelUser(db.names().archive);
        list.set->setKelTblName(QLatin1String(list.table));
        list.set->setKelExcludFlds(list.excluded);
        list.set->setStatement(QLatin1String(list.statement));
    }
    RoleLookUp.NoField = QStringLiteral("ID");
    // The order matters: buildFieldsPanel creates DoxDBGrid1 and VyRAction3, which declareColumns
    // then fills, and chainLists wires the sets the grids show.
    buildFieldsPanel();
    declareColumns();
    chainLists();

    // The lists follow the project and the chosen role: their refreshes are not offered.
    for (TKelActionList* list : {VyRActions, VyRActions2})
        for (TKelAction* action : list->Actions())
            if (action->ActType() == TKelActionType::AData_Refresh)
                action->setVisible(false);
    VyRActions->AddAction(TKelActionType::AEdit_EDit)->setObjectName(QStringLiteral("KelAction2"));
    VyRActions2->AddAction(TKelActionType::AEdit_EDit)->setObjectName(QStringLiteral("KelAction1"));
    VyRActions->BuildBar();
    VyRActions2->BuildBar();
}

TKelConnection& TZPrivsf::connection() const
{
    // The process-wide default connection is looked up on every call rather than kept, and its
    // absence throws EKelDBError.
    TKelConnection* db = TKelConnection::processDefault();
    if (!db)
        throw EKelDBError(QStringLiteral("لا يوجد اتصال بقاعدة البيانات"));
    return *db;
}

void TZPrivsf::buildFieldsPanel()
{
    // The detail template's field rights sit beside the main template's, on the left.
    m_fieldPanels = new QSplitter(Qt::Horizontal, KelSplitter1);
    QSplitter* fields = m_fieldPanels;
    fields->addWidget(VyBodyPnl);
    Panel1 = new TVyPanel(fields);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel2 = new QLabel(TitlePrefix, Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setAutoFillBackground(true);
    Panel2->setBackgroundRole(QPalette::Highlight);
    Panel2->setForegroundRole(QPalette::HighlightedText);
    layout->addWidget(Panel2);
    DoxDBGrid1 = new TDoxDBGrid(Panel1);
    DoxDBGrid1->setObjectName(QStringLiteral("DoxDBGrid1"));
    DoxDBGrid1->setDataSet(VyQ3);
    VyRAction3 = new TKelActionList(Panel1);
    VyRAction3->setObjectName(QStringLiteral("VyRAction3"));
    VyRAction3->setFilterVisible(false);
    VyRAction3->setDbGrid(DoxDBGrid1);
    VyRAction3->setDataSource(VyQ3);
    VyRAction3->KelActionBar = VyRActions->KelActionBar;
    VyRAction3->AddAction(TKelActionType::AEdit_EDit);
    VyRAction3->BuildBar();
    // The bar panel is added only when BarPanel returns one.
    if (VyRAction3->BarPanel())
        layout->addWidget(VyRAction3->BarPanel());
    layout->addWidget(DoxDBGrid1, 1);
    fields->addWidget(Panel1);
    KelSplitter1->addWidget(fields);
    KelSplitter1->setStretchFactor(1, 1);
    VyTitle2Text->setText(TitlePrefix);
}

void TZPrivsf::declareColumns()
{
    // The role list's columns are the role name, the manage-privileges right, the fourteen
    // document and file rights below, and then FIELDADDALL.
    QList<TKelModelColumn> roles {
        {RoleName, QStringLiteral("الدور"), 75},
        {QStringLiteral("CANMANAGEPRIV"), QStringLiteral("تعديل الإعدادات الحالية"), 75, true}};
    const QList<std::pair<const char*, const char*>> rights {{"CANREAD", "صلاحيات المستند|قراءة"},
                                                             {"CANINS", "صلاحيات المستند|إضافة"},
                                                             {"CANUPDT", "صلاحيات المستند|تعديل"},
                                                             {"CANDEL", "صلاحيات المستند|حذف"},
                                                             {"CANADDFILES", "صلاحيات المستند|إضافة ملفات"},
                                                             {"CANSCAN", "صلاحيات المستند|SCAN"},
                                                             {"CANANNOT", "صلاحيات المستند|حاشية"},
                                                             {"CANOCR", "صلاحيات المستند|OCR"},
                                                             {"CANPRINT", "صلاحيات الملفات|طباعة"},
                                                             {"FILEREAD", "صلاحيات الملفات|قراءة"},
                                                             {"FILEINS", "صلاحيات الملفات|إضافة"},
                                                             {"FILEUPDT", "صلاحيات الملفات|تعديل"},
                                                             {"FILEDEL", "صلاحيات الملفات|حذف"},
                                                             {"FILEADDFOLDER", "صلاحيات الملفات|إضافة مجلد"}};
    for (const auto& [field, title] : rights)
        roles.append({QLatin1String(field), QString::fromUtf8(title), 75, true});
    // FIELDADDALL is added without the fourth argument, and its name matches neither CAN nor FILE.
    // So markCheckColumns gives it no check box and clicks never toggle it.
    roles.append(
        {QStringLiteral("FIELDADDALL"), QStringLiteral("إمكانية إضافة جميع حقول المستند مع صلاحيات قراءة وكتابة"), 75});
    VyGrid1->setColumns(roles);
    VyGrid2->setColumns(fieldRightsColumns());
    DoxDBGrid1->setColumns(fieldRightsColumns());
    for (TDoxDBGrid* grid : {VyGrid1, VyGrid2, DoxDBGrid1}) {
        markCheckColumns(*grid);
        // Every click reaches ToggleCheckCell, which ignores cells outside check-box columns.
        connect(grid, &QAbstractItemView::clicked, this,
                [this, grid](const QModelIndex& index) { ToggleCheckCell(grid, index); });
    }
    // Text typed into the role name cell is handled by chooseRole rather than stored as typed.
    VyQ->SetFieldEditor(RoleName, [this](TKelSet& roles, const QString& text) { chooseRole(roles, text); });
}

void TZPrivsf::chainLists()
{
    const auto roleOfCurrentRow = [this](TKelSet& fields) {
        // On a closed or empty list, or on a row not yet written, pROLLID is null rather than the
        // ID of an unsaved row.
        const bool onRole = VyQ->Active() && !VyQ->IsEmpty() && VyQ->State() != TKelSetState::Insert;
        fields.Params.insert(QStringLiteral("pROLLID"), onRole ? VyQ->Value(QStringLiteral("ID")) : QVariant());
    };
    VyQ2->BeforeOpen = roleOfCurrentRow;
    VyQ3->BeforeOpen = roleOfCurrentRow;
    VyQ->AfterScroll = [this](TKelSet&) {
        reopen(*VyQ2);
        reopen(*VyQ3);
    };
    // Opening the role list reloads the field lists just as scrolling does.
    VyQ->AfterOpen = VyQ->AfterScroll;
    VyQ->AfterInsert = [this](TKelSet& roles) {
        // A new row is tied to the project and starts with every check-box right and FIELDADDALL
        // at "0".
        roles.SetValue(QStringLiteral("PROJID"), ProjectKey);
        for (const TKelModelColumn& column : VyGrid1->kelModel()->columns())
            if (isCheckColumn(column) || column.FieldName == QLatin1String("FIELDADDALL"))
                roles.SetValue(column.FieldName, Cleared);
    };
    VyQ->BeforePost = [this](TKelSet& roles) {
        // A new row is written when its role is chosen (chooseRole), with its field rights.
        if (roles.State() == TKelSetState::Insert)
            throw EKelError(ChooseRoleMessage);
    };
    VyQ->BeforeDelete = [this](TKelSet& roles) {
        // The role's field rights and its own row go in one transaction; the list's generated delete
        // then finds the row gone.
        KelProjectRoles::deleteRole(connection(), roles.Value(QStringLiteral("ID")));
    };
    VyQ->AfterDelete = [](TKelSet& roles) {
        // The reopen fires AfterOpen, which also reloads both field lists for the row the list
        // lands on.
        reopen(roles);
    };
    VyQ2->AfterInsert = [this](TKelSet& fields) {
        fieldRightsDefaults(fields);
    };
    VyQ3->AfterInsert = VyQ2->AfterInsert;
}

void TZPrivsf::fieldRightsDefaults(TKelSet& fields)
{
    // A field row added by hand takes a new key and belongs to the current role, unreadable and
    // unwritable but required.
    fields.SetValue(QStringLiteral("ID"), KelNextKey(connection()));
    fields.SetValue(QStringLiteral("PROJID"), ProjectKey);
    fields.SetValue(QStringLiteral("PROJ_ROLEID"), VyQ->Value(QStringLiteral("ID")));
    fields.SetValue(QStringLiteral("CANREAD"), Cleared);
    fields.SetValue(QStringLiteral("CANWRITE"), Cleared);
    fields.SetValue(QStringLiteral("ISREQUIRED"), Checked);
}

void TZPrivsf::InitScreen()
{
    VyRAction3->sqlstr = VyQ3->CommandText();
    TVyPG2F::InitScreen();
}

void TZPrivsf::PrepareScreenWith(const QString& param)
{
    ProjectKey = param;
    // Each field panel gets half the screen width less 30 pixels, never below zero; a 1000-pixel
    // screen gives 470 and 470.
    const int half = qMax(0, qRound(width() / 2.0) - 30);
    m_fieldPanels->setSizes({half, half});
    Title = QStringLiteral("إظهار و تعديل صلاحيات");
    // The project key reaches the role list as pid; the field lists are keyed by the role through
    // pROLLID.
    VyQ->Params.insert(QStringLiteral("pid"), param);
    showTemplates();
    reopen(*VyQ);
}

void TZPrivsf::showTemplates()
{
    const TRightsTemplates templates = KelProjectRoles::templatesOf(connection(), ProjectKey);
    if (templates.Main.isNull())
        return; // the role rights alone; the titles keep their first captions
    VyTitle2Text->setText(TitlePrefix + QLatin1Char(' ') + templates.MainCaption);
    // The detail panel is shown only when the project's template has a detail template.
    Panel1->setVisible(!templates.Detail.isNull());
    Panel2->setText(TitlePrefix + QLatin1Char(' ') + templates.DetailCaption);
}

void TZPrivsf::chooseRole(TKelSet& roles, const QString& text)
{
    const QString current = roles.Value(QStringLiteral("ROLEID")).toString();
    // On a match, LookupText fills IDValue and NameValue. No match throws NoRoleMessage and leaves
    // the row as it was.
    if (!RoleLookUp.LookupText(text))
        throw EKelError(NoRoleMessage);
    // Retyping the row's current role changes nothing and skips the duplicate check, which would
    // otherwise refuse the row's own role.
    if (RoleLookUp.IDValue == current)
        return;
    // If another row of the project already holds the chosen role, DuplicateRoleMessage is thrown
    // before anything changes.
    KelProjectRoles::refuseDuplicate(connection(), ProjectKey, RoleLookUp.IDValue);
    if (roles.State() == TKelSetState::Insert) {
        // The view is still writing the cell: the row is stored once it has finished.
        QMetaObject::invokeMethod(
            this, [this, role = RoleLookUp.IDValue] { addChosenRole(role); }, Qt::QueuedConnection);
        return;
    }
    // On a stored row only the cells change here; the grid's save writes the new role.
    roles.SetValue(QStringLiteral("ROLEID"), RoleLookUp.IDValue);
    roles.SetValue(RoleName, RoleLookUp.NameValue);
}

void TZPrivsf::addChosenRole(const QString& role)
{
    // The unsaved insert row is dropped first, since BeforePost would refuse it. addRole then
    // writes the real row, and the reload moves to it by its key.
    if (VyQ->State() == TKelSetState::Insert)
        VyQ->Cancel();
    const qlonglong row = KelProjectRoles::addRole(connection(), ProjectKey, role);
    reopen(*VyQ);
    VyQ->Locate(QStringLiteral("ID"), row);
}

void TZPrivsf::ToggleCheckCell(TDoxDBGrid* grid, const QModelIndex& index)
{
    TKelSet* rows = grid->dataSet();
    const QList<TKelModelColumn>& columns = grid->kelModel()->columns();
    // Clicks on an empty list, past the declared columns, or outside check-box columns do nothing.
    if (!rows || rows->IsEmpty() || index.column() >= columns.size() || !isCheckColumn(columns.at(index.column())))
        return;
    const QString field = columns.at(index.column()).FieldName;
    // SetRecNo is 1-based, so view row 0 is record 1. The set enters edit only from browse, so an
    // insert or edit already in progress continues.
    rows->SetRecNo(index.row() + 1);
    if (rows->State() == TKelSetState::Browse)
        rows->Edit();
    // Any value other than "1" counts as clear, so a null cell becomes "1" on the first click.
    rows->SetValue(field, rows->Value(field).toString() == Checked ? Cleared : Checked);
}
