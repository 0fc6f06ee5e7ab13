#pragma once
// Asks for a new folder's name; OK only with a name typed.
#include <QDialog>

class QLineEdit;

class TFAddFolder : public QDialog {
    Q_OBJECT
public:
    explicit TFAddFolder(QWidget* parent = nullptr);
    QLineEdit* EfolderName = nullptr;
};
