#pragma once
// One program holds the benchmarks: each bench_*.cpp registers its entry under its file's name with
// KEL_BENCH_MAIN, and the program runs the one it is called as (a link named bench_archive_scan) or the
// one named first on its command line (`benchmarks bench_archive_scan 10 20 9`).

using TKelBenchEntry = int (*)(int argc, char* argv[]);

// Registers `entry` under the base name of `sourceFile` ("…/bench_ocr.cpp" → "bench_ocr").
bool KelRegisterBench(const char* sourceFile, TKelBenchEntry entry);

// Runs the benchmark named by the program's name, or by its first argument; lists them when neither is one.
int KelRunNamedBench(int argc, char* argv[]);

#define KEL_BENCH_JOIN2(a, b) a##b
#define KEL_BENCH_JOIN(a, b) KEL_BENCH_JOIN2(a, b)
// Opens the benchmark's entry, written as a main's body: `KEL_BENCH_MAIN(argc, argv) { … }`.  The entry's
// own name is unique within a batch of files compiled together.
#define KEL_BENCH_MAIN(argc, argv) KEL_BENCH_MAIN_NAMED(KEL_BENCH_JOIN(kelBenchEntry, __COUNTER__), argc, argv)
#define KEL_BENCH_MAIN_NAMED(entry, argc, argv)                                      \
    static int entry(int argc, char* argv[]);                                        \
    static const bool KEL_BENCH_JOIN(entry, Registered) = KelRegisterBench(__FILE__, entry); \
    static int entry(int argc, char* argv[])
