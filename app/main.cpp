// The archive program: administrator commands, or the graphical program.
#include "app/VyAppMainU.h"
#include "app/VyCommandsU.h"
#include "core/kelDbU.h"
#include "db/KelErrorsU.h"
#include "db/KelServiceU.h"

#include <QApplication>
#include <QLocale>
#include <QTextStream>

#include <cstdio>
#include <memory>

int main(int argc, char* argv[])
{
    // Administrator commands need no display.
    const bool command = argc > 1 && qstrncmp(argv[1], "--", 2) == 0;
    std::unique_ptr<QCoreApplication> application(command ? new QCoreApplication(argc, argv)
                                                          : new QApplication(argc, argv));
    QCoreApplication::setOrganizationName(QStringLiteral("KelSoft"));
    QCoreApplication::setApplicationName(QStringLiteral("vydms"));
    // Numbers always use "." as the decimal separator.
    QLocale::setDefault(QLocale::c());

    TVyMyApp app;
    app.Init();
    QTextStream input(stdin), out(stdout), err(stderr);
    const int status = VyRunCommand(app, QCoreApplication::arguments(), input, out, err);
    if (status >= 0)
        return status;

    // Until the login and the main window arrive, the program prepares the
    // embedded database and says where it is.
    try {
        app.DB->Connect(QString(), QString(), QString::fromLatin1(TKelServiceSpec::LocalService));
    } catch (const EKelError& error) {
        err << error.message() << Qt::endl;
        return 1;
    }
    out << QStringLiteral("قاعدة البيانات المدمجة جاهزة: %1").arg(TKelServiceSpec::defaultSqliteFile()) << Qt::endl;
    return 0;
}
