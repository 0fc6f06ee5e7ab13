/*
 * A line edit tied to one field of a dataset. Each edit the person types is written through
 * `SetAsString`. A rejected value turns the box red with the reason as its tooltip and keeps the
 * typed text. Dataset signals redraw the value, and moving to another row clears the invalid mark.
 */
#include "framework/controls/KelDBEditU.h"

#include "db/KelErrorsU.h"

TKelDBEdit::TKelDBEdit(QWidget* parent) : QLineEdit(parent)
{
    // `textEdited` fires only for typing, not for `setText`, so showing a value never writes it
    // back.
    connect(this, &QLineEdit::textEdited, this, &TKelDBEdit::store);
}

void TKelDBEdit::bind(TKelSet* dataset, const QString& field)
{
    // Drops the previous dataset's connections so it no longer repaints this box.
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    m_field = field;
    connect(dataset, &TKelSet::stateChanged, this, &TKelDBEdit::showValue);
    connect(dataset, &TKelSet::rowChanged, this, &TKelDBEdit::showValue);
    connect(dataset, &TKelSet::currentChanged, this, &TKelDBEdit::showNewRow);
    connect(dataset, &TKelSet::dataReset, this, &TKelDBEdit::showNewRow);
    showNewRow();
}

void TKelDBEdit::store(const QString& text)
{
    if (!m_dataset || !m_dataset->Active() || !m_dataset->HasField(m_field))
        return;
    try {
        m_dataset->SetAsString(m_field, text);
        // A successful write clears any earlier invalid mark.
        markInvalid(QString());
    } catch (const EKelError& error) {
        markInvalid(error.message());
    }
}

void TKelDBEdit::showValue()
{
    if (!m_invalidReason.isEmpty()) // the typed text stays until it is mended
        return;
    const bool bound = m_dataset && m_dataset->Active() && m_dataset->HasField(m_field);
    const QString text = bound ? m_dataset->AsString(m_field) : QString();
    if (text != this->text()) // keeps the cursor where the person is typing
        setText(text);
}

void TKelDBEdit::showNewRow()
{
    // A new row discards the invalid mark; otherwise `showValue` would keep the old row's rejected
    // text.
    markInvalid(QString());
    showValue();
}

void TKelDBEdit::markInvalid(const QString& reason)
{
    // An unchanged reason skips the tooltip and stylesheet reset.
    if (reason == m_invalidReason)
        return;
    m_invalidReason = reason;
    setToolTip(reason);
    setStyleSheet(reason.isEmpty() ? QString() : QStringLiteral("QLineEdit { background: #ffd6d6; border: 1px solid #c00000; }"));
}
