// Files mapped for reading: a regular file's bytes in place, every other kind of path refused with
// its name and the reason; and memory taken from the system in whole pages.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstddef>
#include <new>
#include <string>

#include "platform/MappedFile.h"
#include "tests/support/TestFolders.h"
#include "platform/PageMemory.h"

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

TEST(PageMemory, BlocksComeZeroedAndWritableAndRefusalsThrow) {
  constexpr std::size_t kSize = 3 * 4096 + 100;  // not a whole number of pages
  auto* block = static_cast<unsigned char*>(platform_memory::AllocatePages(kSize));
  ASSERT_NE(block, nullptr);
  std::size_t nonZero = 0;
  for (std::size_t i = 0; i < kSize; ++i) nonZero += block[i] != 0;
  EXPECT_EQ(nonZero, 0u);
  block[0] = 1;
  block[kSize - 1] = 2;
  EXPECT_EQ(block[0] + block[kSize - 1], 3);
  platform_memory::FreePages(block, kSize);
  platform_memory::FreePages(nullptr, kSize);

  EXPECT_THROW(platform_memory::AllocatePages(0), std::bad_alloc);
  EXPECT_THROW(platform_memory::AllocatePages(std::size_t{1} << 62), std::bad_alloc);
}

}  // namespace
