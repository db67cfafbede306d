// The attributes of an element as a parse reads them (TXMLElement::TAttributeTexts, XMLDocument.h):
// their names and data in one piece of memory beside the element. Shared by the element and the
// reader (XMLReader.cpp) that makes them; used nowhere else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "portal/XMLDocument.h"

namespace portal {

// Attributes as read. After this header, in the same piece of memory: the lengths of each
// attribute's name and data, then their characters, in order.
struct TXMLElement::TAttributeTexts {
  uint32_t Count;
  // A piece of its own (XMLBlockStore.h), freed with the element; else memory of the element's parse,
  // which other elements of it whose attributes were spelt alike may share.
  bool Counted;

  static size_t Size(size_t count, size_t characters) {
    return sizeof(TAttributeTexts) + 2 * count * sizeof(uint32_t) + characters;
  }
  uint32_t* Lengths() { return reinterpret_cast<uint32_t*>(this + 1); }
  const uint32_t* Lengths() const { return reinterpret_cast<const uint32_t*>(this + 1); }
  char* Characters() { return reinterpret_cast<char*>(Lengths() + 2 * Count); }

  // Calls visit(name, data) for each attribute in order until it answers true; whether one did.
  template <class Visit>
  bool Any(Visit&& visit) const {
    const uint32_t* lengths = Lengths();
    const char* at = reinterpret_cast<const char*>(lengths + 2 * Count);
    for (uint32_t a = 0; a < Count; ++a) {
      const std::string_view name(at, lengths[2 * a]);
      at += lengths[2 * a];
      const std::string_view data(at, lengths[2 * a + 1]);
      at += lengths[2 * a + 1];
      if (visit(name, data)) return true;
    }
    return false;
  }
};

}  // namespace portal
