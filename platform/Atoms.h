// Atoms: small numbers that stand for names, counted per name. The table is the process's: the
// program and its plug-in libraries share one runtime, and no other process looks into our windows,
// so nothing needs a table across processes. Atoms lie in 0xC000..0xFFFF; 0 is never an atom.
// Names are compared without regard to ASCII case. Safe from any thread.
#pragma once

#include <cstdint>
#include <string>

using ATOM = uint16_t;

// The atom of the name, its count raised by one; a new atom with count 1 for a new name. 0 for an
// empty name or when the table is full.
ATOM GlobalAddAtom(const std::string& name);
// The atom of the name without changing its count; 0 when there is none.
ATOM GlobalFindAtom(const std::string& name);
// Lowers the atom's count and removes it at 0. Answers 0 on success and the atom itself when it
// names no atom.
ATOM GlobalDeleteAtom(ATOM atom);
// The name of the atom; empty when it names none.
std::string GlobalGetAtomName(ATOM atom);
