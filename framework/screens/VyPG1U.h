#pragma once
// The list screen: one dataset in one grid under its tool bar (navigation,
// refresh, filter, print options).  Derived screens give the query, the
// columns and the title.
#include "framework/screens/VyPMainU.h"

class TDoxDBGrid;
class TKelActionList;

// The captions and refresh key of a list screen's standard bar: navigation,
// separator, refresh, filter and print options.
struct TKelListBar {
    QString NameSuffix; // after each action's name ("KelActionRefresh" + suffix)
    QString RefreshCaption;
    QString FilterCaption;
    QString PrintCaption;
    Qt::Key RefreshKey;
};

// Adds the standard actions: no confirmation, no caption on the buttons.
void KelAddListActions(TKelActionList& list, const TKelListBar& bar);

class TVyPG1F : public TVyPmain {
    Q_OBJECT
public:
    explicit TVyPG1F(QWidget* parent = nullptr);

    TDoxDBGrid* VyDBGrid1 = nullptr;
};
