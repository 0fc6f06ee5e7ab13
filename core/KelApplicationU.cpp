#include "core/KelApplicationU.h"

#include "core/KelAppU.h"
#include "core/VyLogU.h"
#include "db/KelErrorsU.h"

#include <exception>

namespace {
void reportUncaught(const QString& message)
{
    if (TKelApp* app = KelApp())
        app->Log->HandleError(message);
    else
        qWarning("%s", qPrintable(message));
}
} // namespace

TKelApplication::TKelApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TKelApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const EKelError& error) {
        reportUncaught(error.message());
    } catch (const std::exception& error) {
        reportUncaught(QString::fromLocal8Bit(error.what()));
    }
    return false;
}
