#include "portal/XMLName.h"

#include <cstring>
#include <ostream>
#include <stdexcept>

namespace portal {

void TXMLName::assign(std::string_view text) {
  if (text.size() > UINT32_MAX) throw std::length_error("an XML name cannot be that long");
  char* characters = nullptr;
  if (!text.empty()) {
    characters = new char[text.size()];
    std::memcpy(characters, text.data(), text.size());
  }
  clear();  // after the copy: `text` may be this name
  fCharacters = characters;
  fSize = static_cast<uint32_t>(text.size());
  fOwn = characters != nullptr;
}

void TXMLName::clear() {
  if (fOwn) delete[] fCharacters;
  fCharacters = nullptr;
  fSize = 0;
  fOwn = false;
}

void TXMLName::Share(const char* characters, std::size_t size) {
  if (size > UINT32_MAX) throw std::length_error("an XML name cannot be that long");
  clear();
  fCharacters = characters;
  fSize = static_cast<uint32_t>(size);
}

std::ostream& operator<<(std::ostream& out, const TXMLName& name) { return out << name.View(); }

}  // namespace portal
