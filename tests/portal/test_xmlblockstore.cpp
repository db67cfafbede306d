// The memory of a parse: pieces shared under a key within one store, and none outside a scope.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "portal/XMLBlockStore.h"

using namespace portal;

namespace {

TEST(XMLBlockStore, SharedTextsAreOneCopyPerTextAndNeverMixTexts) {
  TXMLBlockStore::TScope scope;
  void* owner = TXMLBlockStore::Allocate(64);
  // Texts of 1 to 24 bytes, and beside each the same text with one byte changed at every place.
  for (size_t length = 1; length <= 24; ++length) {
    const std::string text(length, 'a');
    const char* shared = TXMLBlockStore::SharedTextWithin(owner, text);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(std::string(shared, length), text);
    for (size_t at = 0; at < length; ++at) {
      std::string other = text;
      other[at] = 'b';
      const char* otherShared = TXMLBlockStore::SharedTextWithin(owner, other);
      ASSERT_NE(otherShared, nullptr);
      EXPECT_EQ(std::string(otherShared, length), other) << length << " " << at;
      const char* again = TXMLBlockStore::SharedTextWithin(owner, text);
      EXPECT_EQ(std::string(again, length), text) << length << " " << at;
    }
    EXPECT_EQ(TXMLBlockStore::SharedTextWithin(owner, text), TXMLBlockStore::SharedTextWithin(owner, text));
  }
  EXPECT_EQ(TXMLBlockStore::SharedTextWithin(owner, ""), nullptr) << "an empty text has no copy";

  // Memory under a key is handed out again for the key, and is not the text of the same key.
  bool made = false;
  void* piece = TXMLBlockStore::AllocateSharedWithin(owner, "key", 16, made);
  ASSERT_NE(piece, nullptr);
  EXPECT_TRUE(made);
  std::memset(piece, 7, 16);
  EXPECT_EQ(TXMLBlockStore::AllocateSharedWithin(owner, "key", 16, made), piece);
  EXPECT_FALSE(made);
  const char* text = TXMLBlockStore::SharedTextWithin(owner, "key");
  EXPECT_NE(static_cast<const void*>(text), piece);
  EXPECT_EQ(std::string(text, 3), "key");

  // Many keys, each the start of others ("1", "12", "123"), meet in the same places: memory handed
  // out again is always that of its own key.
  for (int i = 0; i < 3000; ++i) {
    for (const std::string& key : {std::to_string(i), std::to_string(i / 10), std::to_string(i) + "0"}) {
      char* shared = static_cast<char*>(TXMLBlockStore::AllocateSharedWithin(owner, key, 16, made));
      ASSERT_NE(shared, nullptr);
      if (made) std::memcpy(shared, key.c_str(), key.size() + 1);
      else ASSERT_STREQ(shared, key.c_str());
    }
  }
  TXMLBlockStore::Free(owner);
}

TEST(XMLBlockStore, NothingIsSharedOutsideTheParseOrWithHeapMemory) {
  void* heapOwner = TXMLBlockStore::Allocate(64);  // no scope: from the heap
  bool made = false;
  EXPECT_EQ(TXMLBlockStore::SharedTextWithin(heapOwner, "name"), nullptr);
  EXPECT_EQ(TXMLBlockStore::AllocateSharedWithin(heapOwner, "key", 8, made), nullptr);
  {
    TXMLBlockStore::TScope scope;
    EXPECT_EQ(TXMLBlockStore::SharedTextWithin(heapOwner, "name"), nullptr) << "the owner is not the store's";
  }
  TXMLBlockStore::Free(heapOwner);
}

}  // namespace
