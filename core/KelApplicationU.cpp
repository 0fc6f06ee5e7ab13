/*
 * Wraps Qt's event dispatch so that an EKelError or standard exception thrown from any slot or
 * event handler is logged instead of ending the program. The constructor installs Qt's Arabic
 * translations before any widget is made.
 */
#include "core/KelApplicationU.h"

#include "core/KelAppU.h"
#include "core/VyLogU.h"
#include "db/KelErrorsU.h"

#include <QLibraryInfo>
#include <QTranslator>

#include <exception>

namespace {
void reportUncaught(const QString& message)
{
    // When KelApp() yields no application object, the message goes to Qt's warning output instead
    // of the log.
    if (TKelApp* app = KelApp())
        app->Log->HandleError(message);
    else
        qWarning("%s", qPrintable(message));
}
} // namespace

bool KelLoadQtTranslations(QCoreApplication& application)
{
    // The interface is Arabic whatever the system's language.
    auto* translator = new QTranslator(&application);
    // The translator is parented to the application, so a failed load deletes it at once rather
    // than leaving an unused object owned by the application.
    if (!translator->load(QStringLiteral("qtbase_ar"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

TKelApplication::TKelApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    KelLoadQtTranslations(*this);
}

bool TKelApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const EKelError& error) {
        reportUncaught(error.message());
    } catch (const std::exception& error) {
        reportUncaught(QString::fromLocal8Bit(error.what()));
    }
    // After an exception the event counts as not handled.
    return false;
}
