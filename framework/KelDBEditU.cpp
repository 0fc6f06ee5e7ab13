/*
 * Keeps a line edit and one dataset field in step: the constructor's textEdited handler writes
 * typed text into the field, and bind hooks the dataset's reset, state, current-row and row
 * signals to showValue, which copies the field back into the edit.
 */
#include "framework/KelDBEditU.h"

TKelDBEdit::TKelDBEdit(QWidget* parent) : QLineEdit(parent)
{
    // textEdited fires only for the user's typing, not for setText, so showValue writing the text
    // back never loops into the dataset.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_dataset && m_dataset->Active() && m_dataset->HasField(m_field))
            m_dataset->SetAsString(m_field, text);
    });
}

void TKelDBEdit::bind(TKelSet* dataset, const QString& field)
{
    // Rebinding drops every connection from the old dataset to this edit, so that dataset's
    // signals stop refreshing it.
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    m_field = field;
    for (auto signal : {&TKelSet::dataReset, &TKelSet::stateChanged})
        connect(dataset, signal, this, &TKelDBEdit::showValue);
    connect(dataset, &TKelSet::currentChanged, this, &TKelDBEdit::showValue);
    connect(dataset, &TKelSet::rowChanged, this, &TKelDBEdit::showValue);
    showValue();
}

void TKelDBEdit::showValue()
{
    const bool bound = m_dataset && m_dataset->Active() && m_dataset->HasField(m_field);
    const QString text = bound ? m_dataset->AsString(m_field) : QString();
    if (text != this->text()) // keeps the cursor where the person is typing
        setText(text);
}
