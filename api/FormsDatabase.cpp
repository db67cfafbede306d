/*
 * Reads a little-endian file of translated form texts into sorted lists and looks names up in them
 * by binary search. A caller reads the directory first, finds a form's offset in it, then has
 * ReadTranslatedForm seek there and load the form, which loads its components, which load their
 * properties. All of them share one cursor that moves forward as it reads, so the order of the
 * read calls must match the file layout exactly. Damage raises an exception from the cursor.
 */
#include "api/FormsDatabase.h"

#include <algorithm>

#include "base/RT_Text.h"

namespace {

template <class List>
void SortByName(List& list) {
  // The stable sort keeps entries with equal names in file order, so FindByName, which lands on
  // the first of them, answers the one that came first in the file.
  std::stable_sort(list.begin(), list.end(),
                   [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
}

// The first entry of that name in a list sorted by SortByName; end when none.
template <class List>
auto FindByName(const List& list, std::string_view name) {
  // Needs the order made by SortByName with the same CompareText; in a list sorted otherwise the
  // search could miss names that are there.
  auto it = std::lower_bound(list.begin(), list.end(), name,
                             [](const auto& entry, std::string_view n) { return CompareText(entry.first, n) < 0; });
  return (it != list.end() && CompareText(it->first, name) == 0) ? it : list.end();
}

// The smallest string: its length byte.
constexpr uint64_t kMinStringSize = 1;

}  // namespace

TFormsDatabaseCursor::TFormsDatabaseCursor(std::string fileName, uint64_t size, TFormsDatabaseReadAt readAt)
    : FFileName(std::move(fileName)), FSize(size), FReadAt(std::move(readAt)) {}

void TFormsDatabaseCursor::Fail(const std::string& what) const {
  throw EFormsDatabaseError("The forms database \"" + FFileName + "\" is damaged: " + what);
}

void TFormsDatabaseCursor::Seek(int64_t position) {
  // The position equal to the size is allowed: it is the end of the file, where only a zero-length
  // read succeeds. This keeps FPosition at or below FSize, so Remaining cannot wrap.
  if (position < 0 || static_cast<uint64_t>(position) > FSize)
    Fail("offset " + std::to_string(position) + " lies outside its " + std::to_string(FSize) + " bytes");
  FPosition = static_cast<uint64_t>(position);
}

void TFormsDatabaseCursor::ReadBytes(void* buffer, std::size_t count) {
  if (count > Remaining())
    Fail("it ends at byte " + std::to_string(FSize) + " inside a value that needs " + std::to_string(count) +
         " bytes at " + std::to_string(FPosition));
  // A zero-length read, as for an empty text, never reaches the reader function. The position
  // moves only after a successful read.
  if (count && !FReadAt(FPosition, buffer, count)) Fail("it cannot be read at byte " + std::to_string(FPosition));
  FPosition += count;
}

int32_t TFormsDatabaseCursor::ReadInt32() {
  unsigned char bytes[4];
  ReadBytes(bytes, 4);
  // Built byte by byte, so the result does not depend on the machine's byte order: 01 02 00 00
  // gives 1 + 2 * 256 = 513.
  return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                              static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

// The length counts UTF-16 code units, not bytes: "OK" is stored as 02 4F 00 4B 00. The result is
// UTF-8, so its size can differ from that length.
std::string TFormsDatabaseCursor::ReadString() {
  unsigned char shortLength = 0;
  ReadBytes(&shortLength, 1);
  int64_t length = shortLength;
  if (shortLength == 255) length = ReadInt32();
  // Only the 4-byte form can be negative, so FPosition - 4 is where that length began.
  if (length < 0) Fail("a text length of " + std::to_string(length) + " at byte " + std::to_string(FPosition - 4));
  // Halving the remainder instead of doubling the length avoids overflow, and the test comes
  // before the buffer is allocated. With 9 bytes left, 4 characters pass and 5 fail.
  if (static_cast<uint64_t>(length) > Remaining() / 2)
    Fail("a text of " + std::to_string(length) + " characters at byte " + std::to_string(FPosition) +
         " runs past its end");
  std::vector<unsigned char> bytes(static_cast<std::size_t>(length) * 2);
  ReadBytes(bytes.data(), bytes.size());
  return Utf16LeToUtf8(bytes.data(), static_cast<std::size_t>(length));
}

uint32_t TFormsDatabaseCursor::ReadCount(uint64_t minEntrySize) {
  const int32_t count = ReadInt32();
  if (count < 0) Fail("a count of " + std::to_string(count) + " at byte " + std::to_string(FPosition - 4));
  // Bounds the count before callers reserve memory for it. With 10 bytes left and entries of at
  // least 2 bytes, 5 is accepted and 6 raises. minEntrySize must not be 0, as it is the divisor.
  if (static_cast<uint64_t>(count) > Remaining() / minEntrySize)
    Fail("a count of " + std::to_string(count) + " at byte " + std::to_string(FPosition - 4) +
         " is more than its remaining " + std::to_string(Remaining()) + " bytes hold");
  return static_cast<uint32_t>(count);
}

// The pointer refers into the list itself, so it is good only while the component lives and is not
// loaded again.
const TTranslatedProperty* TTranslatedComponent::GetProperty(std::string_view name) const {
  auto it = FindByName(FProperties, name);
  return it == FProperties.end() ? nullptr : &it->second;
}

void TTranslatedComponent::LoadFromStream(TFormsDatabaseCursor& cursor) {
  // The smallest property is two empty strings, one length byte each.
  const uint32_t count = cursor.ReadCount(2 * kMinStringSize);
  FProperties.clear();
  FProperties.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    std::string key = cursor.ReadString();
    TTranslatedProperty property;
    property.TranslatedValue = cursor.ReadString();
    FProperties.emplace_back(std::move(key), std::move(property));
  }
  // Sorted only after the last entry is in; a read that raises halfway leaves a partial, unsorted
  // list behind.
  SortByName(FProperties);
}

const TTranslatedComponent* TTranslatedForm::GetComponent(std::string_view name) const {
  auto it = FindByName(FComponents, name);
  return it == FComponents.end() ? nullptr : it->second.get();
}

void TTranslatedForm::LoadFromStream(TFormsDatabaseCursor& cursor) {
  // A component: its name and at least its property count.
  const uint32_t count = cursor.ReadCount(kMinStringSize + 4);
  FComponents.clear();
  FComponents.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    std::string name = cursor.ReadString();
    auto component = std::make_unique<TTranslatedComponent>();
    // Must consume exactly one component record, because the next component's name is read from
    // where the cursor then stands.
    component->LoadFromStream(cursor);
    FComponents.emplace_back(std::move(name), std::move(component));
  }
  SortByName(FComponents);
}

TFormsDirectory ReadFormsDirectory(TFormsDatabaseCursor& cursor) {
  cursor.Seek(0);
  // The smallest directory entry is an empty name and its 4-byte offset, 5 bytes. The offsets are
  // not checked here but by Seek, when a form is read.
  const uint32_t count = cursor.ReadCount(kMinStringSize + 4);
  TFormsDirectory directory;
  directory.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    std::string name = cursor.ReadString();
    const int32_t offset = cursor.ReadInt32();
    directory.emplace_back(std::move(name), offset);
  }
  SortByName(directory);
  return directory;
}

// Leaves offset untouched when the form is not found.
bool FindFormOffset(const TFormsDirectory& directory, std::string_view formName, int32_t& offset) {
  auto it = FindByName(directory, formName);
  if (it == directory.end()) return false;
  offset = it->second;
  return true;
}

std::unique_ptr<TTranslatedForm> ReadTranslatedForm(TFormsDatabaseCursor& cursor, int32_t offset) {
  cursor.Seek(offset);
  auto form = std::make_unique<TTranslatedForm>();
  form->LoadFromStream(cursor);
  return form;
}
