#include "core/KelAppU.h"

#include "core/kelDbU.h"

namespace {
TKelApp* g_app = nullptr;
}

TKelApp::TKelApp(QObject* owner) : QObject(owner)
{
    g_app = this;
    DB = std::make_unique<TKelDB>(AppData, User);
}

TKelApp::~TKelApp()
{
    DB.reset();
    if (g_app == this)
        g_app = nullptr;
}

QString TKelApp::VersionText() const
{
    return QStringLiteral("%1.%2.%3").arg(AppData.VersionMajor()).arg(AppData.VersionMinor()).arg(AppData.VersionBuild());
}

void TKelApp::Init()
{
    ConfigureSite();
    if (AppData.RegRoot().isEmpty())
        AppData.setRegRoot(QStringLiteral("\\KelSoft\\") + AppData.ProgID() + QStringLiteral("\\"));
}

TKelApp* KelApp()
{
    return g_app;
}

TKelUser* KelCurrentUser()
{
    return g_app ? &g_app->User : nullptr;
}
