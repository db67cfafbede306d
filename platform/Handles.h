// Handles that cross the host/server contract as pointer-sized values: windows, modules and wait
// objects. 0 (for a window: nullptr) is "no handle".
//
// A window handle is the windowing layer's (platform/gui/Winapi.h names the same type): an opaque
// pointer that only the layer's handle table gives a meaning.
#pragma once

#include <cstdint>

struct HWND__;
using HWND = HWND__*;
using HMODULE = uintptr_t;
using HANDLE = uintptr_t;
