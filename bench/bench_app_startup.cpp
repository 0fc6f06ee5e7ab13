// Start-up to a painted login dialog against a bare Qt dialog, paired in one run:
//   startup_ratio   from starting the process until the login dialog is painted
//                   (offscreen; the embedded database exists and has its
//                   administrator, as on every start after the first) against
//                   bare_qt_dialog, a Qt program that paints a dialog and nothing else
// Both start as new processes with the same environment; the time runs until
// the child says it has painted.
// Usage: bench_app_startup [pairs=9]
// The child: bench_app_startup --child starts the program as app/main.cpp does.
#include "app/VyAppMainU.h"
#include "bench/KelBenchU.h"
#include "bench/KelFirstPaintU.h"
#include "core/KelApplicationU.h"
#include "core/KelFontsU.h"

#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {
int startLikeTheProgram(int argc, char* argv[])
{
    TKelApplication application(argc, argv);
    TKelFirstPaint firstPaint;
    application.installEventFilter(&firstPaint);
    QCoreApplication::setOrganizationName(QStringLiteral("KelSoft"));
    QCoreApplication::setApplicationName(QStringLiteral("vydms"));
    QLocale::setDefault(QLocale::c());
    QApplication::setFont(KelFont(QStringLiteral("Tahoma"), 9));
    TVyMyApp app;
    app.Init();
    app.Login();
    std::fprintf(stderr, "the login dialog closed before it was painted\n");
    return 1;
}

// Seconds from starting `program` until it says it has painted.
double secondsToPaint(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    double seconds = 0;
    seconds = KelSeconds([&] {
        child.start(program, arguments);
        while (!child.canReadLine())
            if (!child.waitForReadyRead(30000))
                break;
    });
    const bool painted = child.readLine().trimmed() == TKelFirstPaint::Line;
    child.waitForFinished();
    if (!painted) {
        std::fprintf(stderr, "%s did not paint: %s\n", qPrintable(program), child.readAllStandardError().constData());
        std::exit(1);
    }
    return seconds;
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return startLikeTheProgram(argc, argv);

    QCoreApplication application(argc, argv);
    const TKelBenchLoad load;
    const int pairs = argc > 1 ? std::atoi(argv[1]) : 9;
    const QString folder = QCoreApplication::applicationDirPath();

    // A home of its own: settings and the embedded database, its administrator's password set.
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess setPassword;
    setPassword.setProcessEnvironment(environment);
    setPassword.start(folder + QStringLiteral("/../app/vydms"), {QStringLiteral("--set-password"), QStringLiteral("المدير")});
    setPassword.write("bench-secret\n");
    setPassword.closeWriteChannel();
    if (!setPassword.waitForFinished(60000) || setPassword.exitCode() != 0) {
        std::fprintf(stderr, "could not prepare the embedded database: %s\n", setPassword.readAllStandardError().constData());
        return 1;
    }

    const TKelPairs timing = KelRunPairs(
        pairs, [&] { return secondsToPaint(folder + QStringLiteral("/bare_qt_dialog"), {}, environment); },
        [&] { return secondsToPaint(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")}, environment); });
    KelPrintFigure(QStringLiteral("startup_bare_qt_dialog"), timing.medianBaseline() * 1e3, "ms", 1);
    KelPrintFigure(QStringLiteral("startup_login_dialog"), timing.medianCandidate() * 1e3, "ms", 1);
    KelPrintRatio(QStringLiteral("startup_ratio"), timing.timeRatio());
    return 0;
}
