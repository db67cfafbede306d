// The name of an element of the XML document model (XMLDocument.h). It reads as a text view; its
// characters are its own (from the heap) once it is set, except in the elements a parse makes,
// which share one copy of each name they read in the parse's memory (XMLBlockStore.h): that copy
// lives as long as every element of the parse and never changes. 16 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace portal {

class TXMLName {
 public:
  TXMLName() = default;
  TXMLName(const TXMLName&) = delete;
  TXMLName& operator=(const TXMLName&) = delete;
  ~TXMLName() {
    if (fOwn) delete[] fCharacters;
  }

  TXMLName& operator=(std::string_view text) {
    assign(text);
    return *this;
  }
  // The name becomes a copy of `text`.
  void assign(std::string_view text);
  void assign(const char* characters, std::size_t size) { assign(std::string_view(characters, size)); }
  void clear();
  // The name becomes `characters`, which the caller keeps as long as the name may be read.
  void Share(const char* characters, std::size_t size);

  std::string_view View() const { return std::string_view(fCharacters ? fCharacters : "", fSize); }
  operator std::string_view() const { return View(); }
  operator std::string() const { return std::string(View()); }
  const char* data() const { return View().data(); }
  std::size_t size() const { return fSize; }
  bool empty() const { return fSize == 0; }

  friend bool operator==(const TXMLName& name, std::string_view text) { return name.View() == text; }

 private:
  const char* fCharacters = nullptr;
  uint32_t fSize = 0;
  bool fOwn = false;  // fCharacters came from new[]
};

std::ostream& operator<<(std::ostream& out, const TXMLName& name);

}  // namespace portal
