#pragma once
// The framework's grid: a table view over a dataset that never reacts to a
// double click, shows "لا يوجد بيانات" when empty, draws two-level titles
// written "group|title", carries sort markers and hands its title clicks to
// the action list that owns it.
#include "core/KelSetModelU.h"

#include <QHeaderView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include <QMenu>

#include <functional>

enum class TSortMarker { smNoneEh, smUpEh, smDownEh };

// Titles in two rows where a column's title reads "group|title".
class TDoxHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TDoxHeader(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool hasGroups() const;
    static QString groupOf(const QString& title);
    static QString titleOf(const QString& title);
    // The height of one title row: its longest title wrapped to its column's width.
    int titleRowHeight() const;
};

// A column of flags: the cell shows a check box, ticked for `checkedText`.
class TDoxCheckDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TDoxCheckDelegate(const QString& checkedText, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), m_checkedText(checkedText) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QString m_checkedText;
};

// A column of pictures: the cell's number picks one of `pictures`.
class TDoxPictureDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TDoxPictureDelegate(const QList<QIcon>& pictures, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), m_pictures(pictures) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QList<QIcon> m_pictures;
};

// A column whose cells are chosen from a list (the list asked anew each time).
class TDoxPickListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TDoxPickListDelegate(std::function<QStringList()> items, QObject* parent)
        : QStyledItemDelegate(parent), m_items(std::move(items))
    {
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    std::function<QStringList()> m_items;
};

class TDoxDBGrid : public QTableView {
    Q_OBJECT
public:
    static const QString EmptyText;

    explicit TDoxDBGrid(QWidget* parent = nullptr);

    void setDataSet(TKelSet* dataset);
    TKelSet* dataSet() const { return m_model ? m_model->dataset() : nullptr; }
    TKelSetModel* kelModel() const { return m_model; }
    void setColumns(const QList<TKelModelColumn>& columns);
    // A read-only grid is a list to look at: no cell takes typed text,
    // whatever its columns say (kept when the dataset is replaced).
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    // Inserts a column at `position` (0 is the first).
    void insertColumn(int position, const TKelModelColumn& column);
    void setCheckBoxColumn(int column, const QString& checkedText = QStringLiteral("نعم"));
    void setPictureColumn(int column, const QList<QIcon>& pictures);
    void setPopupMenu(QMenu* menu) { m_popup = menu; }

    TSortMarker SortMarker(int column) const;
    void SetSortMarker(int column, TSortMarker marker);

Q_SIGNALS:
    void TitleClick(int column);

protected:
    // A double click does nothing here, whoever asks for it.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void applyWidths();

    QPointer<TKelSetModel> m_model;
    QPointer<QMenu> m_popup;
    bool m_readOnly = false;
};
