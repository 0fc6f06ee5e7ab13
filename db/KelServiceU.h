#pragma once
// What a service text names: the embedded default database, an SQLite file,
// a PostgreSQL connection URI or a section of libpq's service file.
#include "db/KelDialectU.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

struct TKelServiceAddress {
    TKelBackend backend = TKelBackend::SQLite;
    QString sqliteFile;                            // SQLite: the database file
    QList<QPair<QString, QString>> pgParameters;   // PostgreSQL: libpq keywords and values

    static constexpr const char* LocalService = "local";

    // Throws EKelError when a URI cannot be parsed.
    static TKelServiceAddress parse(const QString& service);
    // The service text as it may be remembered, shown or logged: a URI
    // that carries a password is rewritten without it; any other text is
    // returned as it is.
    static QString withoutPassword(const QString& service);
    // The embedded default database: the user's data folder + "/archive.sqlite".
    static QString defaultSqliteFile();
};

// libpq's service file, found in libpq's own order: PGSERVICEFILE, then
// ~/.pg_service.conf, then PGSYSCONFDIR/pg_service.conf.
namespace KelServiceFiles {
QStringList candidateFiles();
// The section names of one service file, in file order.  A file that cannot
// be read adds nothing and is not an error.
QStringList sectionsOf(const QString& path);
} // namespace KelServiceFiles
