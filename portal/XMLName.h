// The name of an element of the XML document model (XMLDocument.h). It reads as a text view; its
// characters are its own once it is set (a name of up to 14 bytes inside it, a longer one from the
// heap), except in the elements a parse makes, which share one copy of each name they read in the
// parse's memory (XMLBlockStore.h): that copy lives as long as every element of the parse and never
// changes. 16 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

namespace portal {

class TXMLName {
 public:
  TXMLName() = default;
  TXMLName(const TXMLName&) = delete;
  TXMLName& operator=(const TXMLName&) = delete;
  ~TXMLName() { clear(); }

  TXMLName& operator=(std::string_view text) {
    assign(text);
    return *this;
  }
  // The name becomes a copy of `text`.
  void assign(std::string_view text);
  void clear();
  // The name becomes `characters`, which the caller keeps as long as the name may be read.
  void Share(const char* characters, std::size_t size);
  // Whether a name of `size` bytes is held inside, without memory of its own.
  static bool FitsInside(std::size_t size) { return size <= kInsideMost; }

  std::string_view View() const {
    if (Kind() == kInside) return std::string_view(fBytes, static_cast<unsigned char>(fBytes[kInsideSizeAt]));
    return std::string_view(Far(), FarSize());
  }
  operator std::string_view() const { return View(); }
  operator std::string() const { return std::string(View()); }
  const char* data() const { return View().data(); }
  std::size_t size() const { return View().size(); }
  bool empty() const { return size() == 0; }

  friend bool operator==(const TXMLName& name, std::string_view text) { return name.View() == text; }

 private:
  // The last byte tells where the characters are: inside, from the heap, or shared. Inside, the
  // byte before it is their number; elsewhere the first eight bytes point to them and the next
  // four count them.
  enum : char { kInside = 0, kHeap = 1, kShared = 2 };
  static constexpr std::size_t kInsideMost = 14;
  static constexpr std::size_t kInsideSizeAt = 14;
  static constexpr std::size_t kKindAt = 15;

  char Kind() const { return fBytes[kKindAt]; }
  const char* Far() const {
    const char* characters;
    std::memcpy(&characters, fBytes, sizeof characters);
    return characters;
  }
  uint32_t FarSize() const {
    uint32_t size;
    std::memcpy(&size, fBytes + sizeof(const char*), sizeof size);
    return size;
  }
  void SetFar(const char* characters, std::size_t size, char kind);

  alignas(8) char fBytes[16] = {};
};

std::ostream& operator<<(std::ostream& out, const TXMLName& name);

}  // namespace portal
