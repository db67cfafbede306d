// An element's name: held inside up to 14 bytes, from the heap beyond, or shared; set from a part of
// itself.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "portal/XMLName.h"

using namespace portal;

namespace {

TEST(XMLName, EveryLengthReadsBackAndSetsFromAPartOfItself) {
  for (size_t length : {0u, 1u, 13u, 14u, 15u, 16u, 40u}) {
    std::string text;
    for (size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
    TXMLName name;
    name = text;
    EXPECT_EQ(name.View(), text) << length;
    EXPECT_EQ(name.size(), length);
    EXPECT_EQ(name.empty(), length == 0);
    EXPECT_EQ(static_cast<std::string>(name), text);
    if (length > 1) {
      name.assign(name.View().substr(1));  // its own characters
      EXPECT_EQ(name, text.substr(1)) << length;
      name.assign(std::string_view(name.data(), name.size() - 1));
      EXPECT_EQ(name, text.substr(1, length - 2)) << length;
    }
    name.clear();
    EXPECT_TRUE(name.empty());
  }
}

TEST(XMLName, AViewWithoutCharactersMakesAnEmptyName) {
  // A comment or a CDATA section has a name of no characters at all: its view has no pointer.
  TXMLName name;
  name = "before";
  name.assign(std::string_view());
  EXPECT_TRUE(name.empty());
  EXPECT_EQ(name.View(), "");
}

TEST(XMLName, SharedCharactersAreReadWhereTheyAreAndNeverChanged) {
  const std::string shared = "LastModifiedDateOfTheRecord";
  TXMLName name;
  name.Share(shared.data(), shared.size());
  EXPECT_EQ(name.data(), shared.data());
  name = "x";
  EXPECT_EQ(name, "x");
  EXPECT_EQ(shared, "LastModifiedDateOfTheRecord");
  name.Share(shared.data(), 4);
  name.assign(name.View());
  EXPECT_NE(name.data(), shared.data()) << "its own copy";
  EXPECT_EQ(name, "Last");
  std::ostringstream out;
  out << name;
  EXPECT_EQ(out.str(), "Last");
}

}  // namespace
