#include "imaging/view/UpDownU.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

TUpDown::TUpDown(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const auto& [arrow, step] : {std::pair{Qt::UpArrow, 1}, std::pair{Qt::DownArrow, -1}}) {
        auto* button = new QToolButton(this);
        button->setArrowType(arrow);
        button->setAutoRepeat(true);
        button->setFixedSize(16, 11);
        connect(button, &QToolButton::clicked, this, [this, step = step] { StepBy(step); });
        layout->addWidget(button);
    }
}

void TUpDown::SetAssociate(QLineEdit* edit)
{
    m_associate = edit;
}

void TUpDown::SetRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = std::max(minimum, maximum);
    SetPosition(m_currentPosition);
}

void TUpDown::SetPosition(int position)
{
    m_currentPosition = std::clamp(position, m_minimum, m_maximum);
    if (m_associate)
        m_associate->setText(QString::number(m_currentPosition));
}

void TUpDown::StepBy(int steps)
{
    // Like a buddy control, start from what the field shows when it holds a whole number.
    bool isNumber = false;
    const int shown = m_associate ? m_associate->text().toInt(&isNumber) : 0;
    int next = (isNumber ? shown : m_currentPosition) + steps;
    if (Wrap && next > m_maximum)
        next = m_minimum;
    else if (Wrap && next < m_minimum)
        next = m_maximum;
    SetPosition(next);
}
