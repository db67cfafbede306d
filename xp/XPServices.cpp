#include "xp/XPServices.h"

#include "platform/FloatingPoint.h"

// Part of the form text-height scaling (xp/edits/XPFormScaling.h), kept here for the runtime.
int GetImageScaleMode() { return 0; }


void ResetFPUControl() { ResetFloatingPointControl(); }
