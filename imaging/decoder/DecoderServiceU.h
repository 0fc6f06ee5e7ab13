#pragma once

#include <QtGlobal>

// The decoder process's work: with its data memory capped at memoryCap bytes,
// answer requests on the socket until the program goes away, through a worker
// process kept between files and replaced after it dies.
int RunImageDecoder(int socketFd, qint64 memoryCap);
