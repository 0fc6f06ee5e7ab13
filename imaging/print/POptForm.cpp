/*
 * A dialog for choosing how a printed image is sized. Six radio buttons pick a size mode, and two
 * numeric fields with up-down controls give the width and height in inches. Every click on a size
 * button re-runs UpdateEnabling, so only the fields the chosen mode uses are enabled. Callers read
 * the choice through SizeMode, WidthInches and HeightInches; the last two parse the field text
 * with ReadDecimalField and can raise.
 */
#include "imaging/print/POptForm.h"

#include "imaging/ImagingErrorU.h"
#include "imaging/print/PrintLayoutU.h"
#include "ui_POptForm.h"

#include <QLocale>

double ReadDecimalField(const QString& text)
{
    bool isNumber = false;
    // The C locale always makes '.' the decimal point, whatever the user's locale: " 2.5 " reads
    // as 2.5 after trimming, while "2,5" or an empty field raises.
    const double value = QLocale::c().toDouble(text.trimmed(), &isNumber);
    if (!isNumber)
        throw EImagingError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

TPrintOptionForm::TPrintOptionForm(QWidget* parent) : QDialog(parent), m_controls(std::make_unique<Ui::TPrintOptionForm>())
{
    m_controls->setupUi(this);
    m_controls->WidthUpDown->SetAssociate(m_controls->WidthFld);
    m_controls->WidthUpDown->SetRange(1, 24);
    m_controls->WidthUpDown->SetPosition(5);
    m_controls->HeightUpDown->SetAssociate(m_controls->HeightFld);
    m_controls->HeightUpDown->SetRange(1, 24);
    m_controls->HeightUpDown->SetPosition(3);
    for (QRadioButton* button : {m_controls->FullPageRB, m_controls->OriginalSizeRB, m_controls->StetchToPageRB,
                                 m_controls->SpecificWidthRB, m_controls->SpecificHeightRB, m_controls->SpecificWidthAndHeightRB})
        connect(button, &QRadioButton::clicked, this, &TPrintOptionForm::UpdateEnabling);
    // Run once here, so the starting enabled states match whichever button setupUi left checked.
    UpdateEnabling();
}

TPrintOptionForm::~TPrintOptionForm() = default;

void TPrintOptionForm::UpdateEnabling()
{
    const bool width = m_controls->SpecificWidthRB->isChecked() || m_controls->SpecificWidthAndHeightRB->isChecked();
    const bool height = m_controls->SpecificHeightRB->isChecked() || m_controls->SpecificWidthAndHeightRB->isChecked();
    // With SpecificWidthAndHeightRB checked both groups are enabled; with SpecificHeightRB only
    // the height group is.
    for (QWidget* control : {static_cast<QWidget*>(m_controls->WidthFld), static_cast<QWidget*>(m_controls->WidthLbl),
                             static_cast<QWidget*>(m_controls->WidthUpDown)})
        control->setEnabled(width);
    for (QWidget* control : {static_cast<QWidget*>(m_controls->HeightFld), static_cast<QWidget*>(m_controls->HeightLbl),
                             static_cast<QWidget*>(m_controls->HeightUpDown)})
        control->setEnabled(height);
}

int TPrintOptionForm::SizeMode() const
{
    // The buttons are listed in dialog order, not code order: stretch is third here but maps to
    // code 5.
    const std::pair<QRadioButton*, int> order[] = {
        {m_controls->FullPageRB, psmFullPage},
        {m_controls->OriginalSizeRB, psmOriginalSize},
        {m_controls->StetchToPageRB, psmStretchToPage},
        {m_controls->SpecificWidthRB, psmSpecificWidth},
        {m_controls->SpecificHeightRB, psmSpecificHeight},
        {m_controls->SpecificWidthAndHeightRB, psmSpecificWidthAndHeight},
    };
    for (const auto& [button, mode] : order)
        if (button->isChecked())
            return mode;
    return psmFullPage;
}

double TPrintOptionForm::WidthInches() const
{
    // The field is parsed as it stands, so text the user typed that is not a number raises
    // EImagingError here.
    return ReadDecimalField(m_controls->WidthFld->text());
}

double TPrintOptionForm::HeightInches() const
{
    return ReadDecimalField(m_controls->HeightFld->text());
}
