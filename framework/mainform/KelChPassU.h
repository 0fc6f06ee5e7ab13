#pragma once
// The change-password screen: the logged-in user, the old password and the
// new one twice; its one command saves the new password.
#include "framework/screens/VyPmasterU.h"

class QLineEdit;
class TKelAction;

class TKelChPassF : public TVyPmaster {
    Q_OBJECT
public:
    explicit TKelChPassF(QWidget* parent = nullptr);

    QLineEdit* UName = nullptr;
    QLineEdit* OPass = nullptr;
    QLineEdit* Pass1 = nullptr;
    QLineEdit* Pass2 = nullptr;
    TKelAction* SaveAction = nullptr;

    void PrepareScreen() override;

private:
    void save(bool& isFailed, QString& errorMsg);
};
