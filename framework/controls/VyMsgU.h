#pragma once
// The framework's message box: caption, icon and a word-wrapped text.
#include <QDialog>

class QLabel;
class QPushButton;

class TVyMsg : public QDialog {
    Q_OBJECT
public:
    explicit TVyMsg(QWidget* parent = nullptr);

    // Shows the box modally through the dialog service; `icon` indexes the
    // main form's message icons (none when out of range).
    static void ShowMessageBox(const QString& caption, const QString& text, int icon);

    QLabel* ImageICON = nullptr;
    QLabel* Label_Win_Message = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;
};
