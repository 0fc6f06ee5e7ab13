/*
 * Presents a dataset as a flat Qt table model, mapping each shown column to a dataset field index
 * through m_fields, which mapColumns rebuilds on every reset. Display text comes from
 * TKelSet::displayText and is then shaped per column (yes/no words, then ShowAs), while edits go
 * back through the dataset's cursor and SetAsString. Dataset signals are relayed as model row
 * signals, and followCursor ties a selection model to the dataset cursor in both directions, with
 * m_moving stopping each side from echoing the other.
 */
#include "core/KelSetModelU.h"

#include <QItemSelectionModel>

QString KelYesNoText(const QString& value)
{
    // Case and surrounding spaces are ignored, so " YES " and "Y" both read as yes; any other
    // value comes back untrimmed.
    const QString flag = value.trimmed().toLower();
    if (flag == QLatin1String("yes") || flag == QLatin1String("1") || flag == QLatin1String("y"))
        return QStringLiteral("نعم");
    if (flag == QLatin1String("no") || flag == QLatin1String("0") || flag == QLatin1String("n"))
        return QStringLiteral("لا");
    return value;
}

QString KelPathText(const QString& path)
{
    if (path.isEmpty())
        return path;
    return QChar(0x2066) + path + QChar(0x2069); // LEFT-TO-RIGHT ISOLATE … POP DIRECTIONAL ISOLATE
}

TKelSetModel::TKelSetModel(TKelSet* dataset, QObject* parent) : QAbstractTableModel(parent), m_dataset(dataset)
{
    // A reset may change the fields, so the column-to-field map is rebuilt between the begin and
    // end calls.
    connect(dataset, &TKelSet::dataReset, this, [this] {
        beginResetModel();
        mapColumns();
        endResetModel();
    });
    // The dataset has already changed when it tells; views read it only
    // after the end call, so the pairs below are announced back to back.
    connect(dataset, &TKelSet::rowInserted, this, [this](int row) {
        beginInsertRows(QModelIndex(), row, row);
        endInsertRows();
    });
    connect(dataset, &TKelSet::rowRemoved, this, [this](int row) {
        beginRemoveRows(QModelIndex(), row, row);
        endRemoveRows();
    });
    connect(dataset, &TKelSet::rowChanged, this, [this](int row) {
        // Every shown column of the row is marked changed, since any of its fields may have been
        // set.
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    mapColumns();
}

void TKelSetModel::setColumns(const QList<TKelModelColumn>& columns)
{
    beginResetModel();
    m_columns = columns;
    mapColumns();
    endResetModel();
}

void TKelSetModel::mapColumns()
{
    m_fields.clear();
    if (!m_dataset)
        return;
    if (m_columns.isEmpty()) {
        for (int field = 0; field < m_dataset->FieldCount(); ++field)
            m_fields.push_back(field);
        return;
    }
    for (const TKelModelColumn& column : std::as_const(m_columns))
        m_fields.push_back(m_dataset->FieldIndex(column.FieldName));
}

int TKelSetModel::fieldOf(int column) const
{
    return column >= 0 && column < int(m_fields.size()) ? m_fields[column] : -1;
}

int TKelSetModel::columnOf(const QString& fieldName) const
{
    for (int column = 0; column < columnCount(); ++column) {
        const int field = fieldOf(column);
        if (field >= 0 && m_dataset->Field(field).name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return column;
    }
    return -1;
}

int TKelSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_dataset ? 0 : m_dataset->RecordCount();
}

int TKelSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_dataset ? 0 : int(m_fields.size());
}

QVariant TKelSetModel::data(const QModelIndex& index, int role) const
{
    const int field = fieldOf(index.column());
    // fieldOf runs before the validity check because it returns -1 for any out-of-range column, an
    // invalid index's -1 included.
    if (!index.isValid() || !m_dataset || index.row() >= m_dataset->RecordCount() || field < 0)
        return QVariant();
    const TKelFieldKind kind = m_dataset->Field(field).kind;
    switch (role) {
    case Qt::DisplayRole: {
        const QString text = TKelSet::displayText(m_dataset->RowValue(index.row(), field), kind);
        // Rows that hold the word "null" as a placeholder show nothing.
        if (text == QLatin1String("null"))
            return QString();
        // Columns past the configured list, which means every column when none are configured,
        // show the plain text.
        if (index.column() >= m_columns.size())
            return text;
        const TKelModelColumn& column = m_columns.at(index.column());
        const QString shown = column.YesNo ? KelYesNoText(text) : text;
        return column.ShowAs ? column.ShowAs(shown) : shown;
    }
    case Qt::EditRole:
        // The editor gets the unshaped text, so YesNo words and ShowAs output never reach
        // SetAsString's parser.
        return TKelSet::displayText(m_dataset->RowValue(index.row(), field), kind);
    case Qt::TextAlignmentRole:
        return kind == TKelFieldKind::Integer || kind == TKelFieldKind::Float
            ? QVariant(Qt::AlignTrailing | Qt::AlignVCenter)
            : QVariant(Qt::AlignLeading | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

bool TKelSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int field = fieldOf(index.column());
    if (!index.isValid() || role != Qt::EditRole || !m_dataset || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // RecNo counts from 1 while model rows count from 0; moving the cursor posts any edit of
    // another row, and SetAsString then starts an edit of this one.
    m_dataset->SetRecNo(index.row() + 1);
    m_dataset->SetAsString(field, value.toString());
    return true;
}

Qt::ItemFlags TKelSetModel::flags(const QModelIndex& index) const
{
    // A column is read-only when the whole model is, when its field is missing, or when its
    // configured column says so.
    const bool readOnly = m_readOnly || fieldOf(index.column()) < 0
        || (index.column() < m_columns.size() && m_columns.at(index.column()).ReadOnly);
    return readOnly ? QAbstractTableModel::flags(index) : QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

QVariant TKelSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_dataset)
        return QVariant();
    // Row headers number the rows from 1.
    if (orientation == Qt::Vertical)
        return section + 1;
    // A configured title is returned as given, its group part included.
    if (section < m_columns.size())
        return m_columns.at(section).Title;
    const int field = fieldOf(section);
    return field >= 0 ? QVariant(m_dataset->Field(field).name) : QVariant();
}

void TKelSetModel::followCursor(QItemSelectionModel* selection)
{
    connect(selection, &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        // m_moving breaks the loop: moving the dataset cursor emits currentChanged, whose handler
        // would otherwise set the selection again, and the reverse.
        if (m_moving || !current.isValid() || !m_dataset)
            return;
        m_moving = true;
        m_dataset->SetRecNo(current.row() + 1);
        m_moving = false;
    });
    connect(m_dataset, &TKelSet::currentChanged, selection, [this, selection](int row) {
        if (m_moving || row < 0)
            return;
        m_moving = true;
        // The current column is kept when the row follows the dataset; with no current index its
        // column -1 is raised to 0.
        const int column = std::max(0, selection->currentIndex().column());
        selection->setCurrentIndex(index(row, column), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_moving = false;
    });
}
