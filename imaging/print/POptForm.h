#pragma once
// The print options dialog of the image printer.

#include <QDialog>
#include <memory>

namespace Ui {
class TPrintOptionForm;
}

// Reads a field as a decimal number with "." as separator; raises
// "'text' is not a valid floating point value" otherwise.
double ReadDecimalField(const QString& text);

// The print options dialog: how the image is sized on the page.
class TPrintOptionForm : public QDialog {
    Q_OBJECT

public:
    explicit TPrintOptionForm(QWidget* parent = nullptr);
    ~TPrintOptionForm() override;

    // The first checked button in the order full page, original size, stretch,
    // specific width, specific height, specific width and height; 1 when none is.
    int SizeMode() const;
    // The two fields as decimal numbers, whether enabled or not.
    double WidthInches() const;
    double HeightInches() const;

private:
    void UpdateEnabling();

    std::unique_ptr<Ui::TPrintOptionForm> m_controls;
};
