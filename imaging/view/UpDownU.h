#pragma once
// An up-down stepper for whole numbers in an edit field.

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
    int Position() const { return m_currentPosition; }
    bool Wrap = false;

    void StepBy(int steps);  // what the arrows do

private:
    QLineEdit* m_associate = nullptr;
    int m_minimum = 0;
    int m_maximum = 100;
    int m_currentPosition = 0;
};
