// Temporary folders and environment variables for the tests: a folder removed at the end, an
// environment variable set for a scope, and the user's folders pointed at a folder of the test's
// own.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

// A fresh folder below the test's temporary folder, removed with everything in it at the end.
class TTestFolder {
 public:
  TTestFolder() {
    std::string pattern = testing::TempDir() + "zebtestXXXXXX";
    if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "cannot create a temporary folder";
    FPath = pattern;
  }
  ~TTestFolder() {
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
  }
  const std::string& Path() const { return FPath; }
  std::string operator/(const std::string& relative) const { return FPath + "/" + relative; }

 private:
  std::string FPath;
};

// Sets (or, with nullopt, unsets) an environment variable for the scope.
class TScopedEnv {
 public:
  TScopedEnv(const char* name, std::optional<std::string> value) : FName(name) {
    if (const char* old = ::getenv(name)) FOld = old;
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  ~TScopedEnv() {
    if (FOld)
      ::setenv(FName.c_str(), FOld->c_str(), 1);
    else
      ::unsetenv(FName.c_str());
  }

 private:
  std::string FName;
  std::optional<std::string> FOld;
};

// A fresh folder as the user's folders for the scope: HOME, XDG_CONFIG_HOME, XDG_DATA_HOME,
// XDG_CACHE_HOME and TMPDIR point at home/, config/, data/, cache/ and tmp/ in it (home/ and tmp/
// are made), and are put back at the end, so that nothing a test writes reaches the real user's
// folders or another test program running beside it. The user registry hive lies in it.
class TTestUserFolders {
 public:
  TTestUserFolders()
      : FHome("HOME", FFolder / "home"),
        FConfig("XDG_CONFIG_HOME", FFolder / "config"),
        FData("XDG_DATA_HOME", FFolder / "data"),
        FCache("XDG_CACHE_HOME", FFolder / "cache"),
        FTmp("TMPDIR", FFolder / "tmp") {
    std::filesystem::create_directories(FFolder / "home");
    std::filesystem::create_directories(FFolder / "tmp");
  }
  const std::string& Path() const { return FFolder.Path(); }
  std::string operator/(const std::string& relative) const { return FFolder / relative; }
  std::string UserHive() const { return FFolder / "config/Korvan/registry/user.reg"; }

 private:
  TTestFolder FFolder;
  TScopedEnv FHome, FConfig, FData, FCache, FTmp;
};

inline void WriteTestFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadTestFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
