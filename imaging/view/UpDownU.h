#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// A pair of arrow buttons that step a whole number shown in an associated edit field.
class TUpDown : public QWidget {
    Q_OBJECT

public:
    explicit TUpDown(QWidget* parent = nullptr);

    void SetAssociate(QLineEdit* edit);
    void SetRange(int minimum, int maximum);
    void SetPosition(int position);
    int Position() const { return CurrentPosition; }
    bool Wrap = false;

    void StepBy(int steps);  // what the arrows do

private:
    QLineEdit* Associate = nullptr;
    int Minimum = 0;
    int Maximum = 100;
    int CurrentPosition = 0;
};
