#pragma once
// The platform application: an error that escapes a slot or an event handler
// is handed to the log's global handler and the program goes on.  Qt's own
// dialogs and buttons speak Arabic like the rest of the program.
#include <QApplication>

// Loads Qt's own Arabic texts (buttons, file dialog, context menus) into
// `application`; false when they are not installed.
bool KelLoadQtTranslations(QCoreApplication& application);

class TKelApplication : public QApplication {
    Q_OBJECT
public:
    TKelApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
