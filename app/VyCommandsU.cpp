#include "app/VyCommandsU.h"

#include "archive/GeneralTemplateU.h"
#include "archive/sample/SampleArchiveU.h"
#include "archive/TemplateInstallerU.h"
#include "archive/search/DocumentSearchTextU.h"
#include "core/KelAppU.h"
#include "core/kelDbU.h"
#include "db/KelErrorsU.h"
#include "db/KelSchemaU.h"

namespace {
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
    connection.open(TKelServiceAddress::parse(service), QString(), QString());
}

// The account the program connects with: the one the service names, else
// the configured DbUserName.
QString programAccount(const TKelApp& app, const QString& service)
{
    const QString named = TKelServiceAddress::parse(service).namedUser();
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
    if (!TKelSchema::roleExists(connection, account)) {
        if (!createAccount) {
            out << QStringLiteral("الحساب «%1» غير موجود على الخادم: أعد الأمر مع الخيار --create-account لإنشائه").arg(account)
                << Qt::endl;
            return;
        }
        TKelSchema::createLoginRole(connection, account, app.AppData.DBPasswd());
        out << QStringLiteral("أنشئ الحساب «%1»").arg(account) << Qt::endl;
    }
    if (TKelSchema::grantTo(connection, account))
        out << QStringLiteral("منحت الصلاحيات لحساب البرنامج %1").arg(account) << Qt::endl;
}

// Creates or upgrades the schema; a new archive gets the general template.
int initDatabase(TKelApp& app, const QString& service, bool createAccount, QTextStream& out)
{
    TKelConnection connection(QStringLiteral("vydms_init"));
    openAsAdministrator(app, connection, service);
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
    const QString password = input.readLine();
    if (password.isEmpty()) {
        err << QStringLiteral("كلمة المرور فارغة: لم يتغير شيء") << Qt::endl;
        return 1;
    }
    app.DB->Connect(QString(), QString(), service);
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

// Writes every document's searchable text again, with a progress line.
int reindex(TKelApp& app, const QString& service, QTextStream& out)
{
    TKelConnection connection(QStringLiteral("vydms_reindex"));
    openAsAdministrator(app, connection, service);
    TKelSchema::upgrade(connection);
    int last = -1;
    KelReindexSearchTexts(connection, [&out, &last](int done, int total) {
        const int percent = done * 100 / total;
        if (percent != last || done == total)
            out << QStringLiteral("\rفهرسة نصوص البحث: %1 من %2").arg(done).arg(total) << Qt::flush;
        last = percent;
    });
    out << Qt::endl << QStringLiteral("تمت فهرسة نصوص البحث") << Qt::endl;
    return 0;
}

void usage(QTextStream& err)
{
    err << "usage: vydms [--init-db SERVICE [--create-account] | --set-password USER [SERVICE] | --sample-data SERVICE "
           "|"
           " --install-template FILE SERVICE [PROJECT] | --reindex SERVICE]"
        << Qt::endl;
}
} // namespace

int VyRunCommand(TKelApp& app, const QStringList& arguments, QTextStream& input, QTextStream& out, QTextStream& err)
{
    const QStringList args = arguments.mid(1);
    if (args.isEmpty() || !args.first().startsWith(QLatin1String("--")))
        return -1;
    const QString command = args.first();
    try {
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
        if (command == QLatin1String("--reindex") && args.size() == 2)
            return reindex(app, args.at(1), out);
    } catch (const EKelError& error) {
        err << error.message() << Qt::endl;
        return 1;
    }
    usage(err);
    return 2;
}
