/*
 * Moves a name between its three storage forms: a setter empties it through clear(), then writes
 * the new form, whose last byte tells a later clear() whether to free.
 */
#include "portal/XMLName.h"

#include <cstring>
#include <ostream>
#include <stdexcept>

namespace portal {

void TXMLName::assign(std::string_view text) {
  if (text.size() > UINT32_MAX) throw std::length_error("an XML name cannot be that long");
  if (text.size() <= kInsideMost) {
    // An empty view may have no characters at all (a comment's or a CDATA section's name).
    char inside[kInsideMost];
    if (!text.empty()) std::memcpy(inside, text.data(), text.size());  // before the clear: `text` may be this name
    clear();
    if (!text.empty()) std::memcpy(fBytes, inside, text.size());
    // With 14 characters, bytes 0 to 13 are full and the count goes in byte 14; byte 15 stays 0,
    // inside.
    fBytes[kInsideSizeAt] = static_cast<char>(text.size());
    return;
  }
  // Copied before clear(), as `text` may view the old heap characters; if new throws, the name is
  // unchanged.
  char* characters = new char[text.size()];
  std::memcpy(characters, text.data(), text.size());
  clear();
  SetFar(characters, text.size(), kHeap);
}

void TXMLName::clear() {
  if (Kind() == kHeap) delete[] Far();
  // Zero bytes read as an empty inside name, so clearing twice frees once.
  std::memset(fBytes, 0, sizeof fBytes);
}

void TXMLName::Share(const char* characters, std::size_t size) {
  if (size > UINT32_MAX) throw std::length_error("an XML name cannot be that long");
  // May free this name's heap characters, so `characters` must not point into them.
  clear();
  SetFar(characters, size, kShared);
}

void TXMLName::SetFar(const char* characters, std::size_t size, char kind) {
  const auto count = static_cast<uint32_t>(size);
  std::memcpy(fBytes, &characters, sizeof characters);
  std::memcpy(fBytes + sizeof characters, &count, sizeof count);
  fBytes[kKindAt] = kind;
}

std::ostream& operator<<(std::ostream& out, const TXMLName& name) { return out << name.View(); }

}  // namespace portal
