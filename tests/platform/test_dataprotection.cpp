// Per-user data protection: round trip, a fresh nonce per value, and the key files that are refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/DataProtection.h"
#include "tests/support/TestFolders.h"

namespace {

TEST(DataProtection, SealsWithAFreshNonceAndOpensWithTheSameKeyOnly) {
  TTestFolder folder;
  // Neither the key file nor its folders exist yet; the first call to ProtectUserText makes them.
  const std::string key = folder / "cfg/zeb/user.key";
  const std::string first = ProtectUserText("geheim", key);
  const std::string second = ProtectUserText("geheim", key);
  EXPECT_NE(first, second);
  EXPECT_TRUE(IsProtectedText(first));
  std::string plain;
  EXPECT_TRUE(TryUnprotectUserText(first, key, plain));
  EXPECT_EQ("geheim", plain);
  EXPECT_TRUE(TryUnprotectUserText(ProtectUserText("", key), key, plain));
  EXPECT_EQ("", plain);

  struct stat info {};
  ASSERT_EQ(0, ::stat(key.c_str(), &info));
  // The mask also covers the set-id and sticky bits, so the mode must be exactly 0600.
  EXPECT_EQ(0600u, info.st_mode & 07777);
  EXPECT_EQ(32, info.st_size);

  // Changed text, another key, no key file: nothing opens.
  std::string changed = first;
  char& c = changed[std::string(kProtectedTextPrefix).size() + 10];
  // Swapping in A, or B where an A stood, makes sure that the character really changes.
  c = c == 'A' ? 'B' : 'A';
  EXPECT_FALSE(TryUnprotectUserText(changed, key, plain));
  EXPECT_FALSE(TryUnprotectUserText("geheim", key, plain));
  EXPECT_FALSE(TryUnprotectUserText(first, folder / "missing.key", plain));
  const std::string other = folder / "other.key";
  ProtectUserText("x", other);
  EXPECT_FALSE(TryUnprotectUserText(first, other, plain));
  // The last successful call left this empty, so the failed ones have put no text into it.
  EXPECT_EQ("", plain);
}

TEST(DataProtection, RefusesKeyFilesOthersCouldReadOrThatAreNotOneKey) {
  TTestFolder folder;
  const std::string key = folder / "user.key";
  const std::string sealed = ProtectUserText("s", key);
  struct Case {
    const char* what;
    std::function<void()> spoil;
  };
  // Each case spoils one property of a good key file. The link points to a file that would be
  // accepted under its own name, and the short file keeps 16 of its 32 bytes.
  const Case cases[] = {
      {"group-readable", [&] { ::chmod(key.c_str(), 0640); }},
      {"world-writable", [&] { ::chmod(key.c_str(), 0602); }},
      {"short", [&] { ::truncate(key.c_str(), 16); }},
      {"a link", [&] {
         std::filesystem::rename(key, folder / "real.key");
         std::filesystem::create_symlink(folder / "real.key", key);
       }},
      {"a folder", [&] {
         std::filesystem::remove(key);
         std::filesystem::create_directory(key);
       }},
  };
  for (const Case& c : cases) {
    // remove_all deletes a link and not its target, so the real file needs a call of its own.
    std::filesystem::remove_all(key);
    std::filesystem::remove_all(folder / "real.key");
    // A fresh, acceptable key each time, so that only the spoiling can cause the refusal.
    ProtectUserText("make", key);
    c.spoil();
    std::string plain;
    try {
      ProtectUserText("secret", key);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const EDataProtectionError& e) {
      EXPECT_NE(std::string::npos, e.Message().find(key)) << c.what << ": " << e.Message();
      EXPECT_EQ(std::string::npos, e.Message().find("secret")) << c.what;
    }
    // A refused key file raises, unlike a wrong or missing key, which only returns false.
    EXPECT_THROW(TryUnprotectUserText(sealed, key, plain), EDataProtectionError) << c.what;
  }
}

TEST(DataProtection, RefusesAKeyFileOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand the file to another user";
  TTestFolder folder;
  const std::string key = folder / "user.key";
  ProtectUserText("make", key);
  // The mode stays 0600, so the owner alone is what gets the file refused.
  ASSERT_EQ(0, ::chown(key.c_str(), 4242, 4242));
  EXPECT_THROW(ProtectUserText("secret", key), EDataProtectionError);
}

}  // namespace
