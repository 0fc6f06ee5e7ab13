#pragma once
// Turning an image by quarter turns.

#include "imaging/ProgressU.h"

class TDibGraphic;

// Turns an image clockwise by a multiple of 90 degrees, pixel for pixel.
class TRotateTransform {
public:
    explicit TRotateTransform(double angle = 90.0) : Angle(angle) {}

    double Angle;
    TProgressEvent OnProgress;

    // Writes the turned source into the destination; the two must be different objects.
    void Apply(const TDibGraphic& source, TDibGraphic& destination) const;
};
