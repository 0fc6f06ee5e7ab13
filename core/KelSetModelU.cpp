#include "core/KelSetModelU.h"

#include <QItemSelectionModel>

TKelSetModel::TKelSetModel(TKelSet* dataset, QObject* parent) : QAbstractTableModel(parent), m_dataset(dataset)
{
    connect(dataset, &TKelSet::dataReset, this, [this] {
        beginResetModel();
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
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

int TKelSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_dataset ? 0 : m_dataset->RecordCount();
}

int TKelSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_dataset ? 0 : m_dataset->FieldCount();
}

QVariant TKelSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_dataset || index.row() >= m_dataset->RecordCount())
        return QVariant();
    const TKelFieldKind kind = m_dataset->Field(index.column()).kind;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return TKelSet::displayText(m_dataset->RowValue(index.row(), index.column()), kind);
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
    if (!index.isValid() || role != Qt::EditRole || !m_dataset)
        return false;
    m_dataset->SetRecNo(index.row() + 1);
    m_dataset->SetAsString(index.column(), value.toString());
    return true;
}

Qt::ItemFlags TKelSetModel::flags(const QModelIndex& index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

QVariant TKelSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_dataset)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    return section < m_dataset->FieldCount() ? QVariant(m_dataset->Field(section).name) : QVariant();
}

void TKelSetModel::followCursor(QItemSelectionModel* selection)
{
    connect(selection, &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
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
        const int column = std::max(0, selection->currentIndex().column());
        selection->setCurrentIndex(index(row, column), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_moving = false;
    });
}
