#pragma once
// What a server restart does to one session: the server ends it and closes
// its socket.  PostgreSQL only.
#include "db/KelConnectionU.h"

// The server's number of the connection's session.
qlonglong KelServerSession(TKelConnection& connection);
// Ends a session from the administrator's connection, so it also works while
// the session itself is busy (in the middle of a COPY, say).
void KelEndServerSession(qlonglong session);
void KelEndServerSession(TKelConnection& connection);
