#pragma once
// Annotation marks in tests: a mark on one line for failure texts, marks compared with their pictures as
// pixels, and a small stamp picture.
#include "imaging/annotate/AnnotationMarksU.h"

#include <QDebug>
#include <QImage>
#include <QMetaType>

// Marks as test data columns.
Q_DECLARE_METATYPE(TAnnotationMark)

inline QString KelDescribeMark(const TAnnotationMark& mark)
{
    QString text;
    QDebug(&text) << mark;
    return text;
}

// A picture that went through a file or a row keeps its pixels, not its pixel format.
inline bool KelSameMark(const TAnnotationMark& a, const TAnnotationMark& b)
{
    TAnnotationMark left = a, right = b;
    left.Picture = right.Picture = QImage();
    return left == right
        && a.Picture.convertToFormat(QImage::Format_RGB32) == b.Picture.convertToFormat(QImage::Format_RGB32);
}

inline QImage KelStampPicture()
{
    QImage picture(9, 6, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(20 * x, 40 * y, 200));
    return picture;
}

#define KEL_VERIFY_SAME_MARK(actual, expected)                                                                         \
    QVERIFY2(KelSameMark(actual, expected),                                                                            \
             qPrintable(QStringLiteral("\nactual   ") + KelDescribeMark(actual) + QStringLiteral("\nexpected ")        \
                        + KelDescribeMark(expected)))
