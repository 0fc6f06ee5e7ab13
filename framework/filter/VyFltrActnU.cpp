/*
 * Implements the default filter panel: a close strip, three buttons that edit condition rows,
 * three sort boxes, and a grid over the rows. KelMakeFilterPanel makes the panel, puts it at the
 * top of the screen's layout, then calls InitFilter to open the header and row sets, and BindGrid
 * to read the list grid's columns into the builder. BuildWhere and BuildOrder pass the rows and
 * sort choices to TKelFilterBuilder and keep the results in WhereText and OrderText. The panel
 * starts hidden; ShowPanel shows or hides it.
 */
#include "framework/filter/VyFltrActnU.h"

#include "core/KelAppU.h"
#include "core/kelDbU.h"
#include "db/KelSequencesU.h"
#include "framework/controls/KelClosePanelU.h"
#include "framework/controls/KelStandardU.h"

#include <QBoxLayout>
#include <QLabel>
#include <QStyledItemDelegate>

namespace {
QString screenClassOf(const QWidget* widget)
{
    // The class name from the meta-object, stored as FORMNAME; a null widget gives an empty name.
    return widget ? QString::fromLatin1(widget->metaObject()->className()) : QString();
}
} // namespace

TVyFltrActnF::TVyFltrActnF(TKelActionList& list, QWidget* parent) : QFrame(parent), m_list(list)
{
    // Named after the parent screen with a fixed suffix, or just the suffix when there is no
    // parent screen.
    setObjectName(list.ParentDraw() ? list.ParentDraw()->objectName() + QStringLiteral("123") : QStringLiteral("123"));
    setLayoutDirection(Qt::RightToLeft);
    setMinimumHeight(145);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_close = new TKelClosePanel(this);
    m_close->setFixedHeight(11);
    connect(m_close, &TKelClosePanel::OnClose, this, [this] { ShowPanel(false); });
    layout->addWidget(m_close);

    auto* line = new QHBoxLayout();
    auto* buttons = new TVyFlowBar(this);
    buttons->setFixedSize(123, 25);
    // Captures buttons by reference, so it is used only inside this constructor.
    auto addButton = [&](TKelActionImage picture, const QString& hint, auto onClick) {
        auto* button = new TVyBtn(buttons);
        button->setIcon(KelActionImages::Picture(picture));
        button->setToolTip(hint);
        connect(button, &QToolButton::clicked, this, onClick);
        buttons->AddControl(button);
    };
    addButton(TKelActionImage::REC_ADD, QStringLiteral("إضافة شرط"), [this] { m_rows.Append(); });
    // Delete runs only when there is a row to remove.
    addButton(TKelActionImage::REC_del, QStringLiteral("حذف الشرط"), [this] {
        if (!m_rows.IsEmpty())
            m_rows.Delete();
    });
    addButton(TKelActionImage::data_filterclr, QStringLiteral("حذف جميع الشروط"), [this] {
        // Starts at the first row and deletes until the set reports it is empty.
        m_rows.First();
        while (!m_rows.IsEmpty())
            m_rows.Delete();
    });
    line->addWidget(buttons);
    line->addWidget(new QLabel(QStringLiteral("  الترتيب وفق: "), this));
    // Three boxes, named ordcomp1 to ordcomp3, with a joining label before the second and the
    // third.
    for (int which = 0; which < 3; ++which) {
        if (which > 0)
            line->addWidget(new QLabel(QStringLiteral("ثم:"), this));
        auto* box = new QComboBox(this);
        box->setObjectName(QStringLiteral("ordcomp%1").arg(which + 1));
        box->setFixedWidth(which == 2 ? 171 : 200);
        m_sortBoxes.append(box);
        line->addWidget(box);
    }
    line->addStretch(1);
    layout->addLayout(line);

    m_grid = new TDoxDBGrid(this);
    m_grid->setObjectName(QStringLiteral("KelFltrBGrid"));
    m_grid->setFixedHeight(109);
    m_grid->setDataSet(&m_rows);
    m_grid->setColumns({{QStringLiteral("fieldCAPTION"), QStringLiteral("البيان"), 238},
                        {QStringLiteral("opcaption"), QStringLiteral("الشرط"), 159},
                        {QStringLiteral("v1"), QStringLiteral("القيمة الأولى"), 181},
                        {QStringLiteral("v2"), QStringLiteral("القيمة الثانية"), 156}});
    // The captions come from a function rather than a copy because the builder's fields are filled
    // only later, by BindGrid.
    m_grid->setItemDelegateForColumn(0, new TDoxPickListDelegate([this] {
        QStringList captions;
        for (const Tfilterfield& field : m_builder.Fields())
            captions << field.Caption;
        return captions;
    }, m_grid));
    m_grid->setItemDelegateForColumn(1, new TDoxPickListDelegate([] {
        QStringList captions;
        for (const TSqlOperation& operation : TKelFilterBuilder::Operations())
            captions << operation.Caption;
        return captions;
    }, m_grid));
    layout->addWidget(m_grid);
    hide();
}

void TVyFltrActnF::InitFilter()
{
    TKelApp* app = KelApp();
    // Without an application object, the process default connection is used.
    TKelConnection* connection = app ? &app->DB->Connection : TKelConnection::processDefault();
    for (TKelSet* set : {&m_header, &m_rows}) {
        set->setKelServerDB(connection);
        set->setKelExcludFlds({QString()});
        set->KeyField = QStringLiteral("ID");
        set->Params = {{QStringLiteral("pfilter"), 0}};
    }
    const QString manager = connection ? connection->names().manager : QString();
    m_header.setKelUser(manager);
    m_header.setKelTblName(QStringLiteral("KEL_FILTER"));
    m_header.setStatement(QStringLiteral("filter.header"));
    // Fills each new header's key, screen class, default name and program ID. The connection is
    // dereferenced here, so inserting needs one.
    m_header.AfterInsert = [this, app, connection](TKelSet& header) {
        header.SetValue(QStringLiteral("ID"), KelNextManagerKey(*connection));
        header.SetValue(QStringLiteral("FORMNAME"), screenClassOf(m_list.ParentDraw()));
        header.SetValue(QStringLiteral("NAME"), QStringLiteral("جديد"));
        header.SetValue(QStringLiteral("PROGID"), app ? app->AppData.ProgID() : QString());
    };
    m_header.Open();
    m_header.Edit(); // the set is empty: this inserts the new header
    // The header is stored before the rows open, because each row takes its FILTERID from the
    // header's ID.
    m_header.Post();

    m_rows.setKelUser(manager);
    m_rows.setKelTblName(QStringLiteral("KEL_FILTER_ITEMS"));
    m_rows.setStatement(QStringLiteral("filter.rows"));
    m_rows.AfterInsert = [this, connection](TKelSet& row) {
        row.SetValue(QStringLiteral("ID"), KelNextManagerKey(*connection));
        row.SetValue(QStringLiteral("Ordr"), 1);
        row.SetValue(QStringLiteral("FILTERID"), m_header.Value(QStringLiteral("ID")));
    };
    m_rows.Open();
}

QList<TKelFilterColumn> TVyFltrActnF::gridColumns(TDoxDBGrid* grid) const
{
    QList<TKelFilterColumn> columns;
    TKelSetModel* model = grid->kelModel();
    TKelSet* data = grid->dataSet();
    // Columns with no field behind them are skipped; hidden columns are kept but marked not
    // visible.
    for (int column = 0; model && data && column < model->columnCount(); ++column) {
        const int field = model->fieldOf(column);
        if (field < 0)
            continue;
        columns.append({data->Field(field).name, model->headerData(column, Qt::Horizontal).toString(),
                        data->Field(field).kind, !grid->isColumnHidden(column)});
    }
    return columns;
}

void TVyFltrActnF::BindGrid(TDoxDBGrid* grid)
{
    TKelSet* data = grid ? grid->dataSet() : nullptr;
    if (!data)
        return;
    const QString text = data->CommandText();
    const bool closed = !data->Active();
    if (closed) { // the fields without the rows
        // Wrapping the query as a subquery with "where 1=2" makes the open return the fields but
        // no rows. For example, "select a from t" becomes "select * from ( select a from t) kelflt
        // where 1=2".
        data->setSQL({QStringLiteral("select * from ( ") + text + QStringLiteral(") kelflt where 1=2")});
        data->Open();
    }
    m_builder.BindColumns(gridColumns(grid));
    // Each box gets a blank first entry, then one entry for each of the builder's sort captions,
    // in order.
    for (QComboBox* box : std::as_const(m_sortBoxes)) {
        box->clear();
        box->addItem(QString());
        for (const TOrderfield& order : m_builder.Orders())
            box->addItem(order.Caption);
    }
    if (closed) // back to the screen's own text, closed as it was
        data->setSQL({text});
}

TKelSqlFragment TVyFltrActnF::BuildWhere()
{
    // Posting first makes any edit still open in the grid part of the rows read below.
    m_rows.Post();
    QList<TKelFilterRow> rows;
    for (int row = 0; row < m_rows.RecordCount(); ++row) {
        // Reads by row index, so the current row does not move.
        auto text = [&](const char* field) { return m_rows.RowValue(row, m_rows.FieldIndex(QString::fromLatin1(field))).toString(); };
        rows.append({text("FIELDCAPTION"), text("OPCAPTION"), text("v1"), text("v2")});
    }
    const TKelConnection* connection = m_rows.KelServerDB();
    // Without a connection, the SQLite dialect is used.
    const TKelSqlFragment where =
        m_builder.BuildWhere(rows, connection ? connection->dialect() : TKelDialect::of(TKelBackend::SQLite));
    WhereText = where.text;
    return where;
}

QString TVyFltrActnF::BuildOrder()
{
    // The three box texts go in order, the first box giving the first sort key.
    OrderText = m_builder.BuildOrder(m_sortBoxes.at(0)->currentText(), m_sortBoxes.at(1)->currentText(),
                                     m_sortBoxes.at(2)->currentText());
    return OrderText;
}

void TVyFltrActnF::ShowPanel(bool visible)
{
    setVisible(visible);
    m_close->setVisible(visible);
}

TKelFilterPanel* KelMakeFilterPanel(TKelActionList& list)
{
    auto* panel = new TVyFltrActnF(list, list.ParentDraw());
    // The panel goes into the screen's layout only when that layout is a box layout; otherwise it
    // is just a child of the screen.
    if (auto* layout = qobject_cast<QBoxLayout*>(list.ParentDraw() ? list.ParentDraw()->layout() : nullptr))
        layout->insertWidget(0, panel); // at the top of the screen
    // InitFilter must run before BindGrid, and both run before the panel is handed back.
    panel->InitFilter();
    panel->BindGrid(list.DbGrid());
    return panel;
}
