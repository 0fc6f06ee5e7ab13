#pragma once
// Pages of Arabic text as a scanner would deliver them: drawn at 12 pt on a 300 dpi page in Noto Naskh
// Arabic, right to left, thresholded to black and white; and the same with mild noise and a slight skew.
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QStringList>
#include <QTransform>

inline QFont KelOcrTestFont()
{
    QFont font(QStringLiteral("Noto Naskh Arabic UI"));
    font.setPixelSize(12 * 300 / 72); // 12 pt at 300 dpi
    return font;
}

// The words laid out in lines no wider than `width` pixels in the test font.
inline QStringList KelOcrWrapWords(const QStringList& words, int width)
{
    const QFontMetrics metrics(KelOcrTestFont());
    QStringList lines;
    QString line;
    for (const QString& word : words) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
            lines << line;
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

// The lines drawn right-aligned on a white page of `width` pixels with a 150-pixel margin, 1 bit deep.
inline QImage KelOcrRenderLines(const QStringList& lines, int width = 2480)
{
    const QFont font = KelOcrTestFont();
    const int lineHeight = QFontMetrics(font).lineSpacing() * 3 / 2;
    const int margin = 150;
    QImage page(width, 2 * margin + lineHeight * int(lines.size()), QImage::Format_Grayscale8);
    page.fill(Qt::white);
    page.setDotsPerMeterX(qRound(300 / 0.0254));
    page.setDotsPerMeterY(page.dotsPerMeterX());
    QPainter painter(&page);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.setLayoutDirection(Qt::RightToLeft);
    for (qsizetype i = 0; i < lines.size(); ++i)
        painter.drawText(QRect(margin, margin + int(i) * lineHeight, width - 2 * margin, lineHeight),
                         Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextForceRightToLeft, lines.at(i));
    painter.end();
    return page.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::ThresholdDither);
}

// The page turned by `degrees` with a share of its pixels flipped (salt and pepper), as a poor scan.
inline QImage KelOcrNoisy(const QImage& page, double degrees, double flippedShare, quint32 seed)
{
    QImage turned = page.convertToFormat(QImage::Format_Grayscale8)
                        .transformed(QTransform().rotate(degrees), Qt::SmoothTransformation);
    QImage white(turned.size(), QImage::Format_Grayscale8);
    white.fill(Qt::white);
    QPainter painter(&white);
    painter.drawImage(0, 0, turned); // the corners the turn uncovers stay white, not black
    painter.end();
    QRandomGenerator random(seed);
    const qint64 flips = qint64(white.width()) * white.height() * flippedShare;
    for (qint64 i = 0; i < flips; ++i) {
        uchar* pixel = white.scanLine(random.bounded(white.height())) + random.bounded(white.width());
        *pixel = 255 - *pixel;
    }
    white.setDotsPerMeterX(page.dotsPerMeterX());
    white.setDotsPerMeterY(page.dotsPerMeterY());
    return white.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::ThresholdDither);
}
