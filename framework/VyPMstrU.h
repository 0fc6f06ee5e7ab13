#pragma once
// The main frame that fills the main form: the menu bar across the top, the
// page control with one tab per open screen, and the status bar whose panes
// show the last message and the elapsed time of the last command.
#include <QWidget>

class QLabel;
class QStatusBar;
class QTabWidget;
class TVyFlowBar;
class TVyPanel;

class TVyPMstrF : public QWidget {
    Q_OBJECT
public:
    explicit TVyPMstrF(QWidget* parent = nullptr);

    TVyPanel* VyFTitle = nullptr;
    TVyFlowBar* VyMenus = nullptr;
    TVyPanel* VymainPanel = nullptr;
    QTabWidget* VyMainPages = nullptr;
    QStatusBar* VyAppStatusBar = nullptr;
    QLabel* VyCompany = nullptr;
    QLabel* VyTime = nullptr;
    QLabel* VyMessage = nullptr;
};
