/*
 * Builds the report template dialog over one TVyRep job and keeps the two in step. Most edits
 * write straight into the job as the user types: the settings edits go into its heights, title and
 * page width, and the per-column edits go into the column that the list's current line stands for.
 * Each field-list line carries its column's index in ColumnRole, so lines can be dragged without
 * touching the job. Synchronise then rewrites Columns in list order and renumbers the lines;
 * saving, previewing, printing and spreading widths call it first. SelectTemplate loads a template
 * into the job and SaveTemplate writes it back, while m_template holds the dialog's own name, ID,
 * destination and paper.
 */
#include "framework/report/KelRepOptsFormU.h"

#include "core/KelAppU.h"
#include "core/KelDialogsU.h"
#include "core/VyLogU.h"
#include "framework/report/VyRepLayoutU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>

// Shown by every number edit when its text is not a whole number.
const QString TVyRepOptsF::NotWholeNumberText = QStringLiteral("القيمة المدخلة يجب أن تكون عدداً صحيحاً");

namespace {
// Item data role where each list line keeps the index of its column in m_rep.Columns.
constexpr int ColumnRole = Qt::UserRole;

// The width the columns share on each paper choice.
int pageWidthOfPaper(int paper)
{
    // Paper index 0 gives 718 and index 1 gives 1047; both A3 choices (2 and 3), and any other
    // value, give 1511.
    switch (paper) {
    case 0:
        return 718;
    case 1:
        return 1047;
    default:
        return 1511;
    }
}
} // namespace

TKelRadioGroup::TKelRadioGroup(const QString& title, const QStringList& items, QWidget* parent)
    : QGroupBox(title, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(0);
    for (const QString& item : items) {
        auto* button = new QRadioButton(item, this);
        m_buttons.append(button);
        layout->addWidget(button);
    }
    // The first choice starts checked. The radio buttons share this group as parent, so Qt's
    // auto-exclusive behaviour keeps at most one of them checked.
    setItemIndex(0);
}

int TKelRadioGroup::ItemIndex() const
{
    // Returns -1 when no button is checked.
    for (qsizetype index = 0; index < m_buttons.size(); ++index)
        if (m_buttons.at(index)->isChecked())
            return int(index);
    return -1;
}

void TKelRadioGroup::setItemIndex(int index)
{
    // QList::value gives nullptr for an index out of range, so -1 or an index that is too large
    // changes nothing.
    if (QRadioButton* button = m_buttons.value(index))
        button->setChecked(true);
}

TVyRepOptsF::TVyRepOptsF(TVyRep& rep, QWidget* parent) : QDialog(parent), m_rep(rep)
{
    setObjectName(QStringLiteral("VyRepOptsF"));
    setWindowTitle(QStringLiteral("إعدادات التقرير"));
    setLayoutDirection(Qt::RightToLeft);
    resize(630, 523);

    auto* layout = new QHBoxLayout(this);
    auto* buttons = new QVBoxLayout;
    // Every button built here has autoDefault off so that Enter in a line edit presses none of
    // them, and each is connected straight to a member slot.
    auto button = [&](const QString& caption, void (TVyRepOptsF::*handler)()) {
        auto* push = new QPushButton(caption, this);
        push->setAutoDefault(false);
        connect(push, &QPushButton::clicked, this, handler);
        buttons->addWidget(push);
        return push;
    };
    BClose = button(QStringLiteral("إغلاق"), &QDialog::reject);
    BPrint = button(QStringLiteral("طباعة"), &TVyRepOptsF::PrintNow);
    BPreview = button(QStringLiteral("معاينة"), &TVyRepOptsF::Preview);
    BSave = button(QStringLiteral("حفظ"), &TVyRepOptsF::SaveTemplate);
    BDelete = button(QStringLiteral("حذف"), &TVyRepOptsF::DeleteTemplate);
    // BSelect is built by hand because its click shows a menu instead of calling a member.
    BSelect = new QPushButton(QStringLiteral("تحديد تقرير"), this);
    BSelect->setAutoDefault(false);
    buttons->addWidget(BSelect);
    connect(BSelect, &QPushButton::clicked, this, [this] {
        QMenu* menu = TemplateMenu();
        // The menu is shown at the point (width, height) of the button in global coordinates;
        // TemplateMenu sets it to delete itself on close.
        menu->popup(BSelect->mapToGlobal(QPoint(BSelect->width(), BSelect->height())));
    });
    BSaveAs = button(QStringLiteral("حفظ باسم"), &TVyRepOptsF::SaveTemplate);
    buttons->addStretch();
    layout->addLayout(buttons);

    auto* body = new QVBoxLayout;
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("اسم القالب"), this));
    EdRepName = new QLineEdit(this);
    // The name edit changes only m_template; the job's own fields are left alone.
    connect(EdRepName, &QLineEdit::textEdited, this, [this](const QString& text) { m_template.RepName = text; });
    nameRow->addWidget(EdRepName, 1);
    body->addLayout(nameRow);
    auto* groups = new QHBoxLayout;
    groups->addWidget(buildSettings());
    groups->addWidget(buildFields(), 1);
    body->addLayout(groups, 1);
    layout->addLayout(body, 1);

    // loadTails runs a query through m_rep.Connection(), which throws when the job has no database
    // connection, so the dialog cannot be built without one.
    loadTails();
    // Set here because Fill does not touch the title edit; NewTemplate then fills the list and
    // number edits from the job.
    RTitle->setText(m_rep.Title);
    NewTemplate();
}

// target returns a reference fresh on each call, so the edit writes wherever target points at that
// moment; for edWidth, that is the column of the current line.
QLineEdit* TVyRepOptsF::numberEdit(const QString& name, const std::function<int&()>& target)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    // Text that is no whole number is refused at once; the earlier value stays.
    connect(edit, &QLineEdit::textEdited, this, [this, edit, target](const QString& text) {
        if (text.trimmed().isEmpty())
            return; // still being typed: the value stays until a number comes
        bool whole = false;
        const int value = text.trimmed().toInt(&whole);
        if (!whole) {
            // The earlier value is put back before the warning, so the edit never keeps rejected
            // text such as "12a"; the target is not written.
            edit->setText(QString::number(target()));
            KelDialogs().message(this, TKelDialogs::Kind::Warning, QStringLiteral("خطأ"), NotWholeNumberText);
            return;
        }
        target() = value;
    });
    // Leaving an emptied edit shows again the value it still stands for.
    connect(edit, &QLineEdit::editingFinished, this, [edit, target] {
        if (edit->text().trimmed().isEmpty())
            edit->setText(QString::number(target()));
    });
    return edit;
}

QLineEdit* TVyRepOptsF::fontEdit(const QString& name, QPushButton*& button,
                                 const std::function<void(const TKelRepFont&)>& chosen)
{
    // The edit is read-only. The font it shows lives in its "kelFont" property, which the button
    // reads, passes to the font dialog, updates with the chosen face, size and styles, and then
    // hands to chosen. Colour and pitch in the property survive, because Assign does not set them.
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    button = new QPushButton(QStringLiteral("..."), this);
    button->setAutoDefault(false);
    button->setFixedWidth(28);
    connect(button, &QPushButton::clicked, this, [this, edit, chosen] {
        TKelRepFont font = edit->property("kelFont").value<TKelRepFont>();
        const std::optional<QFont> picked = KelDialogs().font(this, font.Font(), QStringLiteral("الخط"));
        // A cancelled dialog leaves the edit, its property and the target unchanged.
        if (!picked)
            return;
        font.Assign(*picked);
        edit->setProperty("kelFont", QVariant::fromValue(font));
        edit->setFont(font.Font());
        edit->setText(font.Caption());
        chosen(font);
    });
    return edit;
}

QWidget* TVyRepOptsF::buildSettings()
{
    auto* group = new QGroupBox(QStringLiteral("  إعدادت التقرير  "), this);
    auto* form = new QFormLayout(group);
    RTitle = new QLineEdit(group);
    // The title edit writes straight into m_rep.Title on each keystroke.
    connect(RTitle, &QLineEdit::textEdited, this, [this](const QString& text) { m_rep.Title = text; });
    form->addRow(QStringLiteral("عنوان التقرير"), RTitle);
    // Each edit is bound to one field of the job, which Fill later shows.
    EHigh = numberEdit(QStringLiteral("EHigh"), [this]() -> int& { return m_rep.RowHeight; });
    ETitleHT = numberEdit(QStringLiteral("ETitleHT"), [this]() -> int& { return m_rep.TitleHeight; });
    ESumHT = numberEdit(QStringLiteral("ESumHT"), [this]() -> int& { return m_rep.SumHeight; });
    ESigner = numberEdit(QStringLiteral("ESigner"), [this]() -> int& { return m_rep.SignerHeight; });
    ESumLineCo = numberEdit(QStringLiteral("ESumLineCo"), [this]() -> int& { return m_rep.SumsPerLine; });
    form->addRow(QStringLiteral("ارتفاع سطر البيانات"), EHigh);
    form->addRow(QStringLiteral("ارتفاع سطر العنوان"), ETitleHT);
    form->addRow(QStringLiteral("ارتفاع سطر المجموع"), ESumHT);
    form->addRow(QStringLiteral("ارتفاع سطر التوقيع"), ESigner);
    form->addRow(QStringLiteral("عدد الحقول في سطر الإجمالي"), ESumLineCo);
    CbTail = new QComboBox(group);
    form->addRow(QStringLiteral("التذييل"), CbTail);
    PrntDst = new TKelRadioGroup(
        QStringLiteral("  وجهة الطباعة  "),
        {QStringLiteral("معاينة"), QStringLiteral("طباعة مباشرة"), QStringLiteral("برنامج إكسل")}, group);
    form->addRow(PrntDst);
    PaperSize = new TKelRadioGroup(
        QStringLiteral("  حجم الورق  "),
        {QStringLiteral("A4 طولي"), QStringLiteral("A4 عرضي"), QStringLiteral("A3 طولي"), QStringLiteral("A3 عرضي")},
        group);
    // The paper choice sets PageWidth only when a button turns on. The first button is checked
    // inside the group's constructor, before these connections exist, so that initial check does
    // not set PageWidth.
    for (int paper = 0; paper < 4; ++paper)
        connect(PaperSize->Button(paper), &QRadioButton::toggled, this, [this, paper](bool on) {
            if (on)
                m_rep.PageWidth = pageWidthOfPaper(paper);
        });
    form->addRow(PaperSize);
    GroupCol = new QComboBox(group);
    form->addRow(QStringLiteral("عمود التجميع"), GroupCol);
    CTitleOnallPages = new QCheckBox(QStringLiteral("العنوان الرئيسي على كل صفحة A4"), group);
    connect(CTitleOnallPages, &QCheckBox::toggled, this,
            [this](bool on) { m_rep.TitleOnAllPages = on ? QStringLiteral("Y") : QStringLiteral("N"); });
    form->addRow(CTitleOnallPages);
    return group;
}

QWidget* TVyRepOptsF::buildFields()
{
    auto* group = new QGroupBox(QStringLiteral("  إعدادات الحقول  "), this);
    auto* layout = new QVBoxLayout(group);
    clbFields = new QListWidget(group);
    // Drags reorder only the lines. ColumnRole moves with each line, so every line still reaches
    // its own column until Synchronise.
    clbFields->setDragDropMode(QAbstractItemView::InternalMove);
    clbFields->setDefaultDropAction(Qt::MoveAction);
    connect(clbFields, &QListWidget::currentRowChanged, this, [this](int line) {
        // m_filling keeps Fill's clearing and refilling from showing half-built lines.
        if (!m_filling)
            ShowColumn(line);
    });
    layout->addWidget(clbFields, 1);

    auto* selected = new QGroupBox(QStringLiteral("  إعدادات الحقل المحدد  "), group);
    auto* form = new QFormLayout(selected);
    edTitleCaption = new QLineEdit(selected);
    connect(edTitleCaption, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Writes go to the column of m_line; while no column is shown they are dropped.
        if (TVyColItem* column = columnOfLine(m_line)) {
            column->TitleCaption = text;
            clbFields->item(m_line)->setText(text);
        }
    });
    form->addRow(QStringLiteral("عنوان الحقل"), edTitleCaption);
    auto fontRow = [&](QFormLayout* rows, const QString& caption, QLineEdit* edit, QPushButton* button) {
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(button);
        rows->addRow(caption, row);
    };
    edTitleFont = fontEdit(QStringLiteral("edTitleFont"), BTitleFont, [this](const TKelRepFont& font) {
        if (TVyColItem* column = columnOfLine(m_line))
            column->TitleFont = font;
    });
    edDataFont = fontEdit(QStringLiteral("edDataFont"), BDataFont, [this](const TKelRepFont& font) {
        if (TVyColItem* column = columnOfLine(m_line))
            column->DataFont = font;
    });
    fontRow(form, QStringLiteral("خط العنوان"), edTitleFont, BTitleFont);
    fontRow(form, QStringLiteral("خط البيانات"), edDataFont, BDataFont);
    // With no column shown, the edit writes into m_noColumnWidth, so a typed width reaches no
    // column.
    edWidth = numberEdit(QStringLiteral("edWidth"), [this]() -> int& {
        TVyColItem* column = columnOfLine(m_line);
        return column ? column->Width : m_noColumnWidth;
    });
    auto* widthRow = new QHBoxLayout;
    widthRow->addWidget(edWidth, 1);
    widthRow->addWidget(new QLabel(QStringLiteral("نقطة"), selected));
    form->addRow(QStringLiteral("عرض الحقل"), widthRow);
    CSum = new QCheckBox(QStringLiteral("إظهار المجموع"), selected);
    // clicked fires on user clicks but not on ShowColumn's setChecked, so showing a column never
    // rewrites its SSum.
    connect(CSum, &QCheckBox::clicked, this, [this](bool on) {
        if (TVyColItem* column = columnOfLine(m_line))
            column->SSum = on;
    });
    form->addRow(CSum);
    layout->addWidget(selected);

    auto* all = new QGroupBox(QStringLiteral("  تغيير إعدادات جميع الحقول  "), group);
    auto* allForm = new QFormLayout(all);
    edAllTitleFont = fontEdit(QStringLiteral("edAllTitleFont"), BAllTitleFont,
                              [this](const TKelRepFont& font) { m_allTitleFont = font; });
    edAllDataFont = fontEdit(QStringLiteral("edAllDataFont"), BAllDataFont,
                             [this](const TKelRepFont& font) { m_allDataFont = font; });
    // The all-fields edits start from the default column fonts, stored in their property, so their
    // buttons open the dialog on those fonts.
    for (auto [edit, font] : {std::pair {edAllTitleFont, m_allTitleFont}, std::pair {edAllDataFont, m_allDataFont}}) {
        edit->setProperty("kelFont", QVariant::fromValue(font));
        edit->setText(font.Caption());
    }
    CAllTitleFont = new QCheckBox(QStringLiteral("خط العنوان"), all);
    CAllDataFont = new QCheckBox(QStringLiteral("خط البيانات"), all);
    CAllWidth = new QCheckBox(QStringLiteral("عرض الحقل"), all);
    CAllSum = new QCheckBox(QStringLiteral("إظهار المجموع"), all);
    fontRow(allForm, QString(), edAllTitleFont, BAllTitleFont);
    fontRow(allForm, QString(), edAllDataFont, BAllDataFont);
    edAllWidth = numberEdit(QStringLiteral("edAllWidth"), [this]() -> int& { return m_allWidth; });
    // Shows the starting common width of 60.
    edAllWidth->setText(QString::number(m_allWidth));
    auto* allWidthRow = new QHBoxLayout;
    allWidthRow->addWidget(edAllWidth, 1);
    allWidthRow->addWidget(new QLabel(QStringLiteral("نقطة"), all));
    allForm->addRow(allWidthRow);
    auto* checks = new QHBoxLayout;
    for (QCheckBox* check : {CAllTitleFont, CAllDataFont, CAllWidth, CAllSum})
        checks->addWidget(check);
    allForm->addRow(checks);
    auto* actions = new QHBoxLayout;
    auto push = [&](const QString& caption, auto handler) {
        auto* button = new QPushButton(caption, all);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, handler);
        actions->addWidget(button);
        return button;
    };
    // ApplyToAll uses only the settings whose checkbox above is ticked; the other three buttons
    // ignore those checkboxes.
    BApply = push(QStringLiteral("تطبيق"), [this] { ApplyToAll(); });
    BShowAll = push(QStringLiteral("إظهار الكل"), [this] { CheckAll(true); });
    BHideAll = push(QStringLiteral("إخفاء الكل"), [this] { CheckAll(false); });
    BDistribute = push(QStringLiteral("توزيع عرض الحقول"), [this] { DistributeWidths(); });
    allForm->addRow(actions);
    layout->addWidget(all);
    return group;
}

void TVyRepOptsF::loadTails()
{
    // An empty first entry with empty data stands for no footer. Each other entry carries its tail
    // ID as text, which prepareLayoutSettings copies into the job's TailId.
    CbTail->clear();
    CbTail->addItem(QString(), QString());
    QSqlQuery tails = m_rep.Connection().run(QStringLiteral("report.tails"));
    while (tails.next())
        CbTail->addItem(tails.value(QStringLiteral("TAILNAME")).toString(),
                        tails.value(QStringLiteral("ID")).toString());
}

TVyColItem* TVyRepOptsF::columnOfLine(int line)
{
    // Returns nullptr for a line outside the list or for a stored index outside Columns.
    QListWidgetItem* item = clbFields->item(line);
    if (!item)
        return nullptr;
    const int column = item->data(ColumnRole).toInt();
    return column >= 0 && column < m_rep.Columns.size() ? &m_rep.Columns[column] : nullptr;
}

void TVyRepOptsF::Fill()
{
    m_filling = true;
    clbFields->clear();
    GroupCol->clear();
    // The empty first entry means no grouping; the others are column titles in job order, so entry
    // i+1 names Columns[i] until the list is reordered.
    GroupCol->addItem(QString());
    for (qsizetype index = 0; index < m_rep.Columns.size(); ++index) {
        const TVyColItem& column = m_rep.Columns.at(index);
        auto* line = new QListWidgetItem(column.TitleCaption, clbFields);
        line->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
        line->setCheckState(column.Checked ? Qt::Checked : Qt::Unchecked);
        // Each line starts out pointing at the column with the same index.
        line->setData(ColumnRole, int(index));
        GroupCol->addItem(column.TitleCaption);
    }
    EHigh->setText(QString::number(m_rep.RowHeight));
    ETitleHT->setText(QString::number(m_rep.TitleHeight));
    ESumHT->setText(QString::number(m_rep.SumHeight));
    ESigner->setText(QString::number(m_rep.SignerHeight));
    ESumLineCo->setText(QString::number(m_rep.SumsPerLine));
    m_filling = false;
    clbFields->setCurrentRow(0);
    ShowColumn(0);
}

void TVyRepOptsF::ShowColumn(int line)
{
    // m_line is set even when the line has no column, so later per-column edits go nowhere until a
    // real line is shown.
    m_line = line;
    const TVyColItem* column = columnOfLine(line);
    if (!column)
        return;
    edTitleCaption->setText(column->TitleCaption);
    for (auto [edit, font] : {std::pair {edTitleFont, column->TitleFont}, std::pair {edDataFont, column->DataFont}}) {
        edit->setProperty("kelFont", QVariant::fromValue(font));
        edit->setFont(font.Font());
        edit->setText(font.Caption());
    }
    // The sum box shows checked only for a numeric column with SSum; a text column with SSum set
    // shows unchecked.
    CSum->setChecked(column->IsNumeric() && column->SSum);
    edWidth->setText(QString::number(column->Width));
}

void TVyRepOptsF::Synchronise()
{
    QList<TVyColItem> ordered;
    // Columns are rebuilt in list order with each line's mark. For example, lines showing columns
    // 2, 0, 1 give Columns [old 2, old 0, old 1].
    for (int line = 0; line < clbFields->count(); ++line) {
        TVyColItem column = *columnOfLine(line);
        column.Checked = clbFields->item(line)->checkState() == Qt::Checked;
        ordered.append(column);
    }
    m_rep.Columns = ordered;
    // Lines are renumbered so that line i again stands for Columns[i].
    for (int line = 0; line < clbFields->count(); ++line)
        clbFields->item(line)->setData(ColumnRole, line);
}

void TVyRepOptsF::ApplyToAll()
{
    // Runs over Columns in stored order; lines reach them through their role, so no Synchronise is
    // needed first.
    for (TVyColItem& column : m_rep.Columns) {
        if (CAllTitleFont->isChecked())
            column.TitleFont = m_allTitleFont;
        if (CAllDataFont->isChecked())
            column.DataFont = m_allDataFont;
        if (CAllWidth->isChecked())
            column.Width = m_allWidth;
        // The sum option only turns sums on; it never clears them.
        if (CAllSum->isChecked())
            column.SSum = true;
    }
    // Shows the current column again so its edits reflect the new values.
    ShowColumn(m_line);
}

void TVyRepOptsF::CheckAll(bool checked)
{
    // Only the list marks change; the job takes them at the next Synchronise.
    for (int line = 0; line < clbFields->count(); ++line)
        clbFields->item(line)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TVyRepOptsF::DistributeWidths()
{
    // Synchronise runs first so the marks now in the list decide which columns share the page
    // width.
    Synchronise();
    m_rep.DistributeWidths();
    ShowColumn(m_line);
}

QMenu* TVyRepOptsF::TemplateMenu()
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu->addAction(TVyRep::NewTemplateName), &QAction::triggered, this, [this] { NewTemplate(); });
    menu->addSeparator();
    // Templates are reopened, so the menu lists what the database holds now, including one just
    // saved.
    m_rep.OpenTemplates();
    const int nameField = m_rep.Templates.FieldIndex(QStringLiteral("REPNAME"));
    for (int row = 0; row < m_rep.Templates.RecordCount(); ++row) {
        const QString name = m_rep.Templates.RowValue(row, nameField).toString();
        // The text doubles each "&" so that it shows as written; the plain name travels in the
        // lambda.
        QAction* entry = menu->addAction(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
        entry->setData(name);
        connect(entry, &QAction::triggered, this, [this, name] { SelectTemplate(name); });
    }
    return menu;
}

void TVyRepOptsF::NewTemplate()
{
    // Only the template row is reset; the job's columns and settings stay as they are, and Fill
    // shows them again.
    m_template = TVyRepTemplate();
    m_template.RepName = TVyRep::NewTemplateName;
    EdRepName->setText(m_template.RepName);
    Fill();
}

void TVyRepOptsF::SelectTemplate(const QString& name)
{
    // ReportClass is cleared so that LoadTemplate takes the layout from this template's paper.
    m_rep.ReportClass.clear();
    // A name not found leaves the dialog as it was.
    if (!m_rep.LoadTemplate(name))
        return;
    m_template.ID = m_rep.Templates.Value(QStringLiteral("ID")).toLongLong();
    m_template.RepName = name;
    m_template.Dest = m_rep.Destination;
    m_template.Paper = m_rep.Templates.Value(QStringLiteral("PAPER")).toInt();
    EdRepName->setText(name);
    Fill();
    // Fill does not set the title, destination, paper, footer, grouping or title flag, so they are
    // set here after it.
    RTitle->setText(m_rep.Title);
    PrntDst->setItemIndex(m_template.Dest);
    PaperSize->setItemIndex(m_template.Paper);
    ESumLineCo->setText(QString::number(m_rep.SumsPerLine));
    // A tail ID not in the list gives -1, which max turns into the empty no-footer entry.
    CbTail->setCurrentIndex(std::max(0, CbTail->findData(m_rep.TailId)));
    QString groupTitle;
    // The group field is matched to a column by field name, ignoring case, and that column's title
    // is then looked up in GroupCol; no match selects the empty entry.
    for (const TVyColItem& column : std::as_const(m_rep.Columns))
        if (!m_rep.GroupField.isEmpty() && column.FieldName.compare(m_rep.GroupField, Qt::CaseInsensitive) == 0)
            groupTitle = column.TitleCaption;
    GroupCol->setCurrentIndex(std::max(0, GroupCol->findText(groupTitle)));
    CTitleOnallPages->setChecked(m_rep.TitleOnAllPages == QLatin1String("Y"));
}

void TVyRepOptsF::prepareLayoutSettings()
{
    Synchronise();
    m_rep.GroupField.clear();
    for (const TVyColItem& column : std::as_const(m_rep.Columns))
        if (GroupCol->currentIndex() > 0 && column.TitleCaption == GroupCol->currentText())
            m_rep.GroupField = column.FieldName;
    m_rep.TailId = CbTail->currentData().toString();
    m_rep.TitleOnAllPages = CTitleOnallPages->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
}

void TVyRepOptsF::SaveTemplate()
{
    prepareLayoutSettings();
    m_template.RepName = EdRepName->text();
    m_template.Dest = PrntDst->ItemIndex();
    m_template.Paper = PaperSize->ItemIndex();
    // When the template is new, the job inserts it and writes the new ID back into m_template, so
    // a second save updates the same row. A database error thrown here skips the notice.
    m_rep.SaveTemplate(m_template);
    m_rep.OpenTemplates();
    if (TKelApp* app = KelApp(); app && app->Log)
        app->Log->ShowInfo(QStringLiteral("تم الحفظ"), QStringLiteral("إعلام"));
}

void TVyRepOptsF::DeleteTemplate()
{
    // A template that was never stored has no row to delete; the list is reopened and the dialog
    // starts a new template either way.
    if (m_template.ID != 0)
        m_rep.DeleteTemplate(m_template.ID);
    m_rep.OpenTemplates();
    NewTemplate();
}

std::unique_ptr<TVyRepLayout> TVyRepOptsF::chosenLayout()
{
    prepareLayoutSettings();
    // The layout follows the paper chosen now, not the one the template was loaded with.
    m_rep.ReportClass = TVyRep::LayoutOfPaper(PaperSize->ItemIndex());
    return TVyRepLayout::Create(m_rep.ReportClass);
}

void TVyRepOptsF::Preview()
{
    // Destination 2 exports instead of previewing; only Synchronise runs first, bringing column
    // order and marks into the job.
    if (PrntDst->ItemIndex() == 2) {
        Synchronise();
        ExportToExcel(m_rep);
        return;
    }
    chosenLayout()->Preview(m_rep);
}

void TVyRepOptsF::PrintNow()
{
    // Prints with the chosen paper's layout whatever the destination choice.
    chosenLayout()->Print(m_rep);
}
