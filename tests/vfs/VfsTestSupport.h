// Shared set-up of the virtual file system tests: process-wide managers made with the real library
// search (the test provider libraries lie in "System" beside the test binary), a scratch folder on
// disk, and small file helpers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/Rt_Locations.h"
#include "common/Rt_Util.h"
#include "vfs/VFSManager.h"
#include "vfs/VFSRoutines.h"

class TVFSTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateVFSManagers();
    VFS_IOResult();
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("zeb-vfs-") + test->test_suite_name() + "-" + test->name();
    for (char& c : name)
      if (c == '/') c = '_';
    FScratch = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(FScratch);
    std::filesystem::create_directories(FScratch);
  }

  void TearDown() override {
    FreeVFSManagers();
    std::error_code ec;
    std::filesystem::permissions(FScratch, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(FScratch, ec);
  }

  // The scratch folder with a trailing "/".
  std::string Dir() const { return FScratch.string() + "/"; }

  // Maps a test storage and answers its drive name.
  static std::string Map(const std::string& storage, const std::string& proposedName = "") {
    std::string drive;
    EXPECT_TRUE(VFS_MapVirtualDrive("TESTFS>" + storage, proposedName, drive)) << storage;
    return drive;
  }

  // Helpers also used by plain tests.
 public:
  static void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
  }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Creates a virtual item with content through the record routines.
  static void WriteItem(const std::string& path, const std::string& content);
  static std::string ReadItem(const std::string& path);

 private:
  std::filesystem::path FScratch;
};
