/*
 * Keeps a table of counted names in which an atom is 0xC000 plus the index of its slot, so an atom
 * leads to its entry directly while a name is found by scanning the slots. The functions lock the
 * table's one mutex before they touch an entry, after turning away empty names and numbers below
 * the range. A slot whose count falls to 0 becomes free for the next new name.
 */
#include "platform/Atoms.h"

#include <mutex>
#include <vector>

#include "base/RT_Text.h"

namespace {

constexpr ATOM kFirstAtom = 0xC000;
constexpr size_t kTableSize = 0x10000 - kFirstAtom;

// A freed entry stays in the vector: erasing it would shift the later ones and change atoms
// already handed out.
struct TAtomEntry {
  std::string Name;
  uint32_t Count = 0;  // 0: a free slot
};

struct TAtomTable {
  std::mutex Lock;
  std::vector<TAtomEntry> Entries;

  // The slot index of the name; -1 when absent.
  long Find(const std::string& name) const {
    for (size_t i = 0; i < Entries.size(); ++i)
      if (Entries[i].Count > 0 && AsciiSameText(Entries[i].Name, name)) return static_cast<long>(i);
    return -1;
  }
};

TAtomTable& Table() {
  static TAtomTable* table = new TAtomTable;  // outlives every static destructor
  return *table;
}

// No upper check is needed, as a 16-bit atom gives at most index 0x3FFF; callers still compare the
// index with the entries present.
bool SlotOf(ATOM atom, size_t& index) {
  if (atom < kFirstAtom) return false;
  index = static_cast<size_t>(atom - kFirstAtom);
  return true;
}

}  // namespace

ATOM GlobalAddAtom(const std::string& name) {
  if (name.empty()) return 0;
  TAtomTable& t = Table();
  std::lock_guard<std::mutex> guard(t.Lock);
  if (long i = t.Find(name); i >= 0) {
    ++t.Entries[static_cast<size_t>(i)].Count;
    return static_cast<ATOM>(kFirstAtom + i);
  }
  // The lowest free slot is taken: with slots 0 and 2 in use, a new name gets 0xC001.
  size_t slot = 0;
  while (slot < t.Entries.size() && t.Entries[slot].Count > 0) ++slot;
  if (slot >= kTableSize) return 0;
  if (slot == t.Entries.size()) t.Entries.emplace_back();
  t.Entries[slot] = {name, 1};
  return static_cast<ATOM>(kFirstAtom + slot);
}

ATOM GlobalFindAtom(const std::string& name) {
  if (name.empty()) return 0;
  TAtomTable& t = Table();
  std::lock_guard<std::mutex> guard(t.Lock);
  const long i = t.Find(name);
  return i < 0 ? 0 : static_cast<ATOM>(kFirstAtom + i);
}

ATOM GlobalDeleteAtom(ATOM atom) {
  size_t index = 0;
  if (!SlotOf(atom, index)) return atom;
  TAtomTable& t = Table();
  std::lock_guard<std::mutex> guard(t.Lock);
  if (index >= t.Entries.size() || t.Entries[index].Count == 0) return atom;
  if (--t.Entries[index].Count == 0) t.Entries[index].Name.clear();
  return 0;
}

std::string GlobalGetAtomName(ATOM atom) {
  size_t index = 0;
  if (!SlotOf(atom, index)) return {};
  TAtomTable& t = Table();
  std::lock_guard<std::mutex> guard(t.Lock);
  if (index >= t.Entries.size() || t.Entries[index].Count == 0) return {};
  return t.Entries[index].Name;
}
