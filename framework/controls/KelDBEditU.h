#pragma once
// A line edit bound to one field of a dataset: it shows the current row's
// value and writes what is typed into it (the dataset goes into edit state).
// Text the field cannot hold (a date that does not exist, a number that is
// not one) is kept on screen and marked with the reason, and the field keeps
// its earlier value, so a window can refuse to save what it does not show.
#include "core/KelSetU.h"

#include <QLineEdit>
#include <QPointer>

class TKelDBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TKelDBEdit(QWidget* parent = nullptr);

    void bind(TKelSet* dataset, const QString& field);
    const QString& fieldName() const { return m_field; }
    // Why the text shown is not the field's value; empty when it is.
    const QString& InvalidReason() const { return m_invalidReason; }

private:
    void store(const QString& text);
    void showValue();
    // The row shown changed: whatever was typed for the earlier one is gone.
    void showNewRow();
    void markInvalid(const QString& reason);

    QPointer<TKelSet> m_dataset;
    QString m_field;
    QString m_invalidReason;
};
