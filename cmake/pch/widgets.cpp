// The unit the shared build of widgets.h is made with; the set itself is all it holds.
