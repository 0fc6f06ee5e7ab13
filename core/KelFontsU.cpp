#include "core/KelFontsU.h"

#include <QStringList>

QFont KelFont(const QString& layoutFamily, int pointSize, bool bold)
{
    // Display faces (titles) look best in Noto; the small interface faces
    // (Tahoma, MS Sans Serif, Verdana) in DejaVu Sans, which is compact.
    static const QStringList displayFaces = {QStringLiteral("Simplified Arabic"), QStringLiteral("Arial")};
    const QString noto = QStringLiteral("Noto Sans Arabic UI");
    const QString dejavu = QStringLiteral("DejaVu Sans");
    QFont font;
    if (displayFaces.contains(layoutFamily, Qt::CaseInsensitive))
        font.setFamilies({noto, dejavu});
    else
        font.setFamilies({dejavu, noto});
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}
