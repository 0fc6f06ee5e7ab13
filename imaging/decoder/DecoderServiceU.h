#pragma once

#include <QtGlobal>

// The decoder process's work: with its data memory capped at memoryCap bytes,
// answer requests on the socket until the program goes away, each in a worker
// process of its own.
int RunImageDecoder(int socketFd, qint64 memoryCap);
