#pragma once
// How the kit's long operations report their progress.

#include <functional>

// Reports how far a long operation is, in percent; 100 or more means done.
using TProgressEvent = std::function<void(int percent)>;
