// Read first by every test binary's batches: the runtime's headers that declare names also found in
// the windowing layer's namespace (HMODULE, HANDLE, the plain string list). Parsed before any test
// file of a batch says `using namespace gui`, they never meet that directive.
#pragma once

#include "base/RT_Classes.h"
#include "common/RT_ApiImports.h"
#include "common/RT_ClientImplementation.h"
#include "common/RT_ClientServerInterface.h"
#include "common/Rt_RuntimeUtils.h"
#include "platform/DynamicLibrary.h"
#include "platform/ExportBinding.h"
#include "platform/SystemInfo.h"
#include "catalog/ServerRecords.h"
