// The debugger-output channel. Linux has none, and what is sent here may hold raw outside input
// (session handles, user data), so by default it goes nowhere. Setting the environment variable
// ZEB_DEBUG_OUTPUT to "1" (or calling SetDebugOutputEnabled) writes each text as one line to
// standard error; tests install a capture to see what was sent.
#pragma once

#include <functional>
#include <string_view>

void OutputDebugString(std::string_view text);

void SetDebugOutputEnabled(bool enabled);
bool IsDebugOutputEnabled();

// Receives every text sent while installed, whether or not output is enabled; an empty function
// removes it. Returns the capture that was installed before.
using TDebugOutputCapture = std::function<void(std::string_view)>;
TDebugOutputCapture SetDebugOutputCapture(TDebugOutputCapture capture);
