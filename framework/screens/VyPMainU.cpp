/*
 * Creates VyQ and gives it to the action list. InitScreen attaches VyQ to the session connection
 * and records its command text, and only after that do OpenData and OpenDataWith act.
 */
#include "framework/screens/VyPMainU.h"

#include "core/KelAppU.h"
#include "core/KelSetU.h"
#include "core/kelDbU.h"
#include "framework/actions/KelactionsU.h"

TVyPmain::TVyPmain(QWidget* parent) : TVyPmaster(parent)
{
    VyQ = new TKelSet(this);
    VyQ->setObjectName(QStringLiteral("VyQ"));
    VyQ->setKelCachedUpdates(false);
    VyRActions->setDataSource(VyQ);
    VyRActions->KelActionBar.Enabled = true;
}

void TVyPmain::InitScreen()
{
    Initialized = true;
    if (TKelApp* app = KelApp(); app && app->DB)
        VyQ->setKelServerDB(&app->DB->Connection);
    VyRActions->sqlstr = VyQ->CommandText();
}

void TVyPmain::OpenData()
{
    // Before InitScreen, opening does nothing. OpenDataWith still keeps its parameter in
    // ScreenParam.
    if (Initialized)
        VyRActions->RefreshData();
}

void TVyPmain::OpenDataWith(const QString& param)
{
    ScreenParam = param;
    if (!Initialized)
        return;
    VyQ->Close();
    VyQ->Open();
}
