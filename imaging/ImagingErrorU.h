#pragma once

#include <QString>
#include <stdexcept>

// The one failure type of the imaging kit: it carries the text shown to the user.
class EImagingError : public std::runtime_error {
public:
    explicit EImagingError(const QString& text)
        : std::runtime_error(text.toStdString()), Text(text) {}
    const QString& Message() const { return Text; }

private:
    QString Text;
};
