// The portal account settings: defaults, the connection mode, "ForceManualLogin", the protected
// password with its older form, the archive's save-blank-restore of the stored value, and the
// discovery address in the machine hive.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/RT_AbstractObject.h"
#include "platform/DataProtection.h"
#include "portal/PortalPreferences.h"
#include "tests/preferences/PreferencesTestSupport.h"

namespace {

// Tests write raw strings into the Account and General keys and read them back raw, so what is
// stored and what the accessors make of it are checked apart.
class PortalPreferencesTest : public TPreferencesTest {
 protected:
  // Returns the stored value with its type prefix: after SetPortalUsername("ann") it gives
  // "s:ann", and a stored empty string gives "s:".
  static std::string Account(const std::string& name) { return UserValue(ServerKey("KorvanPortal") + "\\Account", name); }
  static void SetAccount(const std::string& name, const std::string& value) {
    WriteUserString(ServerKey("KorvanPortal") + "\\Account", name, value);
  }
  static void SetGeneral(const std::string& name, const std::string& value) {
    WriteUserString(ServerKey("KorvanPortal") + "\\General", name, value);
  }
};

TEST_F(PortalPreferencesTest, NothingStoredGivesTheDefaults) {
  EXPECT_TRUE(GetPortalRecordKXSessions());
  EXPECT_FALSE(GetPortalSigninAtStartup());
  EXPECT_FALSE(GetPortalForceManualLogin());
  EXPECT_FALSE(GetPortalRememberPassword());
  EXPECT_FALSE(GetPortalRememberUsername());
  EXPECT_FALSE(GetPortalIAgree());
  EXPECT_EQ("", GetPortalUsername());
  EXPECT_EQ("", GetPortalPassword());
  EXPECT_EQ(eCWK_Connect, GetConnectWithKorvan());
}

TEST_F(PortalPreferencesTest, SettersStoreTheirValues) {
  SetPortalUsername("ann");
  SetPortalRememberPassword(true);
  SetPortalRememberUsername(true);
  SetPortalIAgree(true);
  SetConnectWithKorvan(eCWK_ConnectTemporarily);
  EXPECT_EQ("s:ann", Account("Username"));
  EXPECT_EQ("s:1", Account("RememberPassword"));
  EXPECT_EQ("s:ConnectTemporarily", UserValue(ServerKey("KorvanPortal") + "\\General", "ConnectWithKorvan"));
  EXPECT_EQ("ann", GetPortalUsername());
  EXPECT_TRUE(GetPortalRememberPassword());
  EXPECT_TRUE(GetPortalRememberUsername());
  EXPECT_TRUE(GetPortalIAgree());
  EXPECT_EQ(eCWK_ConnectTemporarily, GetConnectWithKorvan());
  // A number that stands for no mode throws EConvertError, because the mode is stored as text and
  // there is no text for it.
  EXPECT_THROW(SetConnectWithKorvan(static_cast<TConnectWithKorvan>(3)), EConvertError);
}

TEST_F(PortalPreferencesTest, ConnectionModeTexts) {
  // Texts match without regard to case. An unknown or empty text reads as eCWK_Connect, the same
  // answer as when nothing is stored.
  const std::pair<const char*, TConnectWithKorvan> cases[] = {
      {"donotconnect", eCWK_DoNotConnect}, {"CONNECTTEMPORARILY", eCWK_ConnectTemporarily},
      {"Connect", eCWK_Connect},           {"maybe", eCWK_Connect},
      {"", eCWK_Connect},
  };
  for (const auto& [text, mode] : cases) {
    SetGeneral("ConnectWithKorvan", text);
    EXPECT_EQ(mode, GetConnectWithKorvan()) << text;
  }
}

TEST_F(PortalPreferencesTest, ForceManualLoginHidesPasswordAndStartupSignIn) {
  SetPortalPassword("secret");
  SetAccount("SigninAtStartup", "1");
  EXPECT_EQ("secret", GetPortalPassword());
  EXPECT_TRUE(GetPortalSigninAtStartup());
  // The flag takes effect in the getters at the next read. The password and the sign-in flag stay
  // stored and are merely reported as empty and false.
  SetAccount("ForceManualLogin", "True");
  EXPECT_EQ("", GetPortalPassword());
  EXPECT_FALSE(GetPortalSigninAtStartup());
}

TEST_F(PortalPreferencesTest, PasswordIsStoredProtected) {
  SetPortalPassword("pässwort");
  EXPECT_EQ("pässwort", GetPortalPassword());
  const std::string stored = GetPortalStoredPasswordValue();
  // The stored text must be neither the password itself nor its EncryptString form, which is the
  // older way of storing it.
  EXPECT_NE("pässwort", stored);
  EXPECT_NE(EncryptString("pässwort"), stored);
  EXPECT_TRUE(IsProtectedText(stored));
  EXPECT_EQ(std::string::npos, stored.find("pässwort"));

  struct stat info {};
  ASSERT_EQ(0, ::stat(PortalPasswordKeyFile().c_str(), &info));
  // The mask 07777 takes in the special permission bits too, so the mode must be exactly owner
  // read and write.
  EXPECT_EQ(0600u, info.st_mode & 07777);

  // Another user's key (a new key file) does not open it; the stored value stays.
  std::filesystem::remove(PortalPasswordKeyFile());
  // The value stored here is replaced at once by the next line. The call matters for its side
  // effect, a fresh key that did not protect `stored`.
  SetPortalStoredPasswordValue(ProtectUserText("other", PortalPasswordKeyFile()));  // makes a new key
  SetPortalStoredPasswordValue(stored);
  EXPECT_EQ("", GetPortalPassword());
  EXPECT_EQ(stored, GetPortalStoredPasswordValue());

  // An empty password is stored as a plain empty string, not as protected text.
  SetPortalPassword("");
  EXPECT_EQ("s:", Account("Password"));
  EXPECT_EQ("", GetPortalPassword());
}

TEST_F(PortalPreferencesTest, AnUnsafeKeyFileStoresNothing) {
  SetPortalPassword("first");
  const std::string before = GetPortalStoredPasswordValue();
  // Mode 0644 lets group and others read the key. The setter must then throw before it writes, so
  // the first password stays stored, and the message may name the key file but not the password.
  ASSERT_EQ(0, ::chmod(PortalPasswordKeyFile().c_str(), 0644));
  try {
    SetPortalPassword("second");
    ADD_FAILURE() << "no error";
  } catch (const EDataProtectionError& e) {
    EXPECT_NE(std::string::npos, e.Message().find(PortalPasswordKeyFile())) << e.Message();
    EXPECT_EQ(std::string::npos, e.Message().find("second"));
  }
  EXPECT_EQ(before, GetPortalStoredPasswordValue());
}

TEST_F(PortalPreferencesTest, OlderFormIsReadOnceAndStoredProtected) {
  SetPortalStoredPasswordValue(EncryptString("secret"));
  EXPECT_EQ("secret", GetPortalPassword());
  // The first read of the older form also writes the password back as protected text, so the
  // second read goes through the protected form.
  EXPECT_TRUE(IsProtectedText(GetPortalStoredPasswordValue()));
  EXPECT_EQ("secret", GetPortalPassword());

  // Neither form: read as empty, left as it is.
  for (const char* odd : {"not a password", "ABC", "abcd", "ZEBDP1:@@@"}) {
    SetPortalStoredPasswordValue(odd);
    EXPECT_EQ("", GetPortalPassword()) << odd;
    // A value that cannot be decoded must not be rewritten by the read, or the original text would
    // be lost.
    EXPECT_EQ(odd, GetPortalStoredPasswordValue());
  }
}

// What the preference archive does around an export while "ForceManualLogin" is set.
TEST_F(PortalPreferencesTest, StoredValueSurvivesBlankingAndRestoringUnderForceManualLogin) {
  SetPortalPassword("kept");
  SetAccount("ForceManualLogin", "1");
  const std::string saved = GetPortalStoredPasswordValue();
  // GetPortalPassword gives "" while the flag is set, so saving through it would lose the
  // password. The raw accessor still returns the stored text.
  EXPECT_FALSE(saved.empty());
  SetPortalStoredPasswordValue("");
  EXPECT_EQ("s:", Account("Password"));
  SetPortalStoredPasswordValue(saved);
  SetAccount("ForceManualLogin", "0");
  EXPECT_EQ("kept", GetPortalPassword());
}

TEST_F(PortalPreferencesTest, DiscoveryAddressComesFromTheMachineHiveOnly) {
  const std::string key = GetPreferencesKeyPath() + "KorvanPortal\\General";
  EXPECT_EQ("", GetPortalDiscoveryServiceAddress());
  ApplyInstallationFolder();
  EXPECT_FALSE(TRegistry(HKEY_LOCAL_MACHINE).KeyExists(key));  // not created

  WriteUserString(key, "DiscoveryServiceAddress", "http://user.example");
  // A value in the user hive under the same key path is ignored.
  EXPECT_EQ("", GetPortalDiscoveryServiceAddress());
  {
    // The inner block ends the registry object before the getter looks for the value.
    TRegistry machine(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(machine.OpenKey(key, true));
    machine.WriteString("DiscoveryServiceAddress", "https://discovery.example/ds");
  }
  EXPECT_EQ("https://discovery.example/ds", GetPortalDiscoveryServiceAddress());
}

TEST_F(PortalPreferencesTest, TheApplicationObjectsManagerIsUsedWhenThereIsOne) {
  TPreferencesClient client;
  TScopedClient scope(&client);
  // A client whose manager is null raises EOleError; there is no falling back to another manager.
  EXPECT_THROW(GetPortalUsername(), EOleError);  // a client without a manager
  client.OptionsManager = NewInstance<TOptionsManager>();
  EXPECT_EQ(client.OptionsManager, GetPortalOptionsManager());
  SetPortalUsername("via client");
  EXPECT_EQ("via client", GetPortalUsername());
}

}  // namespace
