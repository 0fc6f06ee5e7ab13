/*
 * Maps benchmark names to entries, filled by KEL_BENCH_MAIN's static initialisers; main dispatches
 * on the program's own name or its first argument.
 */
#include "bench/KelBenchProgramU.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {
std::map<std::string, TKelBenchEntry>& registeredBenches()
{
    // A function-local static is built on first use, so registrations from other files'
    // initialisers find it ready in any order.
    static std::map<std::string, TKelBenchEntry> benches;
    return benches;
}

std::string baseName(const char* path)
{
    std::string name(path);
    // "/x/bench_ocr.cpp" becomes "bench_ocr"; with no slash, npos + 1 is 0 and the whole name is
    // kept.
    name = name.substr(name.find_last_of('/') + 1);
    return name.substr(0, name.find('.'));
}
} // namespace

bool KelRegisterBench(const char* sourceFile, TKelBenchEntry entry)
{
    registeredBenches()[baseName(sourceFile)] = entry;
    return true;
}

int KelRunNamedBench(int argc, char* argv[])
{
    const auto& benches = registeredBenches();
    const auto called = benches.find(baseName(argv[0]));
    if (called != benches.end())
        return called->second(argc, argv);
    if (argc > 1) {
        const auto named = benches.find(argv[1]);
        if (named != benches.end())
            return named->second(argc - 1, argv + 1);
    }
    std::fprintf(stderr, "usage: %s BENCHMARK [ARGUMENTS]; the benchmarks:\n", baseName(argv[0]).c_str());
    for (const auto& [name, entry] : benches)
        std::fprintf(stderr, "  %s\n", name.c_str());
    return 2;
}

int main(int argc, char* argv[])
{
    return KelRunNamedBench(argc, argv);
}
