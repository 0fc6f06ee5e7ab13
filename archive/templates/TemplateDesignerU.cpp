/*
 * Builds a dialog for designing a document template: line edits for the head, a list of input
 * fields, an optional detail grid, and a scroll area that holds a preview. Almost every edit ends
 * in refreshPreview. It reads the whole form back through Design(), turns it into JSON with ToJson
 * and builds a fresh template form from that JSON. SetDesign loads a design with m_filling set, so
 * the automatic table and column name proposals and the preview stay quiet until loading ends.
 * Save hands Design() to TTemplateDesignStore. A refused part comes back as a problem that
 * markPart colours and focuses; clearMarks undoes this at the start of the next attempt.
 */
#include "archive/templates/TemplateDesignerU.h"

#include "archive/ArchiveStoreU.h"
#include "archive/TemplateUnit.h"
#include "archive/templates/TemplateDesignStoreU.h"
#include "core/KelDialogsU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

const QString TTemplateDesignerForm::NewCaption = QStringLiteral("تصميم قالب مستند");
// Must stay index for index with KelTemplateDesign::Kinds(). AddField and the kind delegate map a
// kind to its caption by position alone.
const QStringList TTemplateDesignerForm::KindCaptions = {QStringLiteral("نص"), QStringLiteral("تاريخ"),
                                                         QStringLiteral("رقم")};

namespace {
// Column positions in the two lists. Design(), markPart and proposeColumn read cells by these, so
// they must follow the header order given in buildFields and buildGrid.
enum DesignerFieldColumn { FieldLabelColumn, FieldKindColumn, FieldNameColumn };
enum DesignerGridColumn { GridLabelColumn, GridNameColumn };
// Background for a refused line edit or cell. clearMarks resets both to the default palette or
// brush.
const QColor DesignerProblemColour(0xFF, 0xD0, 0xD0);

// The kind cell: one of the three kinds, shown by its Arabic caption, kept as its JSON name.
class TDesignerKindDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Each edit opens a fresh combo box with the captions in kind order, so its current index is
    // also an index into Kinds().
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QComboBox(parent);
        box->addItems(TTemplateDesignerForm::KindCaptions);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // Selects by the cell's stored kind name, not by its caption. A name that is not in
        // Kinds() gives index -1, which leaves the box with nothing selected.
        static_cast<QComboBox*>(editor)->setCurrentIndex(
            int(KelTemplateDesign::Kinds().indexOf(index.data(Qt::UserRole).toString())));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // Writes the kind name and its caption together, so Design(), which reads UserRole, agrees
        // with what the user sees. With no selection the index is -1, and value() gives an empty
        // string for both.
        const int chosen = static_cast<QComboBox*>(editor)->currentIndex();
        model->setData(index, KelTemplateDesign::Kinds().value(chosen), Qt::UserRole);
        model->setData(index, TTemplateDesignerForm::KindCaptions.value(chosen), Qt::DisplayRole);
    }
};

// Shared setup for the field list and the grid column list: flat rows, editing started by any
// trigger, one selected row at a time, and columns stretched to fill the width.
QTreeWidget* designerList(QWidget* parent, const QStringList& headers)
{
    auto* list = new QTreeWidget(parent);
    list->setHeaderLabels(headers);
    list->setRootIsDecorated(false);
    list->setEditTriggers(QAbstractItemView::AllEditTriggers);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows move by dragging; a row dropped on another goes beside it, never into it.
    list->setDragDropMode(QAbstractItemView::InternalMove);
    list->header()->setSectionResizeMode(QHeaderView::Stretch);
    return list;
}

QTreeWidgetItem* designerRow(QTreeWidget* list, const QStringList& texts)
{
    auto* item = new QTreeWidgetItem(texts);
    // ItemIsDropEnabled is left out of the flags. That is what keeps an InternalMove drop beside a
    // row rather than under it.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled);
    list->addTopLevelItem(item);
    return item;
}

QPushButton* designerButton(const QString& caption, QWidget* parent, const std::function<void()>& press)
{
    auto* button = new QPushButton(caption, parent);
    // The parent box is also the connection context, so the handler goes away with it.
    QObject::connect(button, &QPushButton::clicked, parent, press);
    return button;
}

// Marks a refused line edit: a coloured background, the refusal as its tooltip, and focus so the
// user lands on it.
void markDesignerEdit(QLineEdit* edit, const QString& message)
{
    QPalette colours = edit->palette();
    colours.setColor(QPalette::Base, DesignerProblemColour);
    edit->setPalette(colours);
    edit->setToolTip(message);
    edit->setFocus();
}

void markDesignerCell(QTreeWidget* list, int row, int column, const QString& message)
{
    // A row outside the list leaves nothing marked; only the problem label then shows the message.
    QTreeWidgetItem* item = list->topLevelItem(row);
    if (!item)
        return;
    item->setBackground(column, DesignerProblemColour);
    item->setToolTip(column, message);
    list->setCurrentItem(item, column);
    list->setFocus();
}
} // namespace

void KelFillProjectBox(QComboBox& box, TKelConnection& connection)
{
    // Clears first, so filling the box again adds no duplicates. The top level carries key 0, and
    // SetDesign falls back to index 0 when a project key is not found.
    box.clear();
    box.addItem(QStringLiteral("المستوى الأعلى"), 0);
    for (const auto& [key, name] : KelArchiveStore::projects(connection))
        box.addItem(name, key);
}

TTemplateDesignerForm::TTemplateDesignerForm(TKelConnection& connection, QWidget* owner)
    : QDialog(owner), m_connection(connection)
{
    setWindowTitle(NewCaption);
    setLayoutDirection(Qt::RightToLeft);
    resize(1360, 820);
    // The preview area is created after the head, fields and grid. Any of their handlers that runs
    // before then meets the null check in refreshPreview; the final refreshPreview builds the
    // first preview.
    auto* layout = new QHBoxLayout(this);
    auto* editor = new QWidget(this);
    editor->setFixedWidth(520);
    auto* editorLayout = new QVBoxLayout(editor);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->addWidget(buildHead());
    editorLayout->addWidget(buildFields(), 1);
    editorLayout->addWidget(buildGrid());
    ProblemLabel = new QLabel(editor);
    ProblemLabel->setWordWrap(true);
    ProblemLabel->setStyleSheet(QStringLiteral("color: #b00000"));
    editorLayout->addWidget(ProblemLabel);
    auto* buttons = new QDialogButtonBox(editor);
    buttons->addButton(QStringLiteral("حفظ"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("إلغاء"), QDialogButtonBox::RejectRole);
    // accept() runs only when Save returns. A refusal keeps the dialog open, with the message
    // under the editor and in a warning box.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        try {
            Save();
            accept();
        } catch (const EKelError& error) {
            ProblemLabel->setText(error.message());
            KelDialogs().message(this, TKelDialogs::Kind::Warning, windowTitle(), error.message(), QMessageBox::Ok,
                                 QMessageBox::Ok);
        }
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    editorLayout->addWidget(buttons);
    layout->addWidget(editor);

    auto* preview = new QGroupBox(QStringLiteral("معاينة"), this);
    auto* previewLayout = new QVBoxLayout(preview);
    m_previewArea = new QScrollArea(preview);
    previewLayout->addWidget(m_previewArea);
    layout->addWidget(preview, 1);
    refreshPreview();
}

QWidget* TTemplateDesignerForm::buildHead()
{
    auto* head = new QWidget(this);
    auto* form = new QFormLayout(head);
    CaptionEdit = new QLineEdit(head);
    HeaderEdit = new QLineEdit(head);
    TableEdit = new QLineEdit(head);
    TableEdit->setLayoutDirection(Qt::LeftToRight);
    ProjectBox = new QComboBox(head);
    KelFillProjectBox(*ProjectBox, m_connection);
    form->addRow(QStringLiteral("عنوان النافذة"), CaptionEdit);
    form->addRow(QStringLiteral("نص الرأس"), HeaderEdit);
    form->addRow(QStringLiteral("جدول البيانات"), TableEdit);
    form->addRow(QStringLiteral("المشروع"), ProjectBox);
    // A caption change proposes a table name first, so the preview is built with the proposed
    // name.
    connect(CaptionEdit, &QLineEdit::textChanged, this, [this] {
        proposeTable();
        refreshPreview();
    });
    connect(HeaderEdit, &QLineEdit::textChanged, this, &TTemplateDesignerForm::refreshPreview);
    // textEdited fires only for typing, not for setText, so a proposed name never counts as typed.
    // Once the user types, proposeTable stops replacing the name.
    connect(TableEdit, &QLineEdit::textEdited, this, [this] { m_tableTyped = true; });
    connect(TableEdit, &QLineEdit::textChanged, this, &TTemplateDesignerForm::refreshPreview);
    return head;
}

QWidget* TTemplateDesignerForm::buildFields()
{
    auto* box = new QGroupBox(QStringLiteral("الحقول"), this);
    auto* layout = new QVBoxLayout(box);
    FieldList = designerList(box, {QStringLiteral("العنوان"), QStringLiteral("النوع"), QStringLiteral("اسم العمود")});
    // Only the kind column gets the combo box; label and name cells are edited as plain text.
    FieldList->setItemDelegateForColumn(FieldKindColumn, new TDesignerKindDelegate(FieldList));
    // Editing a label may fill in an empty column name. proposeColumn's own setText comes back
    // here for the name column, which only refreshes.
    connect(FieldList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (column == FieldLabelColumn)
            proposeColumn(item, FieldLabelColumn, FieldNameColumn);
        refreshPreview();
    });
    // A drag moves a row as a removal and an insertion.
    connect(FieldList->model(), &QAbstractItemModel::rowsInserted, this, &TTemplateDesignerForm::refreshPreview);
    connect(FieldList->model(), &QAbstractItemModel::rowsRemoved, this, &TTemplateDesignerForm::refreshPreview);
    layout->addWidget(FieldList);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(designerButton(QStringLiteral("إضافة حقل"), box, [this] { AddField(); }));
    buttons->addWidget(designerButton(QStringLiteral("حذف الحقل"), box, [this] { RemoveField(); }));
    buttons->addStretch();
    layout->addLayout(buttons);
    return box;
}

QWidget* TTemplateDesignerForm::buildGrid()
{
    auto* box = new QGroupBox(QStringLiteral("الجدول التفصيلي"), this);
    auto* layout = new QVBoxLayout(box);
    GridBox = new QCheckBox(QStringLiteral("جدول تفصيلي"), box);
    layout->addWidget(GridBox);
    auto* names = new QFormLayout;
    GridTableEdit = new QLineEdit(box);
    GridTableEdit->setLayoutDirection(Qt::LeftToRight);
    GridLabelEdit = new QLineEdit(box);
    names->addRow(QStringLiteral("اسم الجدول"), GridTableEdit);
    names->addRow(QStringLiteral("العنوان"), GridLabelEdit);
    layout->addLayout(names);
    GridColumnList = designerList(box, {QStringLiteral("العنوان"), QStringLiteral("اسم العمود")});
    GridColumnList->setMaximumHeight(130);
    layout->addWidget(GridColumnList);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(designerButton(QStringLiteral("إضافة عمود"), box, [this] { AddGridColumn(); }));
    buttons->addWidget(designerButton(QStringLiteral("حذف العمود"), box, [this] { RemoveGridColumn(); }));
    buttons->addStretch();
    layout->addLayout(buttons);
    // Turning the grid on with no table name proposes one from the main table: its first 26
    // characters plus "_DTL", at most 30 characters. A 40-character table name keeps 26 of them
    // and adds the suffix.
    connect(GridBox, &QCheckBox::toggled, this, [this](bool on) {
        if (on && GridTableEdit->text().isEmpty() && !TableEdit->text().isEmpty())
            GridTableEdit->setText(TableEdit->text().left(26) + QStringLiteral("_DTL"));
        refreshPreview();
    });
    connect(GridTableEdit, &QLineEdit::textChanged, this, &TTemplateDesignerForm::refreshPreview);
    connect(GridLabelEdit, &QLineEdit::textChanged, this, &TTemplateDesignerForm::refreshPreview);
    connect(GridColumnList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (column == GridLabelColumn)
            proposeColumn(item, GridLabelColumn, GridNameColumn);
        refreshPreview();
    });
    connect(GridColumnList->model(), &QAbstractItemModel::rowsInserted, this, &TTemplateDesignerForm::refreshPreview);
    connect(GridColumnList->model(), &QAbstractItemModel::rowsRemoved, this, &TTemplateDesignerForm::refreshPreview);
    return box;
}

void TTemplateDesignerForm::SetDesign(const TTemplateDesign& design, const QString& edited, const QVariant& project)
{
    // m_filling mutes the caption, label and list handlers while the design is copied in. Loading
    // therefore proposes no names and builds a single preview at the end.
    m_filling = true;
    m_edited = edited;
    m_tableTyped = false;
    CaptionEdit->setText(design.caption);
    HeaderEdit->setText(design.header);
    // A new template or a copy gets a table name proposed from its caption. Only an edited
    // template keeps the design's own table.
    TableEdit->setText(edited.isEmpty() ? TTemplateDesignStore(m_connection).ProposeTable(design.caption)
                                        : design.table);
    TableEdit->setReadOnly(!edited.isEmpty()); // a changed template keeps its data where it is
    // A project key that is not in the box gives -1, which is raised to index 0, the top level.
    ProjectBox->setCurrentIndex(std::max(0, ProjectBox->findData(project)));
    FieldList->clear();
    for (const TTemplateDesignField& field : design.fields)
        AddField(field);
    GridColumnList->clear();
    // Checking the box runs its toggled handler, which may propose a grid table name. The next
    // line overwrites it with the design's own.
    GridBox->setChecked(design.grid.has_value());
    GridTableEdit->setText(design.grid ? design.grid->table : QString());
    GridLabelEdit->setText(design.grid ? design.grid->label : QString());
    // For a copy, the detail name follows the new main table: a main table ORDERS_2 gives
    // ORDERS_2_DTL.
    if (design.grid) {
        // A copy's detail table is a new one too.
        if (edited.isEmpty())
            GridTableEdit->setText(TableEdit->text().left(26) + QStringLiteral("_DTL"));
        for (const TTemplateDesignColumn& column : design.grid->columns)
            AddGridColumn(column);
    }
    m_filling = false;
    refreshPreview();
}

TTemplateDesign TTemplateDesignerForm::Design() const
{
    // Reads the widgets in display order, so dragging a row changes the field order. Texts are
    // trimmed, and the kind comes from the cell's UserRole name. The grid is set only while its
    // box is checked; columns listed under an unchecked grid are left out.
    TTemplateDesign design;
    design.caption = CaptionEdit->text().trimmed();
    design.header = HeaderEdit->text().trimmed();
    design.table = TableEdit->text().trimmed();
    for (int row = 0; row < FieldList->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = FieldList->topLevelItem(row);
        design.fields.append({item->text(FieldLabelColumn).trimmed(),
                              item->data(FieldKindColumn, Qt::UserRole).toString(),
                              item->text(FieldNameColumn).trimmed()});
    }
    if (GridBox->isChecked()) {
        TTemplateDesignGrid grid {GridTableEdit->text().trimmed(), GridLabelEdit->text().trimmed(), {}};
        for (int row = 0; row < GridColumnList->topLevelItemCount(); ++row) {
            const QTreeWidgetItem* item = GridColumnList->topLevelItem(row);
            grid.columns.append({item->text(GridLabelColumn).trimmed(), item->text(GridNameColumn).trimmed()});
        }
        design.grid = grid;
    }
    return design;
}

void TTemplateDesignerForm::Save()
{
    // Earlier marks go first, so only this attempt's refusal shows.
    clearMarks();
    try {
        // m_savedKey changes only when the store returns; a refusal leaves the earlier key in
        // place.
        m_savedKey = TTemplateDesignStore(m_connection).Save(Design(), ProjectBox->currentData(), m_edited);
    } catch (const ETemplateDesignError& error) {
        markProblem(error.Problem);
        throw;
    }
}

void TTemplateDesignerForm::AddField(const TTemplateDesignField& field)
{
    // An empty or unknown kind, the default field's included, becomes the first kind: indexOf
    // gives -1 and max raises it to 0.
    const int kind = std::max(0, int(KelTemplateDesign::Kinds().indexOf(field.kind)));
    QTreeWidgetItem* item = designerRow(FieldList, {field.label, KindCaptions.at(kind), field.column});
    item->setData(FieldKindColumn, Qt::UserRole, KelTemplateDesign::Kinds().at(kind));
}

void TTemplateDesignerForm::RemoveField()
{
    // Deletes the selected row. With none selected, currentItem is null and nothing is deleted.
    // The removal refreshes the preview through rowsRemoved.
    delete FieldList->currentItem();
}

void TTemplateDesignerForm::AddGridColumn(const TTemplateDesignColumn& column)
{
    designerRow(GridColumnList, {column.label, column.column});
}

void TTemplateDesignerForm::RemoveGridColumn()
{
    delete GridColumnList->currentItem();
}

void TTemplateDesignerForm::refreshPreview()
{
    // Skipped while loading or marking, and before the scroll area exists.
    if (m_filling || !m_previewArea)
        return;
    const QString json = Design().ToJson();
    // Each refresh builds a whole new form from the JSON rather than changing the old one.
    auto* form = new TTemplateForm(m_connection, json);
    form->CheckTables = false;
    form->setWindowFlags(Qt::Widget);
    try {
        // A design that cannot be fully built yet leaves its message in the problem label, and the
        // form is shown with what was built.
        BuildTemplateControls(*form, json);
    } catch (const EKelError& error) {
        ProblemLabel->setText(error.message());
    }
    m_previewArea->setWidget(form); // the earlier preview goes with it
    m_preview = form;
}

void TTemplateDesignerForm::proposeTable()
{
    // Proposes only for a new template or a copy, never while loading, and only until the user
    // types a table name.
    if (m_filling || m_tableTyped || !m_edited.isEmpty())
        return;
    TableEdit->setText(TTemplateDesignStore(m_connection).ProposeTable(CaptionEdit->text()));
}

void TTemplateDesignerForm::proposeColumn(QTreeWidgetItem* item, int labelColumn, int nameColumn)
{
    // Keeps a name the row already has, and proposes none for a blank label.
    if (m_filling || !item->text(nameColumn).isEmpty() || item->text(labelColumn).trimmed().isEmpty())
        return;
    // Collects every name already in the same list in upper case, including this row's own empty
    // name.
    QSet<QString> used;
    for (int row = 0; row < item->treeWidget()->topLevelItemCount(); ++row)
        used.insert(item->treeWidget()->topLevelItem(row)->text(nameColumn).toUpper());
    const QString base = KelTemplateDesign::Transliterate(item->text(labelColumn), QString(), QStringLiteral("FIELD"));
    QString name = base;
    // Adds _2, _3 and so on to the first 26 characters of the base until the name is unused. If
    // AMOUNT is taken, AMOUNT_2 is tried, then AMOUNT_3.
    for (int n = 2; used.contains(name); ++n)
        name = base.left(26) + QStringLiteral("_%1").arg(n);
    item->setText(nameColumn, name);
}

void TTemplateDesignerForm::markProblem(const TDesignProblem& problem)
{
    ProblemLabel->setText(problem.message);
    m_filling = true; // a cell's colour is no edit of the design
    markPart(problem);
    m_filling = false;
}

void TTemplateDesignerForm::markPart(const TDesignProblem& problem)
{
    // Picks the line edit or list cell for the refused part; the cell cases use the problem's row.
    switch (problem.part) {
    case TDesignPart::Caption:
        return markDesignerEdit(CaptionEdit, problem.message);
    case TDesignPart::Table:
        return markDesignerEdit(TableEdit, problem.message);
    case TDesignPart::FieldLabel:
        return markDesignerCell(FieldList, problem.row, FieldLabelColumn, problem.message);
    case TDesignPart::FieldKind:
        return markDesignerCell(FieldList, problem.row, FieldKindColumn, problem.message);
    case TDesignPart::FieldColumn:
        return markDesignerCell(FieldList, problem.row, FieldNameColumn, problem.message);
    case TDesignPart::GridTable:
        return markDesignerEdit(GridTableEdit, problem.message);
    case TDesignPart::GridColumnLabel:
        return markDesignerCell(GridColumnList, problem.row, GridLabelColumn, problem.message);
    case TDesignPart::GridColumnName:
        return markDesignerCell(GridColumnList, problem.row, GridNameColumn, problem.message);
    }
}

void TTemplateDesignerForm::clearMarks()
{
    ProblemLabel->clear();
    // Resets all five line edits to the default palette and an empty tooltip.
    for (QLineEdit* edit : {CaptionEdit, HeaderEdit, TableEdit, GridTableEdit, GridLabelEdit}) {
        edit->setPalette(QPalette());
        edit->setToolTip(QString());
    }
    m_filling = true; // a cell's colour is no edit of the design
    for (QTreeWidget* list : {FieldList, GridColumnList})
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            for (int column = 0; column < list->columnCount(); ++column) {
                list->topLevelItem(row)->setBackground(column, QBrush());
                list->topLevelItem(row)->setToolTip(column, QString());
            }
    m_filling = false;
}
