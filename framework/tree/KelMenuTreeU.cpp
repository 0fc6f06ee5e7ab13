/*
 * Builds the command tree in a standard item model, storing each record's fields under custom
 * roles on its item and reading them back into a record by index. A left press remembers the node
 * under the cursor. The release emits NodeOpened only when it lands on that same node and the node
 * names a screen class, so dragging off a node or clicking a group opens nothing.
 */
#include "framework/tree/KelMenuTreeU.h"

#include <QMouseEvent>

namespace {
// The roles start one past Qt::UserRole, so they stay clear of Qt's own roles; the caption alone
// uses the display role.
enum Role { MaxCountRole = Qt::UserRole + 1, ScreenClassRole, ScreenParamRole, OpenKindRole };
}

TKelTree::TKelTree(QWidget* parent) : QTreeView(parent)
{
    setModel(&m_model);
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true); // hot tracking
    setLayoutDirection(Qt::RightToLeft);
}

QStandardItem* TKelTree::AddNode(QStandardItem* parent, const TVyRec& rec)
{
    auto* item = new QStandardItem(rec.Caption);
    item->setData(rec.MaxCount, MaxCountRole);
    item->setData(rec.ScreenClass, ScreenClassRole);
    item->setData(rec.ScreenParam, ScreenParamRole);
    item->setData(rec.OpenKind, OpenKindRole);
    (parent ? parent : m_model.invisibleRootItem())->appendRow(item);
    return item;
}

TVyRec TKelTree::RecOf(const QModelIndex& index) const
{
    TVyRec rec;
    rec.Caption = index.data(Qt::DisplayRole).toString();
    rec.MaxCount = index.data(MaxCountRole).toInt();
    rec.ScreenClass = index.data(ScreenClassRole).toString();
    rec.ScreenParam = index.data(ScreenParamRole).toString();
    // An index with no data reads back as empty strings and zeros, so its OpenKind is 0 rather
    // than the struct's default of 8.
    rec.OpenKind = quint8(index.data(OpenKindRole).toUInt());
    return rec;
}

void TKelTree::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // A persistent index keeps following the node, or becomes invalid, if rows change between
        // press and release.
        m_pressedNode = indexAt(event->position().toPoint());
        m_pressed = m_pressedNode.isValid();
    }
    QTreeView::mousePressEvent(event);
}

void TKelTree::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeView::mouseReleaseEvent(event);
    // A click needs a press that started on a valid node and a release over that same node.
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       indexAt(event->position().toPoint()) == QModelIndex(m_pressedNode);
    m_pressed = false;
    if (!click)
        return;
    const TVyRec rec = RecOf(m_pressedNode);
    // Group nodes carry no screen class and emit nothing.
    if (!rec.ScreenClass.isEmpty())
        Q_EMIT NodeOpened(rec);
    viewport()->update();
}
