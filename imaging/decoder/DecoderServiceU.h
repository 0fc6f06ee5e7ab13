#pragma once
// The decoder process's side: decodes what the program sends, each file in a worker.

#include <QtGlobal>

// The decoder process's work: with its data memory capped at memoryCap bytes,
// answer requests on the socket until the program goes away, through a worker
// process kept between files and replaced after it dies.
int RunImageDecoder(int socketFd, qint64 memoryCap);
