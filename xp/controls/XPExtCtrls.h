// The XPExtCtrls module of the control library: the arrow buttons (TXPUpDown), the speed buttons
// (TXPSpeedButton and its bases) and the splitter (TXPSplitter), with the images they share
// (xpextctrls::TResourceManager). Callers include this header for the module as a whole.
#pragma once

#include "xp/controls/XPExtCtrlsResources.h"
#include "xp/controls/XPSpeedButtons.h"
#include "xp/controls/XPSplitter.h"
#include "xp/controls/XPUpDown.h"
