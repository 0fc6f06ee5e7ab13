#include "app/VyCommandsU.h"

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

// Creates or upgrades the schema with the service's own (administrator's) account.
int initDatabase(TKelApp& app, const QString& service, QTextStream& out)
{
    TKelConnection connection(QStringLiteral("vydms_init"));
    connection.setNames(schemaNames(app));
    connection.open(TKelServiceSpec::parse(service), QString(), QString());
    const int applied = TKelSchema::upgrade(connection);
    const int version = TKelSchema::databaseVersion(connection);
    out << QStringLiteral("قاعدة البيانات جاهزة (الإصدار %1، طبقت %2 خطوة)").arg(version).arg(applied) << Qt::endl;
    if (TKelSchema::grantTo(connection, app.AppData.DbUserName()))
        out << QStringLiteral("منحت الصلاحيات لحساب البرنامج %1").arg(app.AppData.DbUserName()) << Qt::endl;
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

void usage(QTextStream& err)
{
    err << "usage: vydms [--init-db SERVICE | --set-password USER [SERVICE]]" << Qt::endl;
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
            return initDatabase(app, args.at(1), out);
        if (command == QLatin1String("--set-password") && (args.size() == 2 || args.size() == 3))
            return setPassword(app, args.at(1), args.value(2, QStringLiteral("local")), input, out, err);
    } catch (const EKelError& error) {
        err << error.message() << Qt::endl;
        return 1;
    }
    usage(err);
    return 2;
}
