// New unique identifiers: random (version 4) GUIDs from the system's random source.
#pragma once

#include "platform/ComBase.h"

// Raises Exception when the system gives no random bytes.
GUID CreateRandomGuid();
