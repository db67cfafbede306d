// Registering the late-bound adapters with the late-binding library: what start-up code calls,
// without the adapter classes themselves (api/ZebDispAdapters.h).
#pragma once

// The 31 service names, then the 31 adapter classes, in table order. Raises for a GUID registered
// before.
void RegisterDispAdapters();

// The one registration of the late-bound adapters, before any server can load: hands the three
// callbacks to the late-binding library (nothing without it; a refusal raises), registers the
// adapters, tells the library the record wrappers' members and installs the cache's clearing for
// the application object's destructor. Only the first successful call does anything.
void RegisterLateBoundAdapters();
