#pragma once
// The side tree of commands: the menu's groups and entries as nodes.  A
// left-button press and release over the same node opens it.
#include <QStandardItemModel>
#include <QTreeView>

// The data of one node.
struct TVyRec {
    QString Caption;
    int MaxCount = 0;
    QString ScreenClass;
    QString ScreenParam;
    quint8 OpenKind = 8; // 0: a screen opened in a new tab; 8: nothing to open
};

class TKelTree : public QTreeView {
    Q_OBJECT
public:
    explicit TKelTree(QWidget* parent = nullptr);

    // A top-level node when `parent` is null.
    QStandardItem* AddNode(QStandardItem* parent, const TVyRec& rec);
    TVyRec RecOf(const QModelIndex& index) const;
    void Clear() { m_model.clear(); }
    // Between the two the tree is not painted.
    void BeginUpdate() { setUpdatesEnabled(false); }
    void EndUpdate() { setUpdatesEnabled(true); }
    QStandardItemModel& treeModel() { return m_model; }

Q_SIGNALS:
    void NodeOpened(const TVyRec& rec);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QStandardItemModel m_model;
    QPersistentModelIndex m_pressedNode;
    bool m_pressed = false;
};
