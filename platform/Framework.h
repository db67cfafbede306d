// The class-library objects the runtime builds on: components, data modules, actions, timers, the
// application with its message loop and idle event, calls posted to the loop, and the clock behind
// every time of the loop. They are the windowing layer's (namespace gui); callers name them through
// the alias fw (fw::TTimer, fw::Application).
#pragma once

#include "platform/gui/ActnList.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

namespace fw = gui;
