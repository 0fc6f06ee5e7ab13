/*
 * Builds a tree model from a dataset's rows, each holding a key, a parent key, a caption and an
 * optional image index, with m_nodes mapping keys to items so that a child finds its parent and a
 * reload reuses items. A load demotes the previous load's nodes to Loaded, re-confirms every node
 * a row still names, then sweeps away what is unconfirmed and numbers the levels. TKelDbTree joins
 * the view to the dataset: dataReset reloads, the dataset's current row moves the tree's current
 * node, and the tree's current node locates the dataset row. m_loading and m_currentKey keep these
 * two directions from echoing each other.
 */
#include "framework/tree/KelTreeU.h"

bool TKelDbTreeModel::Load(const TKelSet& rows, const TDBTreeOpt& options)
{
    const int keyField = rows.FieldIndex(options.IDName);
    const int parentField = rows.FieldIndex(options.IDParent);
    const int captionField = rows.FieldIndex(options.ViewName);
    // A missing key, parent or caption field returns before any node is touched.
    if (keyField < 0 || parentField < 0 || captionField < 0)
        return false;
    const int imageField = rows.FieldIndex(options.ImgIdxName);
    // Only nodes confirmed by the previous load are demoted, so a row present now confirms them
    // again; nodes still Created stay Created.
    for (QStandardItem* node : std::as_const(m_nodes))
        if (node->data(StatusRole).toInt() == Confirmed)
            node->setData(Loaded, StatusRole);
    // The current row first, then the rows after it, then those before it.
    const int start = std::max(0, rows.CurrentRow());
    // With no current row (-1), start is 0 and the first loop covers every row while the second
    // covers none.
    for (int row = start; row < rows.RecordCount(); ++row)
        addRow(rows, row, options, keyField, parentField, captionField, imageField);
    for (int row = start - 1; row >= 0; --row)
        addRow(rows, row, options, keyField, parentField, captionField, imageField);
    // Root children get level 1, their children level 2, and so on.
    sweep(invisibleRootItem(), 1);
    return true;
}

void TKelDbTreeModel::Reset()
{
    // The hash is emptied first because clear() deletes the items its entries point to.
    m_nodes.clear();
    clear();
}

QStandardItem* TKelDbTreeModel::placeholder(const QString& key)
{
    auto* node = new QStandardItem();
    node->setEditable(false);
    node->setData(key, KeyRole);
    // A placeholder for a parent not yet met sits at the root; the parent's own row later reuses
    // it, and if no row ever names that key, the sweep removes it together with its children.
    node->setData(Created, StatusRole);
    invisibleRootItem()->appendRow(node);
    m_nodes.insert(key, node);
    return node;
}

void TKelDbTreeModel::addRow(const TKelSet& rows, int row, const TDBTreeOpt& options, int keyField, int parentField,
                             int captionField, int imageField)
{
    const QString key = rows.RowValue(row, keyField).toString();
    const QString parentKey = rows.RowValue(row, parentField).toString();
    // Rows keyed "0" are skipped; "0" is also the default InitParent that marks a top-level row.
    if (key == QLatin1String("0"))
        return;
    QStandardItem* node = m_nodes.value(key);
    // When two rows share a key, the one met first wins: the current row, or the first one after
    // it.
    if (node && node->data(StatusRole).toInt() == Confirmed)
        return; // a row is added once
    QStandardItem* parent = invisibleRootItem();
    // With InitParent "0": key 5 with parent 0 goes to the root, key 5 with parent 5 also goes to
    // the root, and key 5 with parent 9 and no node 9 gets a placeholder 9 at the root.
    if (parentKey != options.InitParent && parentKey != key) {
        parent = m_nodes.value(parentKey);
        if (!parent)
            parent = placeholder(parentKey);
    }
    if (!node) {
        node = new QStandardItem();
        node->setEditable(false);
        parent->appendRow(node);
        m_nodes.insert(key, node);
    } else if ((node->parent() ? node->parent() : invisibleRootItem()) != parent) {
        QStandardItem* oldParent = node->parent() ? node->parent() : invisibleRootItem();
        const QList<QStandardItem*> taken = oldParent->takeRow(node->row());
        parent->appendRow(taken);
    }
    node->setText(rows.RowValue(row, captionField).toString());
    node->setData(key, KeyRole);
    node->setData(parentKey, ParentKeyRole);
    // No image field gives every node image 0.
    const int image = imageField >= 0 ? rows.RowValue(row, imageField).toInt() : 0;
    node->setData(image, ImageIndexRole);
    if (!Images.isEmpty())
        node->setIcon(Images.at(std::clamp(image, 0, int(Images.size()) - 1)));
    node->setData(Confirmed, StatusRole);
}

void TKelDbTreeModel::sweep(QStandardItem* parent, int level)
{
    // Nodes no row confirmed (placeholders of missing parents, rows gone) go,
    // and everything under them with them.
    for (int row = parent->rowCount() - 1; row >= 0; --row) {
        QStandardItem* node = parent->child(row);
        if (node->data(StatusRole).toInt() != Confirmed) {
            // The whole subtree's keys are dropped from the hash before removeRow deletes the
            // items, so the hash never holds deleted items.
            std::function<void(QStandardItem*)> forget = [&](QStandardItem* item) {
                m_nodes.remove(item->data(KeyRole).toString());
                for (int child = 0; child < item->rowCount(); ++child)
                    forget(item->child(child));
            };
            forget(node);
            parent->removeRow(row);
            continue;
        }
        node->setData(level, LevelRole);
        sweep(node, level + 1);
    }
}

TKelDbTree::TKelDbTree(QWidget* parent) : QTreeView(parent)
{
    setModel(&m_model);
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { followTree(current); });
}

void TKelDbTree::setDataSet(TKelSet* dataset)
{
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    // Opening, closing and re-opening reload; posts and deletes do not.
    connect(dataset, &TKelSet::dataReset, this, &TKelDbTree::reload);
    connect(dataset, &TKelSet::currentChanged, this, &TKelDbTree::followDataSet);
    reload();
}

void TKelDbTree::reload()
{
    // The guard stops a second reload from starting while one is running.
    if (m_loading || !m_dataset)
        return;
    m_loading = true;
    // "0" means no current key until the dataset's current row supplies one.
    m_currentKey = QStringLiteral("0");
    if (!m_dataset->Active()) {
        m_model.Reset();
        m_loading = false;
        return;
    }
    const int keyField = m_dataset->FieldIndex(DBOpt.IDName);
    if (!m_dataset->IsEmpty() && keyField >= 0)
        m_currentKey = m_dataset->Value(keyField).toString();
    m_model.Load(*m_dataset, DBOpt);
    // The current index is cleared, so if the dataset's row has no node after the load, nothing
    // stays current.
    setCurrentIndex(QModelIndex());
    if (QStandardItem* node = m_model.NodeOf(m_currentKey)) {
        // setCurrentIndex fires currentChanged, but followTree returns while m_loading is set, so
        // the dataset is not located again.
        setCurrentIndex(node->index());
        scrollTo(node->index());
    }
    m_loading = false;
}

void TKelDbTree::followDataSet()
{
    if (m_loading || !m_dataset || m_dataset->IsEmpty())
        return;
    const QString key = m_dataset->Value(DBOpt.IDName).toString();
    // A key equal to m_currentKey is a move that followTree itself just caused through Locate, so
    // it is not followed back.
    if (key == QLatin1String("0") || key == m_currentKey)
        return;
    focusKey(key);
}

void TKelDbTree::focusKey(const QString& key)
{
    if (QStandardItem* node = m_model.NodeOf(key)) {
        setCurrentIndex(node->index());
        scrollTo(node->index());
    } else if (!currentIndex().isValid() && m_model.rowCount() > 0) {
        setCurrentIndex(m_model.index(0, 0));
    }
}

void TKelDbTree::followTree(const QModelIndex& current)
{
    if (m_loading || !current.isValid())
        return;
    const QString key = current.data(TKelDbTreeModel::KeyRole).toString();
    if (key == m_currentKey)
        return;
    m_currentKey = key;
    // Key "0" and an inactive dataset leave the dataset's cursor where it is.
    if (key != QLatin1String("0") && m_dataset && m_dataset->Active())
        m_dataset->Locate(DBOpt.IDName, key);
}
