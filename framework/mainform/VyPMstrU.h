#pragma once
// The main frame that fills the main form: the menu bar in the title strip,
// the page control with one tab per open screen, the side tree of commands
// when shown, and the status bar whose panes show the last message and the
// elapsed time of the last command.
#include "framework/screens/VyPmasterU.h"

class QHBoxLayout;
class QLabel;
class QStatusBar;
class TVyFlowBar;
class TVyPages;

class TVyPMstrF : public TVyPmaster {
    Q_OBJECT
public:
    explicit TVyPMstrF(QWidget* parent = nullptr);

    TVyFlowBar* VyMenus = nullptr;
    TVyPanel* VymainPanel = nullptr;
    TVyPages* VyMainPages = nullptr;
    QStatusBar* VyAppStatusBar = nullptr;
    QLabel* VyCompany = nullptr;
    QLabel* VyTime = nullptr;
    QLabel* VyMessage = nullptr;
    QLabel* VyConnection = nullptr; // who is logged in, to which database

    // The connection pane's text: the user and the database in words (the
    // database as a left-to-right run: it is often a file's path).
    static QString ConnectionText(const QString& user, const QString& database);

    // Puts `side` beside the pages at the reading start (the right edge).
    void DockRight(QWidget* side);

private:
    void stylePages();

    QHBoxLayout* m_pagesRow = nullptr;
};
