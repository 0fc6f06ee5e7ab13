#pragma once
// The first-run dialog: the built-in administrator has no password yet, so
// one is asked for twice before anybody can log in.  There is no default
// password anywhere.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class TKelApp;

class TKelFirstRun : public QDialog {
    Q_OBJECT
public:
    explicit TKelFirstRun(TKelApp& app, QWidget* parent = nullptr);

    // Why the two entries cannot be the password; empty when they can.
    static QString Problem(const QString& password, const QString& repeated, const QString& differMessage);

    QLineEdit* Pass1 = nullptr;
    QLineEdit* Pass2 = nullptr;
    QCheckBox* SampleData = nullptr;   // only when the build offers sample data
    QLabel* ProblemLabel = nullptr;
    QPushButton* BOk = nullptr;

private:
    void confirm();

    TKelApp& m_app;
};
