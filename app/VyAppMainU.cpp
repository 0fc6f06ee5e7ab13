#include "app/VyAppMainU.h"

#include "admin/KelAdminU.h"
#include "app/VyMenusU.h"
#include "archive/FileExtractU.h"
#include "archive/GeneralTemplateU.h"
#include "archive/ocr/OcrStatusPaneU.h"
#include "archive/ocr/OcrWorkerPoolU.h"
#include "archive/sample/SampleArchiveU.h"
#include "core/kelDbU.h"
#include "framework/mainform/VyPMstrU.h"
#include "imaging/decoder/DecoderSettingsU.h"
#include "imaging/decoder/ImageDecoderU.h"
#include "imaging/formats/GraphicFormatsU.h"

#include <QSettings>
#include <QStatusBar>

TVyMyApp::TVyMyApp(QObject* owner) : TKelFormApp(owner)
{
    // The connection account comes from the installation's settings: the
    // program carries no database password of its own (PostgreSQL may also
    // take it from the user's .pgpass or the service file).  So do the
    // limits of the image decoder.
    const QSettings settings(QStringLiteral("KelSoft"), QStringLiteral("vydms"));
    AppData.setDbUserName(settings.value(QStringLiteral("DbUserName"), QStringLiteral("vydms")).toString());
    AppData.setDBPasswd(settings.value(QStringLiteral("DBPasswd")).toString());
    KelReadImagingSettings(settings, TGraphicFormats::Instance(), TImageDecoder::Instance());
    KelRemoveOldExtracts(); // opened files are copies the program made; a week is long enough to look at them
    AppData.setProgID(QStringLiteral("vydms"));
    AppData.setDbmgruser(QStringLiteral("vymanager_21"));
    AppData.setVersionMajor(1);
    AppData.setVersionMinor(1);
    AppData.setVersionBuild(1);
    AppData.setStartYY(QStringLiteral("2016"));
    AppData.setDatYY(QStringLiteral("2016/11/1"));
    AppData.setProgName(QStringLiteral("برنامج الأرشفة"));
    AdminScreens = KelAdminScreens();
}

void TVyMyApp::ConfigureSite()
{
    // An organisation brands its installation in the settings file (group
    // "Site": Name, Title1, Title2, Title3, Address); otherwise the build's
    // own site.
    QSettings settings(QStringLiteral("KelSoft"), QStringLiteral("vydms"));
    settings.beginGroup(QStringLiteral("Site"));
    Dest.OwnName = settings.value(QStringLiteral("Name")).toString();
    for (const char* key : {"Title1", "Title2", "Title3"})
        Dest.OwnTitles << settings.value(QLatin1String(key)).toString();
    Dest.setDestId(Dest.OwnName.isEmpty() ? TKelSite::NationalArchive : TKelSite::OwnSite);
    Dest.DestAdress = settings.value(QStringLiteral("Address")).toString(); // the site's web address
    AppData.setExpOpts(QStringLiteral(" owner=VYACC "));
    AppData.setExpPrefix(QStringLiteral("VyAcc_"));
}

void TVyMyApp::PrepareNewArchive()
{
    KelInstallGeneralTemplate(DB->Connection);
}

void TVyMyApp::FillSampleData()
{
    KelFillSampleArchive(DB->Connection);
}

void TVyMyApp::RegisterMenus()
{
    if (MainFrame)
        VyRegisterArchiveMenus(*Pages);
}

void TVyMyApp::AfterMenus()
{
    if (!MainFrame)
        return;
    // Owned by the main frame with its pane, so both go together; each worker connects by itself.
    auto* pool = new TOcrWorkerPool([this](TKelConnection& worker) { DB->OpenAlike(worker); },
                                    TOcrWorkerPool::DefaultWorkerCount(), MainFrame);
    pool->Start(TOcrWorkerPool::TMode::Background);
    MainFrame->VyAppStatusBar->addPermanentWidget(new TOcrStatusPane(*pool, MainFrame->VyAppStatusBar));
}
