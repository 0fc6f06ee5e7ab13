#pragma once
// A tree over a self-referencing dataset: every row has a key and the key of
// its parent.  The tree follows the dataset's cursor and the dataset follows
// the tree's focus.  Loaded when the dataset opens; posts and deletes do not
// reload it.
#include "core/KelSetU.h"

#include <QIcon>
#include <QPointer>
#include <QStandardItemModel>
#include <QTreeView>

struct TDBTreeOpt {
    QString IDName = QStringLiteral("ID");
    QString IDParent;
    QString ViewName;
    QString ImgIdxName;
    QString Checkname;
    QString InitParent = QStringLiteral("0");
};

// The nodes of the tree and how a load builds them (no widget involved).
class TKelDbTreeModel : public QStandardItemModel {
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1, ParentKeyRole, LevelRole, ImageIndexRole, StatusRole };
    enum Status { Created = 2, Loaded = 4, Confirmed = 5 };

    explicit TKelDbTreeModel(QObject* parent = nullptr) : QStandardItemModel(parent) {}

    // Builds the tree from every row; the rows themselves are only read.
    // Returns false (and changes nothing) when a needed field is missing.
    bool Load(const TKelSet& rows, const TDBTreeOpt& options);
    QStandardItem* NodeOf(const QString& key) const { return m_nodes.value(key); }
    // The nodes' pictures, by image index (an index past the end takes the
    // last); none draws no picture.
    QList<QIcon> Images;
    // Removes every node.
    void Reset();

private:
    void addRow(const TKelSet& rows, int row, const TDBTreeOpt& options, int keyField, int parentField,
                int captionField, int imageField);
    QStandardItem* placeholder(const QString& key);
    void sweep(QStandardItem* parent, int level);

    QHash<QString, QStandardItem*> m_nodes;
};

class TKelDbTree : public QTreeView {
    Q_OBJECT
public:
    explicit TKelDbTree(QWidget* parent = nullptr);

    TDBTreeOpt DBOpt;
    void setDataSet(TKelSet* dataset);
    TKelSet* dataSet() const { return m_dataset; }
    // The key of the node the tree regards as current.
    const QString& CurrentKey() const { return m_currentKey; }
    TKelDbTreeModel& treeModel() { return m_model; }

private:
    void reload();
    void followDataSet();
    void followTree(const QModelIndex& current);
    void focusKey(const QString& key);

    TKelDbTreeModel m_model;
    QPointer<TKelSet> m_dataset;
    QString m_currentKey = QStringLiteral("0");
    bool m_loading = false;
};
