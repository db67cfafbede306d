// A clock for tests of the message loop that moves only when told: the windowing layer's
// (platform/gui/testing), reached as gui::test::TFakeClock.
#pragma once

#include "platform/gui/Forms.h"
#include "platform/gui/testing/GuiTesting.h"
