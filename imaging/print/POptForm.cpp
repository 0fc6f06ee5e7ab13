#include "imaging/print/POptForm.h"

#include "imaging/ImagingErrorU.h"
#include "imaging/print/PrintLayoutU.h"
#include "ui_POptForm.h"

#include <QLocale>

double ReadDecimalField(const QString& text)
{
    bool isNumber = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &isNumber);
    if (!isNumber)
        throw EImagingError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

TPrintOptionForm::TPrintOptionForm(QWidget* parent) : QDialog(parent), Controls(std::make_unique<Ui::TPrintOptionForm>())
{
    Controls->setupUi(this);
    Controls->WidthUpDown->SetAssociate(Controls->WidthFld);
    Controls->WidthUpDown->SetRange(1, 24);
    Controls->WidthUpDown->SetPosition(5);
    Controls->HeightUpDown->SetAssociate(Controls->HeightFld);
    Controls->HeightUpDown->SetRange(1, 24);
    Controls->HeightUpDown->SetPosition(3);
    for (QRadioButton* button : {Controls->FullPageRB, Controls->OriginalSizeRB, Controls->StetchToPageRB,
                                 Controls->SpecificWidthRB, Controls->SpecificHeightRB, Controls->SpecificWidthAndHeightRB})
        connect(button, &QRadioButton::clicked, this, &TPrintOptionForm::UpdateEnabling);
    UpdateEnabling();
}

TPrintOptionForm::~TPrintOptionForm() = default;

void TPrintOptionForm::UpdateEnabling()
{
    const bool width = Controls->SpecificWidthRB->isChecked() || Controls->SpecificWidthAndHeightRB->isChecked();
    const bool height = Controls->SpecificHeightRB->isChecked() || Controls->SpecificWidthAndHeightRB->isChecked();
    for (QWidget* control : {static_cast<QWidget*>(Controls->WidthFld), static_cast<QWidget*>(Controls->WidthLbl),
                             static_cast<QWidget*>(Controls->WidthUpDown)})
        control->setEnabled(width);
    for (QWidget* control : {static_cast<QWidget*>(Controls->HeightFld), static_cast<QWidget*>(Controls->HeightLbl),
                             static_cast<QWidget*>(Controls->HeightUpDown)})
        control->setEnabled(height);
}

int TPrintOptionForm::SizeMode() const
{
    const std::pair<QRadioButton*, int> order[] = {
        {Controls->FullPageRB, psmFullPage},
        {Controls->OriginalSizeRB, psmOriginalSize},
        {Controls->StetchToPageRB, psmStretchToPage},
        {Controls->SpecificWidthRB, psmSpecificWidth},
        {Controls->SpecificHeightRB, psmSpecificHeight},
        {Controls->SpecificWidthAndHeightRB, psmSpecificWidthAndHeight},
    };
    for (const auto& [button, mode] : order)
        if (button->isChecked())
            return mode;
    return psmFullPage;
}

double TPrintOptionForm::WidthInches() const
{
    return ReadDecimalField(Controls->WidthFld->text());
}

double TPrintOptionForm::HeightInches() const
{
    return ReadDecimalField(Controls->HeightFld->text());
}
