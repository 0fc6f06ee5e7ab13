#include "KelServerRestartU.h"

#include "KelTestDbU.h"

qlonglong KelServerSession(TKelConnection& connection)
{
    return KelScalar(connection, QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
}

void KelEndServerSession(qlonglong session)
{
    // Waits until the session has ended, as it has once a restart is over.
    TKelTestDatabase::adminExec(QStringLiteral("SELECT pg_terminate_backend(%1, 5000)").arg(session));
}

void KelEndServerSession(TKelConnection& connection)
{
    KelEndServerSession(KelServerSession(connection));
}
