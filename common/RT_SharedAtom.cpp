/*
 * Keeps one named atom in a process-wide atomic variable: start-up stores it, shut-down swaps in
 * 0, and both first ask whether the program or a library called them.
 */
#include "common/RT_SharedAtom.h"

#include <atomic>

#include "common/Rt_RuntimeUtils.h"
#include "platform/DynamicLibrary.h"

namespace {

std::atomic<ATOM> gSharedAtom{0};

}  // namespace

// The caller's return address tells whose code called: the program's or a library's.
__attribute__((noinline)) void CreateSharedAtom() {
  // Relies on noinline: inlined, level 0 would be the return address of the caller's own caller.
  const bool fromProgram = IsAddressInProgram(__builtin_return_address(0));
  const ATOM atom = fromProgram ? GlobalAddAtom(kSharedControlAtomName) : GlobalFindAtom(kSharedControlAtomName);
  if (atom == 0) {
    ShowErrorBox(fromProgram ? "Cannot create control ptr atom" : "Cannot find control ptr atom", "Startup Error");
    return;
  }
  gSharedAtom.store(atom);
}

__attribute__((noinline)) void DestroySharedAtoms() {
  if (!IsAddressInProgram(__builtin_return_address(0)))
    ShowErrorBox("DestroySharedAtoms should be called only from main application module", "Startup Error");
  // Taking the value and clearing it is one step, so a second call deletes nothing.
  if (const ATOM atom = gSharedAtom.exchange(0)) GlobalDeleteAtom(atom);
}

ATOM SharedControlAtom() { return gSharedAtom.load(); }
