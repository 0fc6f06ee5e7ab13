/*
 * Turns a service text into a backend and its connection parameters, and lists libpq's service
 * files and their section names. parse tests the text in order: empty or LocalService means the
 * default SQLite file, a postgres URI is parsed by PQconninfoParse, text with a slash or an SQLite
 * extension is a file, and anything else is a service-file section. withoutPassword reuses the
 * same URI parsing.
 */
#include "db/KelServiceU.h"

#include "db/KelErrorsU.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

#include <algorithm>

#include <libpq-fe.h>

namespace {
bool looksLikeUri(const QString& service)
{
    return service.startsWith(QLatin1String("postgresql://")) || service.startsWith(QLatin1String("postgres://"));
}

bool looksLikeSqliteFile(const QString& service)
{
    // Any slash counts, so a relative path such as data/a qualifies; URIs also contain slashes,
    // which is why parse tests for them first.
    return service.contains(QLatin1Char('/')) || service.endsWith(QLatin1String(".sqlite"))
        || service.endsWith(QLatin1String(".sqlite3")) || service.endsWith(QLatin1String(".db"));
}

// libpq's parse errors quote the part of the text they stumbled on, which
// may be the password: the quoted parts are left out.
QString withoutQuotedParts(QString message)
{
    // The closing quote is optional, so an unterminated quote still hides everything up to the end
    // of the message, e.g. `bad "secret` becomes `bad "…"`.
    static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\"?"));
    return message.replace(quoted, QStringLiteral("\"…\"")).trimmed();
}

QList<QPair<QString, QString>> parseConninfo(const QString& text)
{
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(text.toUtf8().constData(), &error);
    if (!options) {
        // A null error message falls back to generic text.
        const QString message = error ? withoutQuotedParts(QString::fromUtf8(error)) : QStringLiteral("bad connection text");
        PQfreemem(error);
        throw EKelError(QStringLiteral("عنوان قاعدة البيانات غير صالح: %1").arg(message));
    }
    QList<QPair<QString, QString>> parameters;
    // The options array ends at the entry with a null keyword; keywords with no value or an empty
    // one are dropped, so the list holds only what the text set.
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
    // This test runs before the URI and file tests, so the literal LocalService name never reaches
    // the service file.
    if (text.isEmpty() || text == QLatin1String(LocalService)) {
        address.sqliteFile = defaultSqliteFile();
    } else if (looksLikeUri(text)) {
        address.backend = TKelBackend::PostgreSQL;
        address.pgParameters = parseConninfo(text);
    } else if (looksLikeSqliteFile(text)) {
        address.sqliteFile = text;
    } else {
        // Anything else names a section of the service file, passed as libpq's service keyword.
        address.backend = TKelBackend::PostgreSQL;
        address.pgParameters = {{QStringLiteral("service"), text}};
    }
    return address;
}

QString TKelServiceAddress::withoutPassword(const QString& service)
{
    const QString text = service.trimmed();
    if (!looksLikeUri(text))
        return service;
    // The text is parsed a second time, so a URI that fails to parse throws here as well.
    const auto parameters = parseConninfo(text);
    const bool hasPassword = std::any_of(parameters.begin(), parameters.end(),
                                         [](const auto& parameter) { return parameter.first == QLatin1String("password"); });
    if (!hasPassword)
        return service;
    // Every other part goes into the query, where libpq reads any keyword.
    QStringList query;
    for (const auto& [key, value] : parameters) {
        if (key != QLatin1String("password"))
            query << key + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    return QStringLiteral("postgresql://?") + query.join(QLatin1Char('&'));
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
    // The system file always comes last, after either the PGSERVICEFILE file or the home file,
    // never both.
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
        // Only lines that are a bracketed name count; `[ ]` trims to an empty name and is skipped,
        // and comment and key lines are ignored.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            if (!name.isEmpty())
                sections << name;
        }
    }
    return sections;
}
