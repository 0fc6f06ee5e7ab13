#pragma once
// The imaging kit's failure type.

#include "base/KelErrorU.h"

// The failure type of the imaging kit: one of the project's errors, so the
// command path reports it like any other.
class EImagingError : public EKelError {
public:
    using EKelError::EKelError;
};

// A reader's refusal of a document that opens only with a password.
class EImageLocked : public EImagingError {
public:
    using EImagingError::EImagingError;
};

// A file the kit refuses to decode: its bytes are no picture of a format its name
// and type admit (or decoding it failed), a page passes the size limits, or the
// document needs a password.  The message names the file.
class EImageRefused : public EImagingError {
public:
    enum TReason { Damaged = 1, TooLarge = 2, Locked = 3 };

    EImageRefused(TReason reason, const QString& fileName) : EImagingError(Text(reason, fileName)), Reason(reason) {}

    static QString Text(TReason reason, const QString& fileName)
    {
        if (reason == Locked)
            return QStringLiteral("الملف \"%1\" محمي بكلمة مرور ولا يمكن فتحه").arg(fileName);
        return reason == TooLarge ? QStringLiteral("الملف \"%1\" تالف أو أكبر من الحد المسموح به للصور").arg(fileName)
                                  : QStringLiteral("الملف \"%1\" تالف ولا يمكن فتحه").arg(fileName);
    }

    const TReason Reason;
};
