#pragma once
// The master-detail list screen: the master dataset in the upper grid, the
// detail dataset in the lower grid under its own title and tool bar.
// Derived screens give both queries, the columns, the title, and how the
// detail follows the master's current row.
#include "framework/screens/VyPMainU.h"

class QLabel;
class TDoxDBGrid;
class TKelSet;
class TKelSplitter;

class TVyPG2F : public TVyPmain {
    Q_OBJECT
public:
    explicit TVyPG2F(QWidget* parent = nullptr);

    TVyPanel* VyPnlHead = nullptr;
    TDoxDBGrid* VyGrid1 = nullptr;
    TKelSplitter* KelSplitter1 = nullptr;
    TVyPanel* VyBodyPnl = nullptr;
    TVyPanel* VyTitle2 = nullptr;
    QLabel* VyTitle2Text = nullptr;
    QLabel* Image1 = nullptr;
    TDoxDBGrid* VyGrid2 = nullptr;
    TKelSet* VyQ2 = nullptr;
    TKelActionList* VyRActions2 = nullptr;

    void InitScreen() override;
    // The detail follows the master's current row: reopened with `param` :=
    // the master's `field`, and titled `title` followed by that value.
    void FollowMaster(const QString& param, const QString& field, const QString& title);
};
