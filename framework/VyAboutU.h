#pragma once
// The about screen: program, site, version, the running program's path, the
// rights notice, the user and the start year.
#include <QWidget>

class QLabel;
class TKelApp;

class TVyAbout : public QWidget {
    Q_OBJECT
public:
    explicit TVyAbout(QWidget* parent = nullptr);

    QString Title = QStringLiteral("حول البرنامج");
    // Fills the texts from the application.
    void SetUp(const TKelApp& app);

    QLabel* ProgName = nullptr;
    QLabel* Site = nullptr;
    QLabel* Version = nullptr;
    QLabel* ProgramPath = nullptr;
    QLabel* Rights = nullptr;
    QLabel* User = nullptr;
    QLabel* StartYear = nullptr;
};
