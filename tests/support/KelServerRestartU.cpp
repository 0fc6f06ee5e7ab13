#include "KelServerRestartU.h"

#include "KelTestDbU.h"

void KelEndServerSession(TKelConnection& connection)
{
    const qlonglong pid = KelScalar(connection, QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
    // Waits until the session has ended, as it has once a restart is over.
    TKelTestDatabase::adminExec(QStringLiteral("SELECT pg_terminate_backend(%1, 5000)").arg(pid));
}
