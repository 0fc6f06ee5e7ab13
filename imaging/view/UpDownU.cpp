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
    Associate = edit;
}

void TUpDown::SetRange(int minimum, int maximum)
{
    Minimum = minimum;
    Maximum = std::max(minimum, maximum);
    SetPosition(CurrentPosition);
}

void TUpDown::SetPosition(int position)
{
    CurrentPosition = std::clamp(position, Minimum, Maximum);
    if (Associate)
        Associate->setText(QString::number(CurrentPosition));
}

void TUpDown::StepBy(int steps)
{
    // Like a buddy control, start from what the field shows when it holds a whole number.
    bool isNumber = false;
    const int shown = Associate ? Associate->text().toInt(&isNumber) : 0;
    int next = (isNumber ? shown : CurrentPosition) + steps;
    if (Wrap && next > Maximum)
        next = Minimum;
    else if (Wrap && next < Minimum)
        next = Maximum;
    SetPosition(next);
}
