#include "gui/GUIIconLibrary.h"

#include <gtest/gtest.h>

namespace {

TEST(IconLibrary, DuplicateIDsAreRefused) {
  TIconLibrary icons;
  icons.AddIcon("SCH", "SchIcon", "/a/Sch.dll");
  EXPECT_THROW(icons.AddIcon("sch", "Other", "/b"), EIconLibraryError);
  EXPECT_EQ(icons.Count(), 1);
  ASSERT_NE(icons.FindIcon("Sch"), nullptr);
  EXPECT_EQ(icons.FindIcon("Sch")->FilePath, "/a/Sch.dll");
  EXPECT_FALSE(icons.HasIcon("PCB"));
}

}  // namespace
