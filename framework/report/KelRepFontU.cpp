/*
 * Turns colour texts into QColors and moves report fonts between their stored one-line text, the
 * QFont they draw with and the font dialog's choice. KelColorFromText accepts a name from the
 * table, a decimal number or a "$" hexadecimal number. Color and TextToFont both rely on it: Color
 * falls back to black, and TextToFont falls back to the default font. TextToFont reads the fields
 * in the order FontToText writes them: name, colour text, size, pitch letter, then style letters.
 */
#include "framework/report/KelRepFontU.h"

#include "core/KelFontsU.h"

#include <QFontDatabase>
#include <QStringList>

#include <array>
#include <limits>

namespace {
struct NamedColor {
    const char* name;
    QRgb rgb;
};

// The toolkit's colour names; the system colours take the look they have on
// a default desktop.
constexpr std::array<NamedColor, 23> namedColors {{
    {"clWindowText", 0x000000},  {"clBlack", 0x000000},    {"clMaroon", 0x800000},    {"clGreen", 0x008000},
    {"clOlive", 0x808000},       {"clNavy", 0x000080},     {"clPurple", 0x800080},    {"clTeal", 0x008080},
    {"clGray", 0x808080},        {"clSilver", 0xC0C0C0},   {"clRed", 0xFF0000},       {"clLime", 0x00FF00},
    {"clYellow", 0xFFFF00},      {"clBlue", 0x0000FF},     {"clFuchsia", 0xFF00FF},   {"clAqua", 0x00FFFF},
    {"clWhite", 0xFFFFFF},       {"clWindow", 0xFFFFFF},   {"clBtnFace", 0xF0F0F0},   {"clBtnText", 0x000000},
    {"clCaptionText", 0x000000}, {"clGrayText", 0x6D6D6D}, {"clHighlight", 0x0078D7},
}};

// The toolkit's system colours are numbers with the high byte set; their low
// byte picks the colour (8 is window text).
QColor systemColor(quint32 value)
{
    // Only the low byte is looked at. For example, any value whose low byte is 15 gives 0xF0F0F0
    // whatever its other bytes hold, and a low byte not listed here gives black.
    switch (value & 0xFF) {
    case 5:
        return QColor(QRgb(0xFFFFFF));
    case 15:
        return QColor(QRgb(0xF0F0F0));
    case 13:
        return QColor(QRgb(0x0078D7));
    case 17:
        return QColor(QRgb(0x6D6D6D));
    default:
        return QColor(QRgb(0x000000));
    }
}
} // namespace

QColor KelColorFromText(const QString& text)
{
    // Names compare without case after trimming, so " clred " gives the same colour as "clRed".
    const QString name = text.trimmed();
    for (const NamedColor& color : namedColors)
        if (name.compare(QLatin1String(color.name), Qt::CaseInsensitive) == 0)
            return QColor(color.rgb);
    bool ok = false;
    // A leading "$" reads the rest as hexadecimal, otherwise the text is read as decimal; either
    // way a non-number leaves ok false and the result invalid.
    const qint64 number = name.startsWith(QLatin1Char('$')) ? name.mid(1).toLongLong(&ok, 16) : name.toLongLong(&ok);
    // The range admits both signed and unsigned 32-bit values. A negative number keeps its 32-bit
    // pattern, whose top bit is set, so it always reaches systemColor.
    if (!ok || number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<quint32>::max())
        return QColor();
    const auto value = quint32(number);
    // Any nonzero high byte marks a system colour; only the remaining three bytes are read as a
    // colour.
    if (value & 0xFF000000u)
        return systemColor(value);
    // The low byte is red, the next green and the third blue: "$0000FF" gives value 0xFF and so
    // pure red, while "$FF0000" gives pure blue.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

QFont TKelRepFont::Font() const
{
    QFont font;
    // An installed face is used as written, with two fallback families behind it for glyphs it
    // lacks.
    if (QFontDatabase::hasFamily(Name)) {
        font.setFamilies({Name, QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans Arabic UI")});
        font.setPointSize(Size);
        font.setBold(Bold);
    } else {
        // A face not installed here goes through KelFont with its size and boldness; the styles
        // below apply on either path.
        font = KelFont(Name, Size, Bold);
    }
    font.setItalic(Italic);
    font.setUnderline(Underline);
    font.setStrikeOut(StrikeOut);
    // Only 'f' asks for fixed pitch; 'd' and any other letter leave the QFont default.
    if (Pitch == QLatin1Char('f'))
        font.setFixedPitch(true);
    return font;
}

QColor TKelRepFont::Color() const
{
    const QColor color = KelColorFromText(ColorText);
    // An unreadable colour text draws black, so callers never get an invalid colour.
    return color.isValid() ? color : QColor(Qt::black);
}

void TKelRepFont::Assign(const QFont& font)
{
    Name = font.family();
    // pointSize is -1 for a font sized in pixels; in that case the stored size stays as it was.
    Size = font.pointSize() > 0 ? font.pointSize() : Size;
    Bold = font.bold();
    Italic = font.italic();
    Underline = font.underline();
    StrikeOut = font.strikeOut();
}

QString TKelRepFont::Caption() const
{
    // For example, Tahoma at 9 shows as "Tahoma, 9".
    return Name + QStringLiteral(", ") + QString::number(Size);
}

TKelRepFont KelDefaultRepFont()
{
    return TKelRepFont();
}

TKelRepFont KelColumnTitleFont()
{
    TKelRepFont font;
    font.Name = QStringLiteral("Tahoma");
    font.Size = 9;
    font.Bold = true;
    return font;
}

TKelRepFont KelColumnDataFont()
{
    // Built from the title font, so the two differ only in boldness.
    TKelRepFont font = KelColumnTitleFont();
    font.Bold = false;
    return font;
}

QString FontToText(const TKelRepFont& font)
{
    QString styles;
    if (font.Bold)
        styles += QLatin1Char('b');
    if (font.Italic)
        styles += QLatin1Char('i');
    if (font.Underline)
        styles += QLatin1Char('u');
    if (font.StrikeOut)
        styles += QLatin1Char('s');
    // For example, bold Tahoma 9 in clWindowText with pitch 'd' gives "Tahoma,clWindowText,9,d,b".
    // A font with no style gives an empty last part after the fourth comma.
    return QStringList {font.Name, font.ColorText, QString::number(font.Size), QString(font.Pitch), styles}.join(
        QLatin1Char(','));
}

TKelRepFont TextToFont(const QString& text)
{
    // Only the first four commas part the text: a style part may hold more.
    QStringList parts;
    qsizetype start = 0;
    // Exactly four parts are cut. For example, "Arial,clRed,10" has only two commas and yields the
    // default font.
    for (int comma = 0; comma < 4; ++comma) {
        const qsizetype at = text.indexOf(QLatin1Char(','), start);
        if (at < 0)
            return KelDefaultRepFont();
        parts << text.mid(start, at - start);
        start = at + 1;
    }
    const QString styles = text.mid(start);
    bool sizeOk = false;
    const int size = parts.at(2).trimmed().toInt(&sizeOk);
    // A zero or negative size fails here as well as a non-number; the colour text is only checked,
    // and it is stored below as written but trimmed.
    if (!sizeOk || size <= 0 || !KelColorFromText(parts.at(1)).isValid())
        return KelDefaultRepFont();
    TKelRepFont font;
    font.Name = parts.at(0).trimmed();
    font.ColorText = parts.at(1).trimmed();
    font.Size = size;
    const QString pitch = parts.at(3).trimmed();
    // An empty pitch part becomes 'd'; of a longer part, only the first character is kept.
    font.Pitch = pitch.isEmpty() ? QLatin1Char('d') : pitch.at(0);
    // Letters count anywhere in the tail, so "bi" and "ib" both give bold italic, and a repeated
    // letter changes nothing.
    font.Bold = styles.contains(QLatin1Char('b'));
    font.Italic = styles.contains(QLatin1Char('i'));
    font.Underline = styles.contains(QLatin1Char('u'));
    font.StrikeOut = styles.contains(QLatin1Char('s'));
    return font;
}
