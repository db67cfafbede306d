// The control atom that the program and its plug-in libraries share. The program and every library
// link one copy of the runtime, so they share one window table and find each other's controls
// without anything being patched or hooked; the atom stays as the named token that the program's
// module start-up creates, that libraries look up, and that the end of the shut-down deletes.
//
// "KorvanControlPtrSharedAtom.21.00" in the process's atom table (platform/Atoms.h).
#pragma once

#include "platform/Atoms.h"

inline constexpr const char* kSharedControlAtomName = "KorvanControlPtrSharedAtom.21.00";

// Module start-up. Called from the program's own code it creates the atom (a box "Cannot create
// control ptr atom" when that fails); from a library's code it looks it up (a box "Cannot find
// control ptr atom" when there is none). Boxes have the caption "Startup Error"; the start-up goes
// on either way.
void CreateSharedAtom();
// Deletes the atom when set and clears it. Called from a library's code it first shows
// "DestroySharedAtoms should be called only from main application module" with the caption
// "Startup Error" (and still deletes, as the program's would).
void DestroySharedAtoms();
// The atom the start-up created or found; 0 before, after DestroySharedAtoms or when it failed.
ATOM SharedControlAtom();
