// Handles that cross the host/server contract as plain pointer-sized numbers: windows, modules and
// wait objects. 0 is "no handle".
#pragma once

#include <cstdint>

using HWND = uintptr_t;
using HMODULE = uintptr_t;
using HANDLE = uintptr_t;
