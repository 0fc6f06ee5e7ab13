#pragma once
// The platform application: an error that escapes a slot or an event handler
// is handed to the log's global handler and the program goes on.
#include <QApplication>

class TKelApplication : public QApplication {
    Q_OBJECT
public:
    TKelApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
