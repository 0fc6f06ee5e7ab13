#pragma once
// The login dialog: user name, password and database service.  OK (or Enter
// in the password) asks the application to validate; only an accepted login
// closes the dialog as confirmed.
#include <QDialog>

#include <memory>

namespace Ui {
class TVylogin;
}
class TKelApp;

class TVylogin : public QDialog {
    Q_OBJECT
public:
    explicit TVylogin(TKelApp& app, QWidget* parent = nullptr);
    ~TVylogin() override;

    // The top and bottom bands' colour.
    static QColor BandColor();
    // The service text of the database field ("local" for its words).
    QString Service() const;

private:
    void confirm();

    TKelApp& m_app;
    std::unique_ptr<Ui::TVylogin> m_ui;
};
