#pragma once
// The imaging kit's failure type.

#include "base/KelErrorU.h"

// The failure type of the imaging kit: one of the project's errors, so the
// command path reports it like any other.
class EImagingError : public EKelError {
public:
    using EKelError::EKelError;
};

// A file the kit refuses to decode: its bytes are no picture of a format its name
// and type admit (or decoding it failed), or a page passes the size limits.
// The message names the file.
class EImageRefused : public EImagingError {
public:
    enum TReason { Damaged = 1, TooLarge = 2 };

    EImageRefused(TReason reason, const QString& fileName) : EImagingError(Text(reason, fileName)), Reason(reason) {}

    static QString Text(TReason reason, const QString& fileName)
    {
        return reason == TooLarge ? QStringLiteral("الملف \"%1\" تالف أو أكبر من الحد المسموح به للصور").arg(fileName)
                                  : QStringLiteral("الملف \"%1\" تالف ولا يمكن فتحه").arg(fileName);
    }

    const TReason Reason;
};
