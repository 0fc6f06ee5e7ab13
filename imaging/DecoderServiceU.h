#pragma once

#include <QtGlobal>

// The decoder process's work: with its data memory capped at memoryCap bytes,
// answer requests on the socket until the program goes away.  A file that kills
// this process costs the program nothing but a new decoder.
int RunImageDecoder(int socketFd, qint64 memoryCap);
