#pragma once
// A line edit bound to one field of a dataset: it shows the current row's
// value and writes what is typed into it (the dataset goes into edit state).
#include "core/KelSetU.h"

#include <QLineEdit>
#include <QPointer>

class TKelDBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TKelDBEdit(QWidget* parent = nullptr);

    void bind(TKelSet* dataset, const QString& field);
    const QString& fieldName() const { return m_field; }

private:
    void showValue();

    QPointer<TKelSet> m_dataset;
    QString m_field;
};
