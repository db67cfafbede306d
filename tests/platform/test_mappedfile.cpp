// Files mapped for reading: a regular file's bytes in place, every other kind of path refused with
// its name and the reason.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "platform/MappedFile.h"
#include "tests/support/TestFolders.h"

namespace {

TEST(MappedFile, MapsRegularFilesAndRefusesEverythingElse) {
  TTestFolder folder;
  std::ofstream(folder / "text") << "twelve bytes";
  std::ofstream(folder / "empty");
  const std::string pipe = folder / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);  // no writer: a blocking open would wait for ever
  const struct {
    std::string path;
    const char* content;  // null: refused with the reason
    const char* reason;
  } cases[] = {
      {folder / "text", "twelve bytes", nullptr},
      {folder / "empty", "", nullptr},
      {folder / "missing", nullptr, "No such file"},
      {folder.Path(), nullptr, "it is a folder"},
      {pipe, nullptr, "it is not a regular file"},
  };
  for (const auto& c : cases) {
    platform_files::TMappedFile file;
    std::string error;
    const bool mapped = file.Open(c.path, error);
    EXPECT_EQ(mapped, c.content != nullptr) << c.path << ": " << error;
    EXPECT_EQ(file.IsOpen(), mapped);
    if (mapped) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.Data()), file.Size()), c.content);
    } else {
      EXPECT_EQ(file.Size(), 0u);
      EXPECT_NE(error.find(c.path), std::string::npos) << error;
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
  }
  // A mapping moved to another holder stays one mapping.
  platform_files::TMappedFile first;
  std::string error;
  ASSERT_TRUE(first.Open(folder / "text", error));
  platform_files::TMappedFile second = std::move(first);
  EXPECT_FALSE(first.IsOpen());
  EXPECT_EQ(second.Size(), 12u);
}

}  // namespace
