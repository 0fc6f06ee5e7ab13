// The archive program: administrator commands, or the graphical program.
#include "app/VyAppMainU.h"
#include "app/VyCommandsU.h"
#include "core/KelApplicationU.h"
#include "core/KelFontsU.h"

#include <QLocale>
#include <QTextStream>

#include <cstdio>
#include <memory>

int main(int argc, char* argv[])
{
    // Administrator commands need no display.
    const bool command = argc > 1 && qstrncmp(argv[1], "--", 2) == 0;
    std::unique_ptr<QCoreApplication> application(command ? new QCoreApplication(argc, argv)
                                                          : new TKelApplication(argc, argv));
    QCoreApplication::setOrganizationName(QStringLiteral("KelSoft"));
    QCoreApplication::setApplicationName(QStringLiteral("vydms"));
    // Numbers always use "." as the decimal separator.
    QLocale::setDefault(QLocale::c());
    if (!command)
        QApplication::setFont(KelFont(QStringLiteral("Tahoma"), 9));

    TVyMyApp app;
    app.Init();
    if (command) {
        QTextStream input(stdin), out(stdout), err(stderr);
        return VyRunCommand(app, QCoreApplication::arguments(), input, out, err);
    }
    // A cancelled login ends the program at once.
    if (!app.Login())
        return 0;
    return app.Run();
}
