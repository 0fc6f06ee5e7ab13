/*
 * Turns a stored template's JSON into a data-entry dialog. The free functions find a document's
 * template text, join its lines and lay out the input elements right to left, with up to three
 * label-and-edit pairs per row. They also read the grid's table and columns and check that the
 * named tables and columns exist. TTemplateForm builds its fixed window in the constructor. Build
 * then adds the template's inputs and grid, OpenFor loads one document, and Save writes the
 * document, data and detail rows in one transaction.
 */
#include "archive/TemplateUnit.h"

#include "archive/ArchiveStoreU.h"
#include "archive/search/DocumentSearchTextU.h"
#include "core/KelAppU.h"
#include "core/KelDialogsU.h"
#include "core/VyLogU.h"
#include "db/KelErrorsU.h"
#include "db/KelIdentifierU.h"
#include "db/KelSequencesU.h"
#include "framework/grid/DoxDBGrid.h"
#include "framework/controls/KelDBEditU.h"
#include "framework/actions/KelactionsU.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QVBoxLayout>

namespace {
const QStringList inputKinds{QStringLiteral("singlelinetext"), QStringLiteral("date"), QStringLiteral("number")};

QJsonObject propertiesOf(const QJsonValue& element)
{
    return element.toObject().value(QStringLiteral("Properties")).toObject();
}

QString text(const QJsonObject& object, const char* member)
{
    // Any JSON type is converted through QVariant, so a missing member gives an empty string.
    return object.value(QLatin1String(member)).toVariant().toString();
}

QString templateError(const QString& templateName, const QString& problem)
{
    return QStringLiteral("القالب «%1» غير صالح: %2").arg(templateName, problem);
}

void requireColumns(TKelConnection& connection, const QString& table, const QStringList& wanted, const QString& templateName)
{
    if (!KelIsPlainIdentifier(table))
        throw EKelError(templateError(templateName, QStringLiteral("اسم الجدول «%1» غير مقبول").arg(table)));
    const QStringList columns = KelArchiveStore::tableColumns(connection, table);
    // An empty column list is taken to mean that the table does not exist.
    if (columns.isEmpty())
        throw EKelError(templateError(templateName, QStringLiteral("الجدول %1 غير موجود في قاعدة البيانات").arg(table)));
    for (const QString& column : wanted) {
        // Columns are matched by their upper-case form against the list tableColumns returns; a
        // name that is not a plain identifier fails the same way as a missing one.
        if (!KelIsPlainIdentifier(column) || !columns.contains(column.toUpper()))
            throw EKelError(templateError(templateName, QStringLiteral("العمود «%1» غير موجود في الجدول %2").arg(column, table)));
    }
}
} // namespace

QString ResolveTemplate(TKelConnection& connection, const QVariant& documentTemplate, const QVariant& project)
{
    // A template named on the document wins, and an empty one falls back on the project's
    // template.
    if (!documentTemplate.toString().isEmpty())
        return documentTemplate.toString();
    return KelArchiveStore::templateOfProject(connection, project);
}

QString KelJoinTemplateLines(const QString& text)
{
    QString joined = text;
    // A leading byte-order mark is removed, along with every carriage return and line feed,
    // including any inside JSON strings.
    if (joined.startsWith(QChar(0xFEFF)))
        joined.remove(0, 1);
    joined.remove(QLatin1Char('\r'));
    joined.remove(QLatin1Char('\n'));
    return joined;
}

QString ReadTemplateText(TKelConnection& connection, const QString& templateKey)
{
    return KelJoinTemplateLines(KelArchiveStore::templateText(connection, templateKey));
}

QList<TTemplateInput> KelLayoutTemplateInputs(const QJsonArray& ctrls, int boxWidth, int labelWidth)
{
    const int pairWidth = labelWidth + 160;
    QList<TTemplateInput> inputs;
    int x = boxWidth;
    int y = 20;
    // Pairs fill from the right edge leftward, to match the right-to-left dialog.
    for (int i = 0; i < ctrls.size(); ++i) {
        const QString kind = ctrls.at(i).toObject().value(QStringLiteral("CtrlType")).toString();
        if (!inputKinds.contains(kind))
            continue;
        // Rows break on the element's index in ctrls, not on the count of inputs: indices 3, 6, 9
        // and so on start a new row 26 pixels lower, so non-input elements leave gaps in a row.
        if (i > 0 && i % 3 == 0) {
            x = boxWidth;
            y += 26;
        }
        const QJsonObject properties = propertiesOf(ctrls.at(i));
        // With labelWidth 60, the first label sits at boxWidth-65 and is 60 wide, and its edit
        // sits at boxWidth-220 and is 150 wide; the next pair starts 220 pixels further left.
        inputs.append({kind, text(properties, "Label"), text(properties, "BindTo"), QRect(x - labelWidth - 5, y, labelWidth, 21),
                       QRect(x - pairWidth, y, 150, 21)});
        x -= pairWidth;
    }
    return inputs;
}

int KelTemplateLabelWidth(const QList<TTemplateInput>& inputs, const QFontMetrics& metrics, int boxWidth)
{
    int widest = 60;
    // Each label wants its text advance plus 6 pixels, and 60 is the least any label gets.
    for (const TTemplateInput& input : inputs)
        widest = std::max(widest, metrics.horizontalAdvance(input.label) + 6);
    // The cap keeps three pairs of label width plus 160 inside the box: with a box 750 wide, the
    // widest label allowed is 750/3-164 = 86.
    return std::min(widest, boxWidth / 3 - 160 - 4);
}

TTemplateLayout KelReadTemplateLayout(const QString& json, int boxWidth, const QString& templateName, int labelWidth)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    // A parse error and a top-level JSON array both fail isObject, and both are reported with the
    // parser's message.
    if (!document.isObject())
        throw EKelError(templateError(templateName, QStringLiteral("نص التعريف ليس بصيغة JSON صحيحة (%1)").arg(error.errorString())));
    const QJsonArray ctrls = document.object().value(QStringLiteral("ctrls")).toArray();
    TTemplateLayout layout;
    const QJsonObject window = propertiesOf(ctrls.at(0));
    layout.caption = text(window, "Caption");
    layout.table = text(window, "TableName");
    layout.header = text(window, "Label");
    layout.inputs = KelLayoutTemplateInputs(ctrls, boxWidth, labelWidth);
    for (const QJsonValue& element : ctrls) {
        if (element.toObject().value(QStringLiteral("CtrlType")).toString() != QLatin1String("grid"))
            continue;
        // Grid elements alone feed the detail part: their BindTo names the detail table, and each
        // DataColumns entry gives a column's field and title.
        const QJsonObject properties = propertiesOf(element);
        layout.gridTable = text(properties, "BindTo");
        for (const QJsonValue& column : properties.value(QStringLiteral("DataColumns")).toArray())
            layout.gridColumns.append({text(column.toObject(), "bindto"), text(column.toObject(), "label")});
    }
    return layout;
}

void KelCheckTemplateTables(TKelConnection& connection, const TTemplateLayout& layout, const QString& templateName)
{
    QStringList inputs{QStringLiteral("ID")};
    for (const TTemplateInput& input : layout.inputs)
        inputs << input.bindTo;
    // The main table is checked only when the template has inputs, and ID is always among the
    // columns it must have.
    if (!layout.inputs.isEmpty())
        requireColumns(connection, layout.table, inputs, templateName);
    if (layout.gridTable.isEmpty())
        return;
    // The detail table must have both of its own key columns as well as every grid column.
    QStringList detail{QStringLiteral("ID"), QStringLiteral("MASTERID")};
    for (const auto& column : layout.gridColumns)
        detail << column.first;
    requireColumns(connection, layout.gridTable, detail, templateName);
}

// --- the window ---------------------------------------------------------

const QString TTemplateForm::UnsavedQuestion = QStringLiteral("لم يتم حفظ المستند...هل تريد حفظه قبل الإغلاق؟");

TTemplateForm::TTemplateForm(TKelConnection& connection, const QString& json, QWidget* owner)
    : QDialog(owner), Schema(connection.names().archive), m_connection(connection), m_json(json)
{
    setWindowTitle(QStringLiteral("TemplateForm"));
    setLayoutDirection(Qt::RightToLeft);
    setFixedSize(795, 570);
    for (TKelSet* set : {&MasterSet, &DetailSet, &vyqDOCS}) {
        set->setParent(this);
        set->setKelServerDB(&connection);
        set->setKelExcludFlds({QString()});
        set->setKelUser(Schema);
    }
    // The document row and its data row are written together by Save.
    vyqDOCS.setKelCachedUpdates(true);
    MasterSet.setKelCachedUpdates(true);
    vyqDOCS.setKelTblName(QStringLiteral("VYPROJ_DOCS"));
    vyqDOCS.setStatement(QStringLiteral("template.document"));
    // Each new detail row gets a fresh key, and the current document's key as MASTERID, so OpenFor
    // must have set m_documentId before any row is added.
    DetailSet.AfterInsert = [this](TKelSet& row) {
        row.SetValue(QStringLiteral("ID"), KelNextKey(m_connection));
        row.SetValue(QStringLiteral("MASTERID"), m_documentId);
    };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Label1 = new QLabel(this);
    Label1->setAutoFillBackground(true);
    QPalette headerColours = Label1->palette();
    headerColours.setColor(QPalette::Window, QColor(0xA6, 0xCA, 0xF0)); // sky blue
    headerColours.setColor(QPalette::WindowText, QColor(0x00, 0xFF, 0x00)); // lime
    Label1->setPalette(headerColours);
    QFont headerFont = Label1->font();
    headerFont.setPixelSize(30);
    Label1->setFont(headerFont);
    Label1->setFixedHeight(QFontMetrics(headerFont).height() + 4); // the whole line, never clipped
    layout->addWidget(Label1);

    auto* panel1 = new QWidget(this);
    auto* panel1Layout = new QVBoxLayout(panel1);
    auto* general = new QGroupBox(QStringLiteral("  بيانات عامة للمستند "), panel1);
    general->setFixedWidth(570);
    auto* generalLayout = new QGridLayout(general);
    // The document's NAME and NOTES edits bind to vyqDOCS, the VYPROJ_DOCS row, and typing in them
    // counts toward the unsaved-changes question.
    for (const auto& [row, caption, field] : {std::tuple{0, "الاسم", "NAME"}, std::tuple{1, "ملاحظات", "NOTES"}}) {
        generalLayout->addWidget(new QLabel(QString::fromUtf8(caption), general), row, 0);
        auto* edit = new TKelDBEdit(general);
        edit->bind(&vyqDOCS, QString::fromLatin1(field));
        trackTyping(edit);
        generalLayout->addWidget(edit, row, 1);
    }
    panel1Layout->addWidget(general, 0, Qt::AlignLeading); // docked at the reading start, the right
    masterBox = new QGroupBox(QStringLiteral("  بيانات النموذج "), panel1);
    masterBox->setFixedSize(BoxWidth, 140);
    panel1Layout->addWidget(masterBox);
    KelActionList1 = new TKelActionList(panel1);
    KelActionList1->setDataSource(&MasterSet);
    KelActionList1->HasSeqOrdr = false;
    TKelAction* save = KelActionList1->AddAction(TKelActionType::Aed_Post, QStringLiteral("حفظ"));
    save->setToolTip(QStringLiteral("حفظ التعديلات"));
    save->OnHandle = [this](QObject*, bool&, QString&) { Save(); };
    KelActionList1->BuildBar();
    panel1Layout->insertWidget(0, KelActionList1->BarPanel());
    layout->addWidget(panel1);

    Panel2 = new QWidget(this);
    Panel2->setFixedHeight(30);
    auto* panel2Layout = new QVBoxLayout(Panel2);
    panel2Layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel2);
    Panel3 = new QWidget(this);
    auto* panel3Layout = new QVBoxLayout(Panel3);
    DetailGrid = new TDoxDBGrid(Panel3);
    DetailGrid->setDataSet(&DetailSet);
    panel3Layout->addWidget(DetailGrid);
    layout->addWidget(Panel3, 1);
    KelActionList2 = new TKelActionList(Panel2);
    KelActionList2->HasSeqOrdr = false;
    KelActionList2->setDataSource(&DetailSet);
    KelActionList2->setDbGrid(DetailGrid);
    for (TKelActionType kind : {TKelActionType::Anv_nav, TKelActionType::act_seprator, TKelActionType::AEdit_EDit})
        KelActionList2->AddAction(kind);
    KelActionList2->BuildBar();
    panel2Layout->addWidget(KelActionList2->BarPanel());
}

void TTemplateForm::Build(const QString& json, const QString& templateName)
{
    m_layout = KelReadTemplateLayout(json, BoxWidth, templateName);
    // Labels keep their whole caption: the pairs widen into the box's free space.
    const int labelWidth = KelTemplateLabelWidth(m_layout.inputs, masterBox->fontMetrics(), BoxWidth);
    // The form is laid out again only when some label needs more than the minimum 60 pixels.
    if (labelWidth > 60)
        m_layout = KelReadTemplateLayout(json, BoxWidth, templateName, labelWidth);
    // When CheckTables is set, missing tables or columns throw here, before any input widget is
    // made.
    if (CheckTables)
        KelCheckTemplateTables(m_connection, m_layout, templateName);
    setWindowTitle(m_layout.caption);
    Label1->setText(m_layout.header);
    // The detail bar and grid start hidden and are shown only when the template has a grid.
    Panel2->hide();
    Panel3->hide();
    DetailGrid->hide();
    if (!m_layout.inputs.isEmpty()) {
        // Without inputs, MasterSet gets no command text, and OpenFor tests for that to leave it
        // closed.
        MasterSet.setKelTblName(m_layout.table);
        // The window's own dataset text, over the template's table (its name checked above).
        MasterSet.setCommandText(QStringLiteral("select * from {archive}.%1 where id = :Pid").arg(m_layout.table));
    }
    for (const TTemplateInput& input : std::as_const(m_layout.inputs)) {
        auto* label = new QLabel(input.label, masterBox);
        label->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        label->setGeometry(input.labelRect);
        auto* edit = new TKelDBEdit(masterBox);
        edit->setGeometry(input.editRect);
        edit->bind(&MasterSet, input.bindTo);
        label->setBuddy(edit); // a field hidden from a user takes its label with it
        trackTyping(edit);
        // InputEdits keeps the same order as m_layout.inputs, and requireStorableInputs relies on
        // that order to name a field by its label.
        InputEdits.append(edit);
    }
    if (m_layout.gridTable.isEmpty())
        return;
    DetailSet.setKelTblName(m_layout.gridTable);
    // The window's own dataset text, over the detail table (its name checked above).
    DetailSet.setCommandText(QStringLiteral("select * from {archive}.%1 where MASTERID = :pid").arg(m_layout.gridTable));
    QList<TKelModelColumn> columns;
    for (const auto& [field, title] : std::as_const(m_layout.gridColumns))
        columns.append({field, title, 75});
    DetailGrid->setColumns(columns);
    Panel2->show();
    Panel3->show();
    DetailGrid->show();
}

void TTemplateForm::OpenFor(const QVariant& documentId)
{
    // The key is stored first because DetailSet's AfterInsert reads it for each new row's
    // MASTERID.
    m_documentId = documentId;
    vyqDOCS.Close();
    vyqDOCS.Params = {{QStringLiteral("pid"), documentId}};
    vyqDOCS.Open();
    if (!MasterSet.CommandText().isEmpty()) {
        MasterSet.Close();
        MasterSet.Params = {{QStringLiteral("Pid"), documentId}};
        MasterSet.Open();
        // A document with no data row yet gets one appended, with the document's key as its ID, so
        // the data row shares the document's key.
        if (MasterSet.IsEmpty()) {
            MasterSet.Append();
            MasterSet.SetValue(QStringLiteral("ID"), documentId);
        }
    }
    if (!DetailSet.CommandText().isEmpty()) {
        DetailSet.Close();
        // While the document row does not exist, detail rows are held until Save writes the
        // document; for an existing document they are written at once.
        DetailSet.setKelCachedUpdates(vyqDOCS.IsEmpty());
        DetailSet.Params = {{QStringLiteral("pid"), documentId}};
        DetailSet.Open();
    }
}

void TTemplateForm::trackTyping(TKelDBEdit* edit)
{
    // Only edits made by the user raise the flag: textEdited is not emitted for text set by code,
    // so loading a document leaves the flag clear.
    connect(edit, &QLineEdit::textEdited, this, [this] { m_typed = true; });
}

void TTemplateForm::requireStorableInputs()
{
    // The first edit holding a value it cannot store takes the focus, and its template label heads
    // the error message.
    for (qsizetype i = 0; i < InputEdits.size(); ++i) {
        TKelDBEdit* edit = InputEdits.at(i);
        if (edit->InvalidReason().isEmpty())
            continue;
        edit->setFocus();
        throw EKelError(QStringLiteral("%1: %2").arg(m_layout.inputs.at(i).label, edit->InvalidReason()));
    }
}

void TTemplateForm::Save()
{
    // This runs before any Post, so a refused input leaves every dataset as it was.
    requireStorableInputs();
    const std::initializer_list<TKelSet*> sets{&vyqDOCS, &MasterSet, &DetailSet};
    // Each set is posted first, and its pending statements are then written in the order document
    // row, data row, detail rows, all inside one transaction.
    for (TKelSet* set : sets)
        set->Post();
    {
        TKelTransaction transaction(m_connection);
        for (TKelSet* set : sets)
            for (const TKelStatement& statement : set->PendingStatements())
                m_connection.execWrite(statement.text, statement.values);
        // The general search finds what was just saved.
        KelRefreshDocumentSearchText(m_connection, m_documentId);
        transaction.commit();
    }
    // The change logs are merged only after the commit, so a throw before it skips the merge and
    // leaves the pending statements for another Save.
    for (TKelSet* set : sets)
        set->MergeChangeLog();
    DetailSet.setKelCachedUpdates(false); // the document exists now: its detail rows go at once
    m_typed = false;
    vyqDOCS.Edit();
}

bool TTemplateForm::HasUnsavedChanges() const
{
    const bool detailEditing = DetailSet.State() == TKelSetState::Edit || DetailSet.State() == TKelSetState::Insert;
    // Detail changes count even without typing: a row being edited or inserted, or any change not
    // yet merged.
    return m_typed || detailEditing || DetailSet.ChangeCount() > 0;
}

bool TTemplateForm::ConfirmSaveBeforeLeave()
{
    if (!HasUnsavedChanges())
        return true;
    // Yes saves and leaves only if the save succeeds, and logs the error otherwise; No leaves
    // without saving; Cancel, or closing the box, keeps the window open.
    switch (KelDialogs().message(this, TKelDialogs::Kind::Question, windowTitle(), UnsavedQuestion,
                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
    case QMessageBox::Yes:
        try {
            Save();
            return true;
        } catch (const EKelError& error) {
            if (TKelApp* app = KelApp(); app && app->Log)
                app->Log->ShowError(error.message(), TKelLog::TypeCaption(0));
            return false;
        }
    case QMessageBox::No:
        return true;
    default:
        return false;
    }
}

void TTemplateForm::reject()
{
    // Closing the window and pressing Escape both reach reject, so both ask about unsaved changes
    // before leaving.
    if (ConfirmSaveBeforeLeave())
        QDialog::reject();
}

void BuildTemplateControls(TTemplateForm& form, const QString& json, const QString& templateName)
{
    form.Build(json, templateName);
}
