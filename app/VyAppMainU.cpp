#include "app/VyAppMainU.h"

#include <QSettings>

TVyMyApp::TVyMyApp(QObject* owner) : TKelApp(owner)
{
    // The connection account comes from the installation's settings: the
    // program carries no database password of its own (PostgreSQL may also
    // take it from the user's .pgpass or the service file).
    const QSettings settings(QStringLiteral("KelSoft"), QStringLiteral("vydms"));
    AppData.setDbUserName(settings.value(QStringLiteral("DbUserName"), QStringLiteral("vydms")).toString());
    AppData.setDBPasswd(settings.value(QStringLiteral("DBPasswd")).toString());
    AppData.setProgID(QStringLiteral("vydms"));
    AppData.setDbmgruser(QStringLiteral("vymanager_21"));
    AppData.setVersionMajor(1);
    AppData.setVersionMinor(1);
    AppData.setVersionBuild(1);
    AppData.setStartYY(QStringLiteral("2016"));
    AppData.setDatYY(QStringLiteral("2016/11/1"));
    AppData.setProgName(QStringLiteral("برنامج الأرشفة"));
}

void TVyMyApp::ConfigureSite()
{
    AppData.setExpOpts(QStringLiteral(" owner=VYACC "));
    AppData.setExpPrefix(QStringLiteral("VyAcc_"));
}
