#pragma once
// What a server restart does to one session: the server ends it and closes
// its socket.  PostgreSQL only.
#include "db/KelConnectionU.h"

void KelEndServerSession(TKelConnection& connection);
