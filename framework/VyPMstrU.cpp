/*
 * Lays out the main frame's fixed parts in the constructor. At the top is a title panel in the
 * palette's highlight colour holding the menu flow bar. Below it a panel holds the page tabs,
 * which take all spare height, and under them a status bar with a message pane and two fixed-width
 * panes. The widgets are kept in public members so the application can reach the pages, menus and
 * panes.
 */
#include "framework/VyPMstrU.h"

#include "framework/KelStandardU.h"

#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

TVyPMstrF::TVyPMstrF(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TVyPMstrF"));
    setLayoutDirection(Qt::RightToLeft);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    VyFTitle = new TVyPanel(this);
    VyFTitle->setObjectName(QStringLiteral("VyFTitle"));
    VyFTitle->setMinimumHeight(31);
    VyFTitle->setAutoFillBackground(true);
    // Only the title panel's copy of the palette changes, so the rest of the frame keeps its own
    // window colour; autoFillBackground makes the panel paint it.
    QPalette titlePalette = VyFTitle->palette();
    titlePalette.setColor(QPalette::Window, palette().color(QPalette::Highlight));
    VyFTitle->setPalette(titlePalette);
    auto* titleLayout = new QVBoxLayout(VyFTitle);
    titleLayout->setContentsMargins(4, 2, 4, 2);
    VyMenus = new TVyFlowBar(VyFTitle);
    VyMenus->setObjectName(QStringLiteral("VyMenus"));
    titleLayout->addWidget(VyMenus);
    layout->addWidget(VyFTitle);

    VymainPanel = new TVyPanel(this);
    VymainPanel->setObjectName(QStringLiteral("VymainPanel"));
    auto* panelLayout = new QVBoxLayout(VymainPanel);
    panelLayout->setContentsMargins(3, 3, 3, 0);
    panelLayout->setSpacing(0);
    VyMainPages = new TVyPages(VymainPanel);
    VyMainPages->setObjectName(QStringLiteral("VyMainPages"));
    // Stretch 1 gives the pages all the height that the status bar leaves.
    panelLayout->addWidget(VyMainPages, 1);

    VyAppStatusBar = new QStatusBar(VymainPanel);
    VyAppStatusBar->setObjectName(QStringLiteral("VyAppStatusBar"));
    VyAppStatusBar->setFixedHeight(19);
    // No size grip, since the bar sits inside a panel.
    VyAppStatusBar->setSizeGripEnabled(false);
    VyMessage = new QLabel(VyAppStatusBar);
    VyMessage->setObjectName(QStringLiteral("VyMessage"));
    VyTime = new QLabel(VyAppStatusBar);
    VyTime->setObjectName(QStringLiteral("VyTime"));
    VyTime->setFixedWidth(136);
    VyCompany = new QLabel(QStringLiteral("kelsoft.example"), VyAppStatusBar);
    VyCompany->setObjectName(QStringLiteral("VyCompany"));
    VyCompany->setFixedWidth(89);
    // Right to left: the message takes the reading start, time and company
    // sit at the far (left) end.
    VyAppStatusBar->addWidget(VyMessage, 1);
    // Permanent widgets stay at the bar's far end and are not covered by temporary status
    // messages.
    VyAppStatusBar->addPermanentWidget(VyTime);
    VyAppStatusBar->addPermanentWidget(VyCompany);
    panelLayout->addWidget(VyAppStatusBar);
    layout->addWidget(VymainPanel, 1);
}
