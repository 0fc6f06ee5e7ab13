/*
 * Turns the flat rows of a TKelSetModel into a two-level tree: one group row for each distinct
 * text of the group field, with that group's source rows under it, ordered by the sort fields. An
 * index's internal id tells its level: 0 for a group, and the group's number plus one for a
 * message, so parent() needs nothing stored. rebuild() recomputes m_groups and m_place, the
 * reverse map from a source row to its group and position. It runs after every reset, insertion,
 * removal or layout change of the source; other edits only repaint the rows they touch.
 */
#include "archive/mail/MailGroupModelU.h"

#include "core/KelSetModelU.h"

#include <QFont>

#include <algorithm>
#include <map>

namespace {
} // namespace

// Example: title "To", value "box", count 3 and unread 1 give "To: box (3 Item(s), 1 unread)";
// with unread 0 the text ends "(3 Item(s))".
QString KelMailGroupText(const QString& title, const QString& value, int count, int unread)
{
    QString text = title.isEmpty() ? value : title + QStringLiteral(": ") + value;
    text += QStringLiteral(" (") + QString::number(count) + QStringLiteral(" Item(s)");
    if (unread > 0)
        return text + QStringLiteral(", ") + QString::number(unread) + QStringLiteral(" unread)");
    return text + QStringLiteral(")");
}

QString KelFlippedMailFlag(const QString& value)
{
    return value == MailFlagNo ? MailFlagYes : MailFlagNo;
}

TMailGroupModel::TMailGroupModel(QObject* parent) : QAbstractItemModel(parent) {}

void TMailGroupModel::setSource(TKelSetModel* source, const QString& groupField, const QString& readField,
                                const QStringList& sortFields)
{
    // Drops every connection to the previous source, so its signals no longer rebuild this model.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    m_groupField = groupField;
    m_readField = readField;
    m_sortFields = sortFields;
    connect(source, &QAbstractItemModel::modelReset, this, &TMailGroupModel::rebuild);
    connect(source, &QAbstractItemModel::rowsInserted, this, &TMailGroupModel::rebuild);
    connect(source, &QAbstractItemModel::rowsRemoved, this, &TMailGroupModel::rebuild);
    connect(source, &QAbstractItemModel::layoutChanged, this, &TMailGroupModel::rebuild);
    connect(source, &QAbstractItemModel::dataChanged, this, &TMailGroupModel::sourceChanged);
    // The columns are the source's own, so header changes pass straight through.
    connect(source, &QAbstractItemModel::headerDataChanged, this,
            [this](Qt::Orientation orientation, int first, int last) {
                Q_EMIT headerDataChanged(orientation, first, last);
            });
    rebuild();
}

void TMailGroupModel::setPictureColumn(const QString& field, TPicture picture, const QIcon& titlePicture)
{
    // Keyed in upper case so that pictureOf matches a column's field name whatever its case.
    m_pictures.insert(field.toUpper(), {std::move(picture), titlePicture});
}

void TMailGroupModel::setGroupColour(const QColor& colour)
{
    m_groupColour = colour;
    // Only group rows use this colour, all of them in column 0, so only they are repainted.
    if (!m_groups.empty())
        Q_EMIT dataChanged(index(0, 0), index(groupCount() - 1, 0), {Qt::ForegroundRole});
}

int TMailGroupModel::fieldOf(const QString& name) const
{
    return m_source && m_source->dataset() ? m_source->dataset()->FieldIndex(name) : -1;
}

QString TMailGroupModel::sourceText(int row, int field) const
{
    // A negative field reads as empty text. An unknown group field therefore puts every row into
    // one group with an empty value, and an unknown read field counts every row unread.
    return field < 0 ? QString() : m_source->dataset()->RowValue(row, field).toString();
}

void TMailGroupModel::rebuild()
{
    beginResetModel();
    m_groups.clear();
    m_place.clear();
    TKelSet* rows = m_source ? m_source->dataset() : nullptr;
    if (rows && rows->Active()) {
        const int groupField = fieldOf(m_groupField);
        // std::map keeps the groups in ascending order of their text, so an empty value comes
        // first.
        std::map<QString, std::vector<int>> byValue;
        for (int row = 0; row < rows->RecordCount(); ++row)
            byValue[sourceText(row, groupField)].push_back(row);
        std::vector<int> sortFields;
        for (const QString& name : m_sortFields)
            if (const int field = fieldOf(name); field >= 0)
                sortFields.push_back(field);
        // Compares field by field and stops at the first one that differs. Rows that are equal or
        // incomparable on all sort fields are not "before" each other, so stable_sort keeps their
        // source order.
        const auto before = [&](int a, int b) {
            for (int field : sortFields) {
                const QPartialOrdering order = QVariant::compare(rows->RowValue(a, field), rows->RowValue(b, field));
                if (order == QPartialOrdering::Less)
                    return true;
                if (order == QPartialOrdering::Greater)
                    return false;
            }
            return false;
        };
        // Sized up front so that each source row gets exactly one (group, position) entry below.
        m_place.resize(rows->RecordCount());
        for (auto& [value, members] : byValue) {
            std::stable_sort(members.begin(), members.end(), before);
            for (size_t position = 0; position < members.size(); ++position)
                m_place[members[position]] = {int(m_groups.size()), int(position)};
            // Pushed only after the loop above, because that loop uses the current size as this
            // group's number.
            m_groups.push_back({value, std::move(members)});
        }
    }
    endResetModel();
}

void TMailGroupModel::sourceChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    const int groupColumn = m_source->columnOf(m_groupField);
    // A change touching the group column may move messages between groups, so the tree is rebuilt.
    // Any other change keeps the grouping and only repaints.
    if (groupColumn >= topLeft.column() && groupColumn <= bottomRight.column()) {
        rebuild(); // a message changed its group
        return;
    }
    for (int row = topLeft.row(); row <= bottomRight.row() && row < int(m_place.size()); ++row) {
        const auto [group, position] = m_place.at(row);
        const QModelIndex groupRow = index(group, 0);
        // The group row is repainted too, since its unread count and bold font may depend on the
        // changed read flag.
        Q_EMIT dataChanged(groupRow, groupRow);
        Q_EMIT dataChanged(index(position, 0, groupRow), index(position, columnCount() - 1, groupRow));
    }
}

TMailReadCount TMailGroupModel::readCount(int group) const
{
    TMailReadCount count;
    const int readField = fieldOf(m_readField);
    for (int row : m_groups.at(group).rows)
        (sourceText(row, readField) == MailFlagYes ? count.Read : count.Unread)++;
    return count;
}

QString TMailGroupModel::groupText(int group) const
{
    const int column = m_source->columnOf(m_groupField);
    const QString title = column < 0 ? QString() : m_source->headerData(column, Qt::Horizontal).toString();
    return KelMailGroupText(title, groupValue(group), int(m_groups.at(group).rows.size()), readCount(group).Unread);
}

QModelIndex TMailGroupModel::mapToSource(const QModelIndex& index) const
{
    if (!index.isValid() || isGroup(index))
        return QModelIndex();
    // The internal id minus one is the group; the row within that group indexes its rows to find
    // the source row, and the column stays as it is.
    return m_source->index(m_groups.at(index.internalId() - 1).rows.at(index.row()), index.column());
}

QModelIndex TMailGroupModel::mapFromSource(const QModelIndex& source) const
{
    if (!source.isValid() || source.row() >= int(m_place.size()))
        return QModelIndex();
    const auto [group, position] = m_place.at(source.row());
    return index(position, source.column(), index(group, 0));
}

QModelIndex TMailGroupModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    // A message's id is its group's row plus one, which leaves 0 for groups. For example, the
    // third message of group 0 is row 2 with id 1.
    return createIndex(row, column, parent.isValid() ? quintptr(parent.row() + 1) : quintptr(0));
}

QModelIndex TMailGroupModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || isGroup(child))
        return QModelIndex();
    return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

int TMailGroupModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return groupCount();
    // Only column 0 of a group has children, and messages have none, so the view shows no expander
    // elsewhere.
    if (isGroup(parent) && parent.column() == 0)
        return int(m_groups.at(parent.row()).rows.size());
    return 0;
}

int TMailGroupModel::columnCount(const QModelIndex&) const
{
    return m_source ? m_source->columnCount() : 0;
}

const TMailGroupModel::TPictureColumn* TMailGroupModel::pictureOf(int column) const
{
    const auto& columns = m_source->columns();
    if (column < 0 || column >= columns.size())
        return nullptr;
    const auto found = m_pictures.constFind(columns.at(column).FieldName.toUpper());
    return found == m_pictures.constEnd() ? nullptr : &found.value();
}

QVariant TMailGroupModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (isGroup(index)) {
        if (index.column() != 0)
            return QVariant();
        switch (role) {
        case Qt::DisplayRole:
            return groupText(index.row());
        case Qt::FontRole: {
            QFont font;
            font.setBold(readCount(index.row()).Unread > 0);
            return font;
        }
        case Qt::ForegroundRole:
            // With no colour set, an empty QVariant lets the view use its default.
            return m_groupColour.isValid() ? QVariant(m_groupColour) : QVariant();
        default:
            return QVariant();
        }
    }
    const QModelIndex source = mapToSource(index);
    const TPictureColumn* picture = pictureOf(index.column());
    switch (role) {
    case Qt::DisplayRole:
        // A picture column shows only its icon, with neither text nor tip.
        return picture ? QVariant() : source.data(role);
    case Qt::DecorationRole:
        // The picture is chosen from the stored value (EditRole), not from the displayed text.
        return picture ? QVariant(picture->picture(source.data(Qt::EditRole).toString())) : QVariant();
    case Qt::ToolTipRole:
        return picture ? QVariant() : source.data(Qt::DisplayRole);
    case Qt::FontRole: {
        QFont font;
        font.setBold(sourceText(source.row(), fieldOf(m_readField)) == MailFlagYes);
        return font;
    }
    default:
        return source.data(role);
    }
}

QVariant TMailGroupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (const TPictureColumn* picture = orientation == Qt::Horizontal ? pictureOf(section) : nullptr) {
        // A picture column is narrow: its title picture stands for its title, which shows as a tip.
        if (role == Qt::DecorationRole)
            return picture->title;
        if (role == Qt::DisplayRole)
            return QVariant();
        if (role == Qt::ToolTipRole)
            return m_source->headerData(section, orientation, Qt::DisplayRole);
    }
    // Every other role, and every vertical header, is the source's.
    return m_source ? m_source->headerData(section, orientation, role) : QVariant();
}

Qt::ItemFlags TMailGroupModel::flags(const QModelIndex& index) const
{
    // Nothing is editable here; flags are changed by clicks that the mailbox screen handles.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
