#pragma once
// A Qt item model over a dataset: views show and edit its rows, and a view's
// current row and the dataset's cursor follow each other both ways.
#include "core/KelSetU.h"

#include <QAbstractTableModel>
#include <QPointer>

class QItemSelectionModel;

class TKelSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TKelSetModel(TKelSet* dataset, QObject* parent = nullptr);

    TKelSet* dataset() const { return m_dataset; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Keeps a view's current row and the dataset's cursor together.
    void followCursor(QItemSelectionModel* selection);

private:
    QPointer<TKelSet> m_dataset;
    bool m_moving = false;
};
