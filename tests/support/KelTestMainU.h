#pragma once
// One program per test folder: every test class registers itself under its source file's name, and
// the program runs the class named first on its command line (CTest gives each its own entry).
#include <QTest>

#include <functional>

using TKelTestRun = std::function<int(int argc, char* argv[])>;

// Registers `run` under the base name of `sourceFile` ("…/tst_log.cpp" → "tst_log").
bool KelRegisterTest(const char* sourceFile, TKelTestRun run);

// The test class `TestObject` run under a fresh `Application` object, as Qt Test's own main does.
#define KEL_TEST_MAIN_WITH(TestObject, Application)                                                  \
    static const bool kelTestRegistered##TestObject = KelRegisterTest(__FILE__, [](int argc, char* argv[]) { \
        Application app(argc, argv);                                                                 \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                     \
        TestObject test;                                                                             \
        return QTest::qExec(&test, argc, argv);                                                      \
    });

#define KEL_TEST_MAIN(TestObject) KEL_TEST_MAIN_WITH(TestObject, QApplication)
#define KEL_TEST_GUILESS_MAIN(TestObject) KEL_TEST_MAIN_WITH(TestObject, QCoreApplication)
