#pragma once
// Report fonts and their stored texts ("name,colour,size,pitch,styles"), read
// with the Windows face names of stored templates mapped onto the fonts here.
#include <QColor>
#include <QFont>
#include <QString>

// A font of a report column or footer item as templates keep it: the face
// name as written (a Windows name stays as it was), the colour as its text.
struct TKelRepFont {
    QString Name = QStringLiteral("MS Sans Serif");
    QString ColorText = QStringLiteral("clWindowText");
    int Size = 8;
    QChar Pitch = QLatin1Char('d');
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;

    // The font to draw with: a face installed here as it is, a Windows face
    // through the login's mapping.
    QFont Font() const;
    QColor Color() const;
    // Takes face, size and styles from a font chosen in the font dialog.
    void Assign(const QFont& font);
    // "name, size" as the template dialog shows it.
    QString Caption() const;
    bool operator==(const TKelRepFont&) const = default;
};

// The toolkit's default font: what a font text that does not read gives.
TKelRepFont KelDefaultRepFont();
// A new report column's fonts: Tahoma 9 (bold for the title), window text.
TKelRepFont KelColumnTitleFont();
TKelRepFont KelColumnDataFont();

QString FontToText(const TKelRepFont& font);
// Reads a font text; fewer than four commas, or a colour or size that does
// not read, gives the default font.  Style letters b, i, u, s after the
// fourth comma set their style; other letters are skipped.
TKelRepFont TextToFont(const QString& text);

// A colour text: a colour name (clRed, clWindowText…) or the toolkit's
// number (blue, green, red bytes from high to low).  Invalid when neither.
QColor KelColorFromText(const QString& text);
