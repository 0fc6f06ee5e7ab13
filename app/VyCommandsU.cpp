/*
 * Carries out the administrator commands given on the command line. VyRunCommand matches the first
 * argument and the argument count against each command's form and calls one handler. It turns any
 * EKelError into a message on err with status 1, and prints the usage with status 2 when nothing
 * matches. Most handlers open their own named connection with the service's own account and
 * upgrade the schema before working; backup instead refuses a schema that is not current, and
 * restore hands its connection to TKelRestore. After init and restore, prepareProgramAccount gives
 * the program's account its grants on PostgreSQL.
 */
#include "app/VyCommandsU.h"

#include "admin/KelRestoreU.h"
#include "archive/GeneralTemplateU.h"
#include "archive/sample/SampleArchiveU.h"
#include "archive/TemplateInstallerU.h"
#include "archive/ocr/OcrQueueU.h"
#include "archive/ocr/OcrWorkerPoolU.h"
#include "archive/rights/RoleGrantU.h"
#include "archive/search/DocumentSearchTextU.h"
#include "core/KelAppU.h"
#include "core/kelDbU.h"
#include "db/KelErrorsU.h"
#include "db/KelSchemaU.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QThread>

namespace {
// Only the manager name is set; every other name keeps the type's default.
TKelSchemaNames schemaNames(const TKelApp& app)
{
    TKelSchemaNames names;
    names.manager = app.AppData.Dbmgruser();
    return names;
}

// Administrator commands use the service's own account, not the program's.
void openAsAdministrator(TKelApp& app, TKelConnection& connection, const QString& service)
{
    connection.setNames(schemaNames(app));
    // Empty user and password leave the choice of account to the service address itself.
    connection.open(TKelServiceAddress::parse(service), QString(), QString());
}

// The account the program connects with: the one the service names, else
// the configured DbUserName.
QString programAccount(const TKelApp& app, const QString& service)
{
    const QString named = TKelServiceAddress::parse(service).namedUser();
    // A service that names the user clerk gives clerk; a service naming no user falls back to
    // DbUserName, which the settings default to vydms.
    return named.isEmpty() ? app.AppData.DbUserName() : named;
}

// Tells which account the program will use, creates it when asked, and lets it use the archive.
void prepareProgramAccount(TKelApp& app, TKelConnection& connection, const QString& service, bool createAccount,
                           QTextStream& out)
{
    if (connection.dialect().backend() != TKelBackend::PostgreSQL)
        return; // an SQLite file has no accounts
    const QString account = programAccount(app, service);
    out << QStringLiteral("يتصل البرنامج بقاعدة البيانات بالحساب «%1»").arg(account) << Qt::endl;
    // An existing account is left as it is, password included; only a missing one is created, and
    // only with --create-account.
    if (!TKelSchema::roleExists(connection, account)) {
        if (!createAccount) {
            out << QStringLiteral("الحساب «%1» غير موجود على الخادم: أعد الأمر مع الخيار --create-account لإنشائه").arg(account)
                << Qt::endl;
            // Nothing is granted, since there is no account to grant to.
            return;
        }
        // The new account gets the settings' DBPasswd, the password the program itself connects
        // with.
        TKelSchema::createLoginRole(connection, account, app.AppData.DBPasswd());
        out << QStringLiteral("أنشئ الحساب «%1»").arg(account) << Qt::endl;
    }
    // The message appears only when grantTo returns true.
    if (TKelSchema::grantTo(connection, account))
        out << QStringLiteral("منحت الصلاحيات لحساب البرنامج %1").arg(account) << Qt::endl;
}

// Creates or upgrades the schema; a new archive gets the general template.
int initDatabase(TKelApp& app, const QString& service, bool createAccount, QTextStream& out)
{
    TKelConnection connection(QStringLiteral("vydms_init"));
    openAsAdministrator(app, connection, service);
    // applied counts the steps this call ran.
    const int applied = TKelSchema::upgrade(connection);
    const int version = TKelSchema::databaseVersion(connection);
    out << QStringLiteral("قاعدة البيانات جاهزة (الإصدار %1، عدد الخطوات المطبقة: %2)").arg(version).arg(applied) << Qt::endl;
    if (KelInstallGeneralTemplate(connection))
        out << QStringLiteral("ثُبّت النموذج العام «مستند عام» في أعلى شجرة المشاريع") << Qt::endl;
    // After the template: its table is among those the account is granted.
    prepareProgramAccount(app, connection, service, createAccount, out);
    return 0;
}

int setPassword(TKelApp& app, const QString& user, const QString& service, QTextStream& input, QTextStream& out,
                QTextStream& err)
{
    // The password is one line read from input, not an argument; an empty line changes nothing and
    // exits with 1.
    const QString password = input.readLine();
    if (password.isEmpty()) {
        err << QStringLiteral("كلمة المرور فارغة: لم يتغير شيء") << Qt::endl;
        return 1;
    }
    // Unlike the other handlers, this one goes through the application's own DB object; the
    // service is local when the command omits it.
    app.DB->Connect(QString(), QString(), service);
    // A false result is reported as an unknown user, with status 1.
    if (!app.DB->SetPassword(user, password)) {
        err << app.Messages.MsgNoSuchUser << Qt::endl;
        return 1;
    }
    out << app.Messages.MsgPasswordChanged << Qt::endl;
    return 0;
}

int fillSampleArchive(TKelApp& app, const QString& service, QTextStream& out)
{
    TKelConnection connection(QStringLiteral("vydms_sample"));
    openAsAdministrator(app, connection, service);
    // Upgrading first means the sample rows are written against the schema of this program's
    // version.
    TKelSchema::upgrade(connection);
    KelFillSampleArchive(connection);
    out << QStringLiteral("تمت تعبئة الأرشيف بالبيانات النموذجية") << Qt::endl;
    return 0;
}

int installTemplate(TKelApp& app, const QString& file, const QString& service, const QString& project, QTextStream& out)
{
    TKelConnection connection(QStringLiteral("vydms_template"));
    openAsAdministrator(app, connection, service);
    TKelSchema::upgrade(connection);
    KelInstallTemplate(connection, file, project);
    out << QStringLiteral("تم تثبيت القالب %1").arg(file) << Qt::endl;
    return 0;
}

// The database a command names, reached with the service's own account.
TKelBackupSource commandSource(const TKelApp& app, const QString& service)
{
    // Empty user and password, as in openAsAdministrator, so backup and restore use the service's
    // own account.
    return {TKelServiceAddress::parse(service), schemaNames(app), QString(), QString()};
}

// Who ran a backup without a window: the system's user.
QString systemUser()
{
    const QString user = qEnvironmentVariable("USER");
    // Falls back to a fixed label when USER is unset or empty, so the run still records who ran
    // it.
    return user.isEmpty() ? QStringLiteral("vydms --backup") : user;
}

int backup(TKelApp& app, const QString& service, const QString& file, QTextStream& out, QTextStream& err)
{
    TKelConnection connection(QStringLiteral("vydms_backup"));
    openAsAdministrator(app, connection, service);
    // Only a schema at exactly this program's version is backed up; any other state throws, which
    // VyRunCommand turns into status 1.
    if (TKelSchema::inspect(connection) != TKelSchema::State::Current)
        throw EKelSchemaError(QStringLiteral("قاعدة البيانات ليست بإصدار هذا البرنامج: لم تؤخذ نسخة احتياطية"));
    TKelBackupRun run(connection, commandSource(app, service), app.VersionText());
    QObject::connect(&run, &TKelBackupRun::Line, [&out](const QString& line) { out << line << Qt::endl; });
    // Done quits this local loop, so the run's signals are delivered while the function waits.
    QEventLoop loop;
    QObject::connect(&run, &TKelBackupRun::Done, &loop, &QEventLoop::quit);
    run.Start(QFileInfo(file).absoluteFilePath(), systemUser());
    // exec is entered only while the run is still going: a Done emitted inside Start has already
    // called quit, and a quit before exec does not end a later exec.
    if (run.Running())
        loop.exec();
    if (!run.Ok)
        err << run.Result << Qt::endl;
    return run.Ok ? 0 : 1;
}

int restore(TKelApp& app, const QString& file, const QString& service, bool replace, QTextStream& out)
{
    TKelConnection connection(QStringLiteral("vydms_restore"));
    TKelRestore restore(connection, commandSource(app, service),
                        [&out](const QString& line) { out << line << Qt::endl; });
    // replace is true only when --replace was given.
    restore.Run(QFileInfo(file).absoluteFilePath(), replace);
    // The restored schemas carry no grants of the old server: the program's account gets them again.
    prepareProgramAccount(app, connection, service, false, out);
    return 0;
}

int grantRole(TKelApp& app, const QString& user, const QString& role, const QString& service, QTextStream& out)
{
    TKelConnection connection(QStringLiteral("vydms_role"));
    openAsAdministrator(app, connection, service);
    TKelSchema::upgrade(connection);
    KelGrantRole(connection, user, role, app.AppData.ProgID());
    out << QStringLiteral("للمستخدم «%1» الدور «%2»").arg(user, role) << Qt::endl;
    return 0;
}

// Writes every document's searchable text again, with a progress line.
int reindex(TKelApp& app, const QString& service, QTextStream& out)
{
    TKelConnection connection(QStringLiteral("vydms_reindex"));
    openAsAdministrator(app, connection, service);
    TKelSchema::upgrade(connection);
    int last = -1;
    KelReindexSearchTexts(connection, [&out, &last](int done, int total) {
        // The percent is an integer, e.g. 37 done of 400 gives 9, and a line is written only when
        // it changes or at the last document, so a large archive rewrites the line about a hundred
        // times rather than once per document.
        const int percent = done * 100 / total;
        if (percent != last || done == total)
            out << QStringLiteral("\rفهرسة نصوص البحث: %1 من %2").arg(done).arg(total) << Qt::flush;
        last = percent;
    });
    // The endl first closes the progress line that the \r writes left open.
    out << Qt::endl << QStringLiteral("تمت فهرسة نصوص البحث") << Qt::endl;
    return 0;
}

// Recognises the waiting pages (every picture's pages again with `all`) with the worker pool, the
// count of pages left on one line.
int recognise(TKelApp& app, const QString& service, bool all, QTextStream& out)
{
    TKelConnection connection(QStringLiteral("vydms_ocr"));
    openAsAdministrator(app, connection, service);
    TKelSchema::upgrade(connection);
    // With --all, every picture's pages are queued again before any worker starts.
    if (all)
        KelOcrQueue::queueEverything(connection);
    // Declared before the pool, so the reference that each worker's opener captures stays valid
    // for the pool's whole life.
    const TKelSchemaNames names = connection.names();
    // Each worker opens its own connection to the same service with the same names, rather than
    // using this one.
    TOcrWorkerPool pool([&names, &service](TKelConnection& worker) {
        worker.setNames(names);
        worker.open(TKelServiceAddress::parse(service), QString(), QString());
    });
    // Written over itself: the spaces cover a longer count before it.
    const auto progress = [&out, &connection] {
        out << QStringLiteral("\rالتعرف على النصوص: %1 صفحة متبقية   ").arg(KelOcrQueue::remaining(connection))
            << Qt::flush;
    };
    // The loop below polls the pool once a second and prints the remaining count read through this
    // connection.
    pool.Start(TOcrWorkerPool::TMode::UntilEmpty);
    while (!pool.Finished()) {
        progress();
        QThread::msleep(1000);
    }
    // One more count after the pool has finished, so the last line shows what is really left.
    progress();
    out << Qt::endl;
    // The pool's last error is raised only after the progress line is closed, and it becomes
    // status 1.
    if (!pool.LastError().isEmpty())
        throw EKelError(pool.LastError());
    return 0;
}

void usage(QTextStream& err)
{
    err << "usage: vydms [--init-db SERVICE [--create-account] | --set-password USER [SERVICE] | --sample-data SERVICE |"
           " --install-template FILE SERVICE [PROJECT] | --backup SERVICE FILE | --restore FILE SERVICE [--replace] |"
           " --grant-role USER ROLE [SERVICE] | --reindex SERVICE | --ocr SERVICE [--all]]"
        << Qt::endl;
}
} // namespace

int VyRunCommand(TKelApp& app, const QStringList& arguments, QTextStream& input, QTextStream& out, QTextStream& err)
{
    // Drops the program name. Anything that does not start with -- returns -1, and the graphical
    // program starts.
    const QStringList args = arguments.mid(1);
    if (args.isEmpty() || !args.first().startsWith(QLatin1String("--")))
        return -1;
    const QString command = args.first();
    try {
        // Each form is matched by its exact count: --init-db SERVICE --create-account has 3
        // arguments and its third must be that flag, while --init-db SERVICE extra falls through
        // to usage.
        if (command == QLatin1String("--init-db") && args.size() == 2)
            return initDatabase(app, args.at(1), false, out);
        if (command == QLatin1String("--init-db") && args.size() == 3 && args.at(2) == QLatin1String("--create-account"))
            return initDatabase(app, args.at(1), true, out);
        if (command == QLatin1String("--set-password") && (args.size() == 2 || args.size() == 3))
            return setPassword(app, args.at(1), args.value(2, QStringLiteral("local")), input, out, err);
        if (command == QLatin1String("--sample-data") && args.size() == 2)
            return fillSampleArchive(app, args.at(1), out);
        if (command == QLatin1String("--install-template") && (args.size() == 3 || args.size() == 4))
            return installTemplate(app, args.at(1), args.at(2), args.value(3), out);
        if (command == QLatin1String("--backup") && args.size() == 3)
            return backup(app, args.at(1), args.at(2), out, err);
        if (command == QLatin1String("--restore")
            && (args.size() == 3 || (args.size() == 4 && args.at(3) == QLatin1String("--replace"))))
            return restore(app, args.at(1), args.at(2), args.size() == 4, out);
        if (command == QLatin1String("--grant-role") && (args.size() == 3 || args.size() == 4))
            return grantRole(app, args.at(1), args.at(2), args.value(3, QStringLiteral("local")), out);
        if (command == QLatin1String("--reindex") && args.size() == 2)
            return reindex(app, args.at(1), out);
        if (command == QLatin1String("--ocr")
            && (args.size() == 2 || (args.size() == 3 && args.at(2) == QLatin1String("--all"))))
            return recognise(app, args.at(1), args.size() == 3, out);
    } catch (const EKelError& error) {
        // Only EKelError is caught here; its message goes to err with status 1.
        err << error.message() << Qt::endl;
        return 1;
    }
    // Reached by an unknown command or a wrong count, with status 2, which tells it apart from the
    // 1 of a command that failed.
    usage(err);
    return 2;
}
