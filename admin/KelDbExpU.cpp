/*
 * Builds the backup page and hands the work to TKelBackupRun. The toolbar action and the visible
 * button both go through the action set, whose handler starts the export. While the page is open,
 * the log mirrors into MemoLines, and each line from the run enters the log stamped with the
 * server's date. Closing is refused while a run is going, so its log row gets completed; the
 * mirror is detached when the page closes or is destroyed.
 */
#include "admin/KelDbExpU.h"

#include "core/KelAppU.h"
#include "core/KelDialogsU.h"
#include "core/VyLogU.h"
#include "core/kelDbU.h"
#include "framework/actions/KelactionsU.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStandardPaths>
#include <QStringListModel>
#include <QVBoxLayout>

TKelDbExpF::TKelDbExpF(QWidget* parent) : TVyPmaster(parent)
{
    ExportAction = VyRActions->AddAction(TKelActionType::act_Custom, QStringLiteral("تنفيذ التصدير"));
    ExportAction->setObjectName(QStringLiteral("KelActionExport"));
    ExportAction->setToolTip(QStringLiteral("تنفيذ التصدير"));
    ExportAction->Imageid = TKelActionImage::act_run;
    ExportAction->BtnShowCaption = true;
    ExportAction->OnHandle = [this](QObject*, bool&, QString&) {
        StartExport();
    };

    auto* content = new QWidget(this);
    auto* layout = new QHBoxLayout(content);
    auto* button = new QPushButton(ExportAction->text(), content);
    button->setObjectName(QStringLiteral("ExportButton"));
    // The click goes through RunAction rather than calling StartExport directly, so it takes the
    // same path as the toolbar action.
    connect(button, &QPushButton::clicked, this, [this] { VyRActions->RunAction(ExportAction); });
    layout->addWidget(button, 0, Qt::AlignTop);
    auto* memoPart = new QVBoxLayout;
    memoPart->addWidget(new QLabel(QStringLiteral("نتيجة التصدير:"), content));
    MemoLines = new QStringListModel(this);
    Memo = new QListView(content);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setModel(MemoLines);
    Memo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The tool's closing lines (the run's end and the dump's size) stay in sight however long its output.
    connect(MemoLines, &QAbstractItemModel::rowsInserted, Memo, &QListView::scrollToBottom);
    memoPart->addWidget(Memo, 1);
    layout->addLayout(memoPart, 1);
    Body()->addWidget(content, 1);
}

TKelDbExpF::~TKelDbExpF()
{
    // Guards against the application or its log already being gone when the page is destroyed
    // during shutdown.
    if (TKelApp* app = KelApp(); app && app->Log)
        app->Log->DetachMirror();
}

void TKelDbExpF::PrepareScreen()
{
    Title = QStringLiteral("تصدير نسخة احتياطية");
    KelApp()->Log->AttachMirror(MemoLines);
}

const QString TKelDbExpF::StillRunning = QStringLiteral("النسخ الاحتياطي جارٍ: تغلق الصفحة بعد انتهائه");

void TKelDbExpF::CanClosePage(QObject* sender, bool& allowClose)
{
    // The run's log row is completed when the tool ends: the page waits for it.
    if (Run && Run->Running()) {
        KelApp()->Log->ShowInfo(StillRunning, TKelLog::TypeCaption(2));
        allowClose = false;
        return;
    }
    // The base class has the final say; the mirror is released only when the page really closes.
    TVyPmaster::CanClosePage(sender, allowClose);
    if (allowClose)
        KelApp()->Log->DetachMirror();
}

void TKelDbExpF::StartExport()
{
    // A second click during a run is ignored. Replacing Run below is therefore reached only once
    // the previous run has finished.
    if (Run && Run->Running())
        return;
    TKelApp& app = *KelApp();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString proposed = KelBackupFileName(app.AppData.ExpPrefix(), QDateTime::currentDateTime());
    const QString chosen =
        KelDialogs().saveFileName(this, Title, folder + QLatin1Char('/') + proposed, QStringLiteral("*.Dmp"));
    if (chosen.isEmpty())
        return;
    app.Log->ClearMirror();
    TKelDB& db = *app.DB;
    TKelBackupSource source {TKelServiceAddress::parse(db.ConnService), db.Connection.names(), db.ConnUser,
                             db.ConnPassword};
    // On SQLite, the file to copy is the one the open connection actually uses.
    if (source.Address.backend == TKelBackend::SQLite)
        source.Address.sqliteFile = db.Connection.database().databaseName();
    // The run shares the application's connection; the log row and the row counts go through it.
    Run = std::make_unique<TKelBackupRun>(db.Connection, source, app.VersionText());
    connect(Run.get(), &TKelBackupRun::Line, this, &TKelDbExpF::mirror);
    connect(Run.get(), &TKelBackupRun::Done, this, &TKelDbExpF::ExportEnded);
    Run->Start(KelDumpFileOf(chosen), app.UserName);
}

void TKelDbExpF::mirror(const QString& line)
{
    TKelApp& app = *KelApp();
    // Each line is stamped with the server's date, not the local clock.
    app.Log->MirrorLine(line, QString(), app.DB->ServerDate(), QString(), QString());
}
