#include "framework/mainform/VyPMstrU.h"

#include "core/KelSetModelU.h"
#include "framework/controls/KelStandardU.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

TVyPMstrF::TVyPMstrF(QWidget* parent) : TVyPmaster(parent)
{
    setObjectName(QStringLiteral("TVyPMstrF"));
    // The title strip holds the menu bar instead of a title; it grows when
    // the groups wrap to a second row.
    VyTitleImg->hide();
    VyTitleText->hide();
    VyFTitle->setMinimumHeight(31);
    VyFTitle->setMaximumHeight(QWIDGETSIZE_MAX);
    VyMenus = new TVyFlowBar(VyFTitle);
    VyMenus->setObjectName(QStringLiteral("VyMenus"));
    VyFTitle->layout()->setContentsMargins(4, 2, 4, 2);
    VyFTitle->layout()->addWidget(VyMenus);

    VymainPanel = new TVyPanel(this);
    VymainPanel->setObjectName(QStringLiteral("VymainPanel"));
    auto* panelLayout = new QVBoxLayout(VymainPanel);
    panelLayout->setContentsMargins(3, 3, 3, 0);
    panelLayout->setSpacing(0);
    m_pagesRow = new QHBoxLayout;
    m_pagesRow->setSpacing(3);
    VyMainPages = new TVyPages(VymainPanel);
    VyMainPages->setObjectName(QStringLiteral("VyMainPages"));
    stylePages();
    m_pagesRow->addWidget(VyMainPages, 1);
    panelLayout->addLayout(m_pagesRow, 1);

    VyAppStatusBar = new QStatusBar(VymainPanel);
    VyAppStatusBar->setObjectName(QStringLiteral("VyAppStatusBar"));
    VyAppStatusBar->setFixedHeight(19);
    VyAppStatusBar->setSizeGripEnabled(false);
    VyMessage = new QLabel(VyAppStatusBar);
    VyMessage->setObjectName(QStringLiteral("VyMessage"));
    VyTime = new QLabel(VyAppStatusBar);
    VyTime->setObjectName(QStringLiteral("VyTime"));
    VyTime->setFixedWidth(136);
    // The site's web address, when the installation names one.
    VyCompany = new QLabel(VyAppStatusBar);
    VyCompany->setObjectName(QStringLiteral("VyCompany"));
    VyCompany->setMinimumWidth(89);
    VyConnection = new QLabel(VyAppStatusBar);
    VyConnection->setObjectName(QStringLiteral("VyConnection"));
    // Right to left: the message takes the reading start, time and company
    // sit at the far (left) end.
    VyAppStatusBar->addWidget(VyMessage, 1);
    VyAppStatusBar->addPermanentWidget(VyConnection);
    VyAppStatusBar->addPermanentWidget(VyTime);
    VyAppStatusBar->addPermanentWidget(VyCompany);
    panelLayout->addWidget(VyAppStatusBar);
    Body()->addWidget(VymainPanel, 1);
}

QString TVyPMstrF::ConnectionText(const QString& user, const QString& database)
{
    return QStringLiteral("المستخدم: %1   قاعدة البيانات: %2").arg(user, KelPathText(database));
}

void TVyPMstrF::DockRight(QWidget* side)
{
    side->setFixedWidth(220);
    // In a right-to-left row the first item sits at the right edge.
    m_pagesRow->insertWidget(0, side);
}

void TVyPMstrF::stylePages()
{
    // Flat grey-blue tabs, an orange bar under the current one, its caption bold.
    VyMainPages->setStyleSheet(QStringLiteral(
        "QTabBar::tab { background: #919B9C; color: white; padding: 4px 12px; margin-left: 1px; }"
        "QTabBar::tab:hover { background: #A9B2B3; }"
        "QTabBar::tab:selected { background: palette(window); color: palette(window-text); font-weight: bold;"
        " border-bottom: 3px solid #F09B14; }"));
    VyMainPages->tabBar()->setAttribute(Qt::WA_Hover);
    // The tab list: every open tab, the current one ticked.
    auto* list = new QToolButton(VyMainPages);
    list->setObjectName(QStringLiteral("VyTabList"));
    list->setArrowType(Qt::DownArrow);
    list->setAutoRaise(true);
    list->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(list);
    list->setMenu(menu);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        for (int tab = 0; tab < VyMainPages->count(); ++tab) {
            QAction* item = menu->addAction(VyMainPages->tabText(tab));
            item->setCheckable(true);
            item->setChecked(tab == VyMainPages->currentIndex());
            connect(item, &QAction::triggered, VyMainPages, [this, tab] { VyMainPages->setCurrentIndex(tab); });
        }
    });
    VyMainPages->setCornerWidget(list, Qt::TopLeftCorner);
}
