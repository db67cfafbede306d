// The portal library: found only in the System folder, looked for again after a failed call, its
// slots reached through IPortal; and the early start-up step that makes the cache folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "client/EarlyStartup.h"
#include "portal/PortalLibrary.h"
#include "tests/portal/FakePortalControl.h"
#include "tests/preferences/PreferencesTestSupport.h"

namespace {

class PortalLibraryTest : public TPreferencesTest {
 protected:
  // Puts the fake library into a folder under the name the portal library has.
  static void PlaceFake(const std::string& folder) {
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(ZEB_FAKE_PORTAL_LIBRARY, folder + "/KorvanPortalCache.so",
                               std::filesystem::copy_options::overwrite_existing);
  }
};

// The library and its entry stay cached once found, so the steps run in one process in this order.
TEST_F(PortalLibraryTest, FoundInTheSystemFolderOnlyAndAgainAfterAFailedCall) {
  ComPtr<IPortal> portal;
  EXPECT_EQ(S_OK, GetPortalInterface(portal.Put()));
  EXPECT_FALSE(portal);
  EXPECT_EQ("", FindPortalLibraryFile());

  PlaceFake(SystemFolder());
  EXPECT_EQ(SystemFolder() + "KorvanPortalCache.so", FindPortalLibraryFile());
  ASSERT_EQ(S_OK, GetPortalInterface(portal.Put()));
  ASSERT_TRUE(portal);

  ComPtr<IFakePortalControl> control = portal.As<IFakePortalControl>();
  ASSERT_TRUE(control);
  int32_t value = 99;
  EXPECT_EQ(S_OK, portal->IsSignedIn(value));
  EXPECT_EQ(0, value);
  control->SetSignedIn(1);
  control->SetCloudPreferences(-1, -1);
  EXPECT_EQ(S_OK, portal->IsSignedIn(value));
  EXPECT_EQ(1, value);
  EXPECT_EQ(S_OK, portal->GetCloudPreferencesEnabled(value));
  EXPECT_EQ(-1, value);
  EXPECT_EQ(S_OK, portal->GetPreferencesStoredInCloud(value));
  EXPECT_EQ(-1, value);

  std::string message;
  ComPtr<portal::IPRT_Result> result;
  EXPECT_EQ(S_OK, portal->SetCloudPreferencesEnabled(0, message, result.Put()));
  ASSERT_TRUE(result);
  uint8_t success = 0;
  result->GetSuccess(success);
  EXPECT_EQ(1, success);
  EXPECT_EQ(S_OK, portal->GetCloudPreferencesEnabled(value));
  EXPECT_EQ(0, value);
  std::string reserved, address;
  control->SetCloudAddresses("https://up.example", "", -1);
  EXPECT_EQ(S_OK, portal->GetCloudPreferencesDownloadAddress("00:11", reserved, address, value));
  EXPECT_EQ("", address);
  EXPECT_EQ(-1, value);
  EXPECT_EQ(E_NOTIMPL, portal->Reserved16());

  control->SetGetPortalStatus(E_ACCESSDENIED);
  ComPtr<IPortal> again(portal);
  EXPECT_EQ(E_ACCESSDENIED, GetPortalInterface(again.Put()));
  EXPECT_FALSE(again);
  control->SetGetPortalStatus(S_OK);
  EXPECT_EQ(S_OK, GetPortalInterface(again.Put()));
  EXPECT_EQ(portal, again);
  EXPECT_EQ(E_POINTER, GetPortalInterface(nullptr));
}

// A library the loader could find by its search path is not taken: run in a fresh process whose
// LD_LIBRARY_PATH names a folder holding the fake, while the System folder holds none.
TEST_F(PortalLibraryTest, ALibraryOnTheSearchPathIsNotLoaded) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string searched = Path("searched");
  PlaceFake(searched);
  TScopedEnv path("LD_LIBRARY_PATH", searched);
  EXPECT_EXIT(
      {
        ComPtr<IPortal> portal;
        HRESULT status = GetPortalInterface(portal.Put());
        std::_Exit(status == S_OK && !portal ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(PortalLibraryTest, EarlyStartupMakesTheCacheFolderAndThePreferences) {
  UnbindClientAPI();
  const std::string folder = PortalTableCacheFolder();
  EXPECT_EQ(SpecialFolder_KorvanAllUserApplicationData() + "/PortalTableCache", folder);
  EXPECT_EQ(0u, folder.rfind(Root(), 0)) << folder;
  std::filesystem::remove_all(folder);

  RunEarlyStartup();
  EXPECT_TRUE(IsClientAPIBound());
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_TRUE(CallClientAPI_GetOptionsManager());
  FreeSystemPreferences();  // exports through the bound options export
  EXPECT_EQ("s:1", UserValue(ServerKey("Client") + "\\Client Preferences", "Emulate XP Look"));
}

TEST_F(PortalLibraryTest, ACacheFolderThatCannotBeMadeIsReported) {
  const std::string folder = PortalTableCacheFolder();
  std::filesystem::remove_all(folder);
  WriteTestFile(folder, "a file in the way");
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(CreatePortalTableCacheFolder());
  EXPECT_NE(std::string::npos, ::testing::internal::GetCapturedStderr().find("PortalTableCache"));
}

}  // namespace
