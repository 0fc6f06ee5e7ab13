/*
 * Builds a right-to-left form of labels in the constructor and fills them in SetUp from the
 * application. Each label has a caption except the program name and the rights notice, which span
 * whole rows.
 */
#include "framework/VyAboutU.h"

#include "core/KelAppU.h"
#include "core/KelFontsU.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>

TVyAbout::TVyAbout(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TVyAbout"));
    setLayoutDirection(Qt::RightToLeft);
    auto* form = new QFormLayout(this);
    form->setLabelAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    // Each captioned row gets a label whose text the mouse can select.
    auto row = [&](const QString& caption) {
        auto* label = new QLabel(this);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(caption, label);
        return label;
    };
    ProgName = new QLabel(this);
    // The program name sits alone on the first row in a large bold font.
    ProgName->setFont(KelFont(QStringLiteral("Simplified Arabic"), 19, true));
    form->addRow(ProgName);
    Site = row(QStringLiteral("الجهة:"));
    Version = row(QStringLiteral("الإصدار:"));
    ProgramPath = row(QStringLiteral("مسار البرنامج:"));
    User = row(QStringLiteral("المستخدم:"));
    StartYear = row(QStringLiteral("سنة البدء:"));
    Rights = new QLabel(this);
    // Wrapping lets a long rights notice grow the row's height instead of widening the screen.
    Rights->setWordWrap(true);
    form->addRow(Rights);
}

void TVyAbout::SetUp(const TKelApp& app)
{
    ProgName->setText(app.AppData.ProgName());
    Site->setText(app.Dest.Dest);
    Version->setText(app.VersionText());
    ProgramPath->setText(QCoreApplication::applicationFilePath());
    Rights->setText(app.AppData.KrRights());
    User->setText(app.UserName);
    StartYear->setText(app.AppData.StartYY());
}
