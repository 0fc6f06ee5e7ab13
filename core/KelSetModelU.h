#pragma once
// A Qt item model over a dataset: views show and edit its rows, and a view's
// current row and the dataset's cursor follow each other both ways.
#include "core/KelSetU.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <functional>

class QItemSelectionModel;

// A column a view shows: the field it is bound to and its title ("group|title"
// for a title under a group).
struct TKelModelColumn {
    QString FieldName;
    QString Title;
    int Width = 0;
    bool ReadOnly = false;
    // A flag column: "yes"/"no" and 1/0 show as "نعم"/"لا" (display only).
    bool YesNo = false;
    // When set, the text shown for a value (display only; after YesNo).
    std::function<QString(const QString&)> ShowAs = {};
};

// How a flag value reads: "نعم" for yes, "لا" for no, anything else as it is.
QString KelYesNoText(const QString& value);
// A path (or any left-to-right name) as one left-to-right run inside
// right-to-left text, so its leading "/" stays at its start: the path between
// a left-to-right isolate and its closing mark.  Empty stays empty.
QString KelPathText(const QString& path);

class TKelSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TKelSetModel(TKelSet* dataset, QObject* parent = nullptr);

    TKelSet* dataset() const { return m_dataset; }

    // The columns shown, in order; with none, every field under its own name.
    void setColumns(const QList<TKelModelColumn>& columns);
    const QList<TKelModelColumn>& columns() const { return m_columns; }
    // A read-only model takes no typed value in any column: a list that is
    // only looked at.  Otherwise a column is editable unless it says not.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }
    // The dataset field a column shows; -1 when the dataset has no such field.
    int fieldOf(int column) const;
    // The column bound to a field (letter case ignored); -1 when none is.
    int columnOf(const QString& fieldName) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Keeps a view's current row and the dataset's cursor together.
    void followCursor(QItemSelectionModel* selection);

private:
    void mapColumns();

    QPointer<TKelSet> m_dataset;
    QList<TKelModelColumn> m_columns;
    std::vector<int> m_fields; // field of each shown column
    bool m_moving = false;
    bool m_readOnly = false;
};
