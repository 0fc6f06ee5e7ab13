/*
 * Scales, filters and serialises the recognised words of a page. ScaledTo and Outside each build a
 * new TPageWords and leave this one untouched. ToJson and FromJson turn the page size and the
 * words into compact JSON and back, each word stored as an array of its box's four numbers
 * followed by its text.
 */
#include "imaging/formats/PageWordsU.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

TPageWords TPageWords::ScaledTo(QSize size) const
{
    // An empty set (no words, or a page of zero size) is not scaled, because PageSize is the
    // divisor below. The result keeps the requested size and has no words.
    if (IsEmpty())
        return {size, {}};
    if (size == PageSize)
        return *this;
    // Each axis scales on its own. For example, a 1000 x 2000 page drawn 500 x 500 gives x = 0.5
    // and y = 0.25, so a box at (100, 400) that is 40 x 80 becomes a box at (50, 100) that is 20 x
    // 20.
    const double x = double(size.width()) / PageSize.width();
    const double y = double(size.height()) / PageSize.height();
    TPageWords scaled {size, {}};
    scaled.Words.reserve(Words.size());
    for (const TPageWord& word : Words) {
        const QRectF box(word.Box.x() * x, word.Box.y() * y, word.Box.width() * x, word.Box.height() * y);
        // toAlignedRect gives the smallest whole-pixel rectangle that holds the scaled box, so a
        // fractional edge takes the whole pixel it reaches into.
        scaled.Words.append({word.Text, box.toAlignedRect()});
    }
    return scaled;
}

TPageWords TPageWords::Outside(const QList<QRect>& areas) const
{
    TPageWords kept {PageSize, {}};
    for (const TPageWord& word : Words) {
        // Grown by a pixel each way, so that a box that only borders the word takes it too.
        const QRect reach = word.Box.adjusted(-1, -1, 1, 1);
        if (std::none_of(areas.begin(), areas.end(), [&reach](const QRect& area) { return reach.intersects(area); }))
            kept.Words.append(word);
    }
    return kept;
}

QByteArray TPageWords::ToJson() const
{
    QJsonArray words;
    for (const TPageWord& word : Words)
        words.append(QJsonArray {word.Box.x(), word.Box.y(), word.Box.width(), word.Box.height(), word.Text});
    const QJsonObject page {{QStringLiteral("w"), PageSize.width()},
                            {QStringLiteral("h"), PageSize.height()},
                            {QStringLiteral("words"), words}};
    return QJsonDocument(page).toJson(QJsonDocument::Compact);
}

TPageWords TPageWords::FromJson(const QByteArray& json)
{
    const QJsonObject page = QJsonDocument::fromJson(json).object();
    TPageWords read {QSize(page.value(QStringLiteral("w")).toInt(), page.value(QStringLiteral("h")).toInt()), {}};
    for (const QJsonValue& value : page.value(QStringLiteral("words")).toArray()) {
        const QJsonArray word = value.toArray();
        // Entries of any other shape, or without a string as the fifth element, are skipped.
        // Non-numeric coordinates read as 0. Input that is not a JSON object gives a zero size and
        // no words.
        if (word.size() == 5 && word.at(4).isString())
            read.Words.append({word.at(4).toString(),
                               QRect(word.at(0).toInt(), word.at(1).toInt(), word.at(2).toInt(), word.at(3).toInt())});
    }
    return read;
}
