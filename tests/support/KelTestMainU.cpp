/*
 * Supplies one main for a folder's test program. Each test registers a runner under its source
 * file's base name in a function-local static map, which exists before any file's static
 * initializer uses it. main runs the runner named by argv[1].
 */
#include "KelTestMainU.h"

#include <QByteArray>
#include <QFileInfo>

#include <cstdio>
#include <map>
#include <string>

namespace {
std::map<std::string, TKelTestRun>& registeredTests()
{
    static std::map<std::string, TKelTestRun> tests;
    return tests;
}
} // namespace

bool KelRegisterTest(const char* sourceFile, TKelTestRun run)
{
    // A second file with the same base name replaces the first runner.
    registeredTests()[QFileInfo(QString::fromLocal8Bit(sourceFile)).completeBaseName().toStdString()] =
        std::move(run);
    return true;
}

// `program test [Qt Test arguments…]`: the test sees its own name as the program's.
int main(int argc, char* argv[])
{
    const auto& tests = registeredTests();
    const auto test = argc > 1 ? tests.find(argv[1]) : tests.end();
    if (test == tests.end()) {
        std::fprintf(stderr, "usage: %s TEST [arguments]; tests:\n", argv[0]);
        for (const auto& [name, run] : tests)
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    // "prog tst_log -v2" gives the runner argc 2 and {"prog", "-v2"}, so Qt Test sees the program
    // path as argv[0].
    argv[1] = argv[0];
    return test->second(argc - 1, argv + 1);
}
