/*
 * Provides a table view over a TKelSet, its two-level header and three cell delegates. TDoxHeader
 * splits each section's header text at a "|" into a group and a title. When any section has a bar,
 * sizeHint adds a group row above the wrapped title row, paintSection draws grouped titles in the
 * lower part, and paintEvent draws one box across each run of adjacent columns sharing a group.
 * TDoxDBGrid wraps the dataset in a TKelSetModel, carries the column list and read-only flag over
 * when the dataset changes, and reapplies stored widths after each model reset. Sort markers are
 * kept as the header's sort indicator.
 */
#include "framework/grid/DoxDBGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>

const QString TDoxDBGrid::EmptyText = QStringLiteral("لا يوجد بيانات");

// --- header -------------------------------------------------------------

TDoxHeader::TDoxHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setSortIndicatorShown(true);
    // Section -1 means that no column shows a marker at first.
    setSortIndicator(-1, Qt::AscendingOrder);
    setHighlightSections(false);
    // Long titles wrap onto further lines: the header grows as columns narrow.
    connect(this, &QHeaderView::sectionResized, this, [this] { updateGeometry(); });
}

QString TDoxHeader::groupOf(const QString& title)
{
    const qsizetype bar = title.indexOf(QLatin1Char('|'));
    // Only the first bar splits the text: "A|B|C" gives group "A" and title "B|C", and text
    // without a bar gives an empty group.
    return bar < 0 ? QString() : title.left(bar);
}

QString TDoxHeader::titleOf(const QString& title)
{
    const qsizetype bar = title.indexOf(QLatin1Char('|'));
    return bar < 0 ? title : title.mid(bar + 1);
}

bool TDoxHeader::hasGroups() const
{
    if (!model())
        return false;
    // Hidden sections count here too, so a hidden grouped column still adds the group row.
    for (int section = 0; section < count(); ++section)
        if (model()->headerData(section, orientation()).toString().contains(QLatin1Char('|')))
            return true;
    return false;
}

int TDoxHeader::titleRowHeight() const
{
    const int margin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    // The title row is never lower than the base header's own height.
    int height = QHeaderView::sizeHint().height();
    if (!model())
        return height;
    for (int section = 0; section < count(); ++section) {
        if (isSectionHidden(section))
            continue;
        const QString title = titleOf(model()->headerData(section, orientation()).toString());
        // The 1000-pixel-tall box lets word wrap report the height it needs; the width is at least
        // 1, so a collapsed column still measures.
        const QRect room(0, 0, std::max(1, sectionSize(section) - margin), 1000);
        height = std::max(height, fontMetrics().boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, title).height() + margin);
    }
    return height;
}

QSize TDoxHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    const int row = titleRowHeight();
    // With groups, the group row takes one plain header height on top of the title row.
    size.setHeight(hasGroups() ? row + QHeaderView::sizeHint().height() : row);
    return size;
}

void TDoxHeader::paintEvent(QPaintEvent* event)
{
    QHeaderView::paintEvent(event);
    if (!hasGroups())
        return;
    // The group row: one box over each run of neighbouring columns of a group.
    QPainter painter(viewport());
    // The group row gets whatever height remains above the title row.
    const int half = height() - titleRowHeight(); // the group row above the titles
    int visual = 0;
    while (visual < count()) {
        // The walk runs in visual order, so columns of one group merge into a single box only
        // while they stand next to each other on screen.
        const int first = logicalIndex(visual);
        const QString group = groupOf(model()->headerData(first, orientation()).toString());
        int last = visual;
        // An empty group never extends a run, so each ungrouped column is its own one-section
        // step.
        while (last + 1 < count()
               && groupOf(model()->headerData(logicalIndex(last + 1), orientation()).toString()) == group
               && !group.isEmpty())
            ++last;
        if (!group.isEmpty()) {
            int left = sectionViewportPosition(first);
            int right = left + sectionSize(first);
            // Taking the smallest left and largest right edge over the run gives the full span,
            // whichever direction the sections are laid out.
            for (int v = visual; v <= last; ++v) {
                const int logical = logicalIndex(v);
                left = std::min(left, sectionViewportPosition(logical));
                right = std::max(right, sectionViewportPosition(logical) + sectionSize(logical));
            }
            QStyleOptionHeader option;
            initStyleOption(&option);
            option.rect = QRect(left, 0, right - left, half);
            option.text = group;
            option.textAlignment = Qt::AlignCenter;
            style()->drawControl(QStyle::CE_Header, &option, &painter, this);
        }
        visual = last + 1;
    }
}

void TDoxHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    const QString title = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    const bool grouped = hasGroups();
    // A grouped section paints only in the lower title row, leaving the top for the group box; an
    // ungrouped section fills the whole height.
    const QRect area = grouped && !groupOf(title).isEmpty() ? rect.adjusted(0, rect.height() - titleRowHeight(), 0, 0) : rect;
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = area;
    option.section = logicalIndex;
    option.textAlignment = Qt::AlignCenter;
    if (isSortIndicatorShown() && sortIndicatorSection() == logicalIndex)
        option.sortIndicator = sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortUp
                                                                           : QStyleOptionHeader::SortDown;
    // The section and its sort marker by the style, the title wrapped by us;
    // the style leaves the painter clipped, so it gets a painter state of its own.
    painter->save();
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->restore();
    painter->save();
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    painter->setPen(palette().color(QPalette::ButtonText));
    // Only the part after the bar is drawn, wrapped within the header margins.
    painter->drawText(area.adjusted(margin, 0, -margin, 0), Qt::AlignCenter | Qt::TextWordWrap, titleOf(title));
    painter->restore();
}

// --- delegates ----------------------------------------------------------

void TDoxCheckDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    // The text is cleared so that only the background and selection are drawn under the box.
    base.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &base, painter);
    QStyleOptionButton box;
    box.rect = QApplication::style()->subElementRect(QStyle::SE_CheckBoxIndicator, &box);
    box.rect.moveCenter(option.rect.center());
    box.state = QStyle::State_Enabled
        | (index.data().toString() == m_checkedText ? QStyle::State_On : QStyle::State_Off);
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter);
}

void TDoxPictureDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    base.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &base, painter);
    bool ok = false;
    const int picture = index.data().toInt(&ok);
    // A value that is not a number, or is outside the icon list, shows only the background.
    if (ok && picture >= 0 && picture < m_pictures.size()) {
        // The icon side is at most 16 pixels, and 2 less than the row height on shorter rows.
        const int side = std::min(option.rect.height() - 2, 16);
        QRect target(0, 0, side, side);
        target.moveCenter(option.rect.center());
        m_pictures.at(picture).paint(painter, target);
    }
}

// --- grid ---------------------------------------------------------------

TDoxDBGrid::TDoxDBGrid(QWidget* parent) : QTableView(parent)
{
    setHorizontalHeader(new TDoxHeader(this));
    setLayoutDirection(Qt::RightToLeft);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    verticalHeader()->setDefaultSectionSize(22);
    // Header clicks are passed on as TitleClick with the clicked logical column.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TDoxDBGrid::TitleClick);
}

void TDoxDBGrid::setDataSet(TKelSet* dataset)
{
    // The column list is read from the old model before it is replaced, so a new dataset keeps the
    // same columns.
    const QList<TKelModelColumn> columns = m_model ? m_model->columns() : QList<TKelModelColumn>();
    auto* model = new TKelSetModel(dataset, this);
    model->setColumns(columns);
    model->setReadOnly(m_readOnly);
    setModel(model);
    // The old model is deleted later, after setModel has moved the view onto the new one.
    if (m_model)
        m_model->deleteLater();
    m_model = model;
    // The selection model is taken only after setModel, which replaces it.
    model->followCursor(selectionModel());
    // Stored widths are applied again after each reset, since a reset lets the view's widths
    // change.
    connect(model, &QAbstractItemModel::modelReset, this, &TDoxDBGrid::applyWidths);
    applyWidths();
}

void TDoxDBGrid::setColumns(const QList<TKelModelColumn>& columns)
{
    if (m_model)
        m_model->setColumns(columns);
    applyWidths();
}

void TDoxDBGrid::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (m_model)
        m_model->setReadOnly(readOnly);
}

void TDoxDBGrid::insertColumn(int position, const TKelModelColumn& column)
{
    if (!m_model)
        return;
    QList<TKelModelColumn> columns = m_model->columns();
    // An empty list means that the model shows every field. Every field is listed by its header
    // text, except any field with the new column's name (ignoring case), so that field is not
    // shown twice.
    if (columns.isEmpty()) { // every field was shown: keep showing the others beside the new one
        for (int field = 0; field < m_model->columnCount(); ++field) {
            const QString name = m_model->headerData(field, Qt::Horizontal).toString();
            if (name.compare(column.FieldName, Qt::CaseInsensitive) != 0)
                columns.append({name, name});
        }
    }
    // The position is clamped: a negative position inserts first, and one past the end appends.
    columns.insert(std::clamp(position, 0, int(columns.size())), column);
    setColumns(columns);
}

void TDoxDBGrid::applyWidths()
{
    if (!m_model)
        return;
    const QList<TKelModelColumn>& columns = m_model->columns();
    // A width of 0 or less leaves that column at the view's current width.
    for (int column = 0; column < columns.size(); ++column)
        if (columns.at(column).Width > 0)
            setColumnWidth(column, columns.at(column).Width);
}

void TDoxDBGrid::setCheckBoxColumn(int column, const QString& checkedText)
{
    // The delegate is parented to the grid, so it lives as long as the grid even after another
    // replaces it.
    setItemDelegateForColumn(column, new TDoxCheckDelegate(checkedText, this));
}

void TDoxDBGrid::setPictureColumn(int column, const QList<QIcon>& pictures)
{
    setItemDelegateForColumn(column, new TDoxPictureDelegate(pictures, this));
}

TSortMarker TDoxDBGrid::SortMarker(int column) const
{
    // Any column that is not the indicator section reads smNoneEh, including every column while
    // the section is -1.
    if (horizontalHeader()->sortIndicatorSection() != column)
        return TSortMarker::smNoneEh;
    return horizontalHeader()->sortIndicatorOrder() == Qt::AscendingOrder ? TSortMarker::smUpEh : TSortMarker::smDownEh;
}

void TDoxDBGrid::SetSortMarker(int column, TSortMarker marker)
{
    if (marker == TSortMarker::smNoneEh)
        horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    else
        horizontalHeader()->setSortIndicator(column, marker == TSortMarker::smUpEh ? Qt::AscendingOrder
                                                                                  : Qt::DescendingOrder);
}

void TDoxDBGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The event is accepted without calling the base, so no editor opens and no doubleClicked
    // signal is emitted.
    event->accept();
}

void TDoxDBGrid::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    // The placeholder is drawn only when there is no model or it has no rows.
    if (model() && model()->rowCount() > 0)
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(viewport()->rect().adjusted(8, 8, -8, -8), Qt::AlignTop | Qt::AlignHCenter, EmptyText);
}

void TDoxDBGrid::contextMenuEvent(QContextMenuEvent* event)
{
    // With no menu set, or once the menu is destroyed, the event is still accepted and nothing is
    // shown.
    if (m_popup)
        m_popup->popup(event->globalPos());
    event->accept();
}

QWidget* TDoxPickListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* box = new QComboBox(parent);
    // The item list is fetched again each time an editor opens.
    box->addItems(m_items());
    return box;
}

void TDoxPickListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // On this non-editable box, a value not in the list leaves the first item selected.
    static_cast<QComboBox*>(editor)->setCurrentText(index.data(Qt::EditRole).toString());
}

void TDoxPickListDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    model->setData(index, static_cast<QComboBox*>(editor)->currentText());
}
