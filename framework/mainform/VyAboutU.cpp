/*
 * Builds the about screen as a form of mouse-selectable labels under a large program-name line,
 * then fills them from the application object. The constructor only creates empty labels.
 * PrepareScreen sets the title and calls SetUp when KelApp() returns an application. SetUp copies
 * the name, site, version, rights, user and start year into the labels, and takes the running
 * executable's path from Qt.
 */
#include "framework/mainform/VyAboutU.h"

#include "core/KelAppU.h"
#include "core/KelFontsU.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>

TVyAbout::TVyAbout(QWidget* parent) : TVyPmaster(parent)
{
    setObjectName(QStringLiteral("TVyAbout"));
    auto* content = new QWidget(this);
    Body()->addWidget(content, 1);
    auto* form = new QFormLayout(content);
    form->setLabelAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    // Values stand right beside their captions, not across the screen.
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->setFormAlignment(Qt::AlignLeading | Qt::AlignTop);
    // Adds a captioned row whose value label can be selected with the mouse, and returns it so the
    // constructor can keep it in a member.
    auto row = [&](const QString& caption) {
        auto* label = new QLabel(content);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(caption, label);
        return label;
    };
    ProgName = new QLabel(content);
    ProgName->setFont(KelFont(QStringLiteral("Simplified Arabic"), 19, true));
    form->addRow(ProgName);
    Site = row(QStringLiteral("الجهة:"));
    Version = row(QStringLiteral("الإصدار:"));
    ProgramPath = row(QStringLiteral("مسار البرنامج:"));
    User = row(QStringLiteral("المستخدم:"));
    StartYear = row(QStringLiteral("سنة البدء:"));
    Rights = new QLabel(content);
    Rights->setWordWrap(true);
    form->addRow(Rights);
}

void TVyAbout::PrepareScreen()
{
    Title = QStringLiteral("حول البرنامج");
    // With no application object the labels stay empty.
    if (const TKelApp* app = KelApp())
        SetUp(*app);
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
