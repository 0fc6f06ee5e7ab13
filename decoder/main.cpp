// vydms-decoder: the program's decoder process.  The program starts it with one
// end of a socket and the memory it may use:
//   vydms-decoder --socket FD --memory BYTES
#include "imaging/decoder/DecoderServiceU.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    int socketFd = -1;
    long long memoryCap = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--socket") == 0)
            socketFd = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--memory") == 0)
            memoryCap = std::atoll(argv[i + 1]);
    }
    if (socketFd < 0 || memoryCap <= 0) {
        std::fprintf(stderr, "usage: vydms-decoder --socket FD --memory BYTES\n");
        return 2;
    }
    return RunImageDecoder(socketFd, memoryCap);
}
