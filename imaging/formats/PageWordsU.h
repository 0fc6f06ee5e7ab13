#pragma once
// The words recognised on a page, each with its box in the page's pixels: kept with the page's text, and
// written over the page of an exported PDF as its invisible text layer.
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

struct TPageWord {
    QString Text;
    QRect Box; // in pixels of the page the word was read on
    bool operator==(const TPageWord&) const = default;
};

struct TPageWords {
    QSize PageSize; // the page the boxes are measured on
    QList<TPageWord> Words;

    bool IsEmpty() const { return Words.isEmpty() || PageSize.isEmpty(); }
    // The words where they stand on the same page drawn `size` large (a box covers every pixel the
    // word's box reaches into).
    TPageWords ScaledTo(QSize size) const;
    // Without every word whose box meets or touches one of `areas` (in the same pixels).
    TPageWords Outside(const QList<QRect>& areas) const;

    // Compact JSON: {"w":W,"h":H,"words":[[x,y,w,h,"text"],...]}.  What cannot be read is no words.
    QByteArray ToJson() const;
    static TPageWords FromJson(const QByteArray& json);

    bool operator==(const TPageWords&) const = default;
};
