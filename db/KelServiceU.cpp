#include "db/KelServiceU.h"

#include "db/KelErrorsU.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTextStream>

#include <libpq-fe.h>

namespace {
bool looksLikeUri(const QString& service)
{
    return service.startsWith(QLatin1String("postgresql://")) || service.startsWith(QLatin1String("postgres://"));
}

bool looksLikeSqliteFile(const QString& service)
{
    return service.contains(QLatin1Char('/')) || service.endsWith(QLatin1String(".sqlite"))
        || service.endsWith(QLatin1String(".sqlite3")) || service.endsWith(QLatin1String(".db"));
}

QList<QPair<QString, QString>> parseConninfo(const QString& text)
{
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(text.toUtf8().constData(), &error);
    if (!options) {
        const QString message = error ? QString::fromUtf8(error).trimmed() : QStringLiteral("bad connection text");
        PQfreemem(error);
        throw EKelError(QStringLiteral("عنوان قاعدة البيانات غير صالح: %1").arg(message));
    }
    QList<QPair<QString, QString>> parameters;
    for (PQconninfoOption* option = options; option->keyword; ++option) {
        if (option->val && *option->val)
            parameters.append({QString::fromUtf8(option->keyword), QString::fromUtf8(option->val)});
    }
    PQconninfoFree(options);
    return parameters;
}

QString pgSysconfDir()
{
    const QByteArray fromEnv = qgetenv("PGSYSCONFDIR");
    if (!fromEnv.isEmpty())
        return QString::fromLocal8Bit(fromEnv);
    // libpq's compiled-in folder, asked of pg_config when the program was
    // built: running pg_config (a shell script) at every start cost the
    // login dialog several processes.
    return QStringLiteral(KEL_PG_SYSCONFDIR);
}
} // namespace

TKelServiceAddress TKelServiceAddress::parse(const QString& service)
{
    TKelServiceAddress address;
    const QString text = service.trimmed();
    if (text.isEmpty() || text == QLatin1String(LocalService)) {
        address.sqliteFile = defaultSqliteFile();
    } else if (looksLikeUri(text)) {
        address.backend = TKelBackend::PostgreSQL;
        address.pgParameters = parseConninfo(text);
    } else if (looksLikeSqliteFile(text)) {
        address.sqliteFile = text;
    } else {
        address.backend = TKelBackend::PostgreSQL;
        address.pgParameters = {{QStringLiteral("service"), text}};
    }
    return address;
}

QString TKelServiceAddress::defaultSqliteFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/archive.sqlite");
}

QStringList KelServiceFiles::candidateFiles()
{
    QStringList files;
    const QByteArray explicitFile = qgetenv("PGSERVICEFILE");
    if (!explicitFile.isEmpty())
        files << QString::fromLocal8Bit(explicitFile);
    else
        files << QDir::homePath() + QStringLiteral("/.pg_service.conf");
    files << pgSysconfDir() + QStringLiteral("/pg_service.conf");
    return files;
}

QStringList KelServiceFiles::sectionsOf(const QString& path)
{
    QStringList sections;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return sections;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            if (!name.isEmpty())
                sections << name;
        }
    }
    return sections;
}
