/*
 * Reads and writes the portal settings through typed helpers over the options storage. Each helper
 * call fetches a fresh reader or writer from GetPortalOptionsManager, and OleCheck turns a failing
 * status into an exception. The password takes a longer path: its stored text is recognised by
 * form, opened, and moved to the protected form when it is found in the older one. The discovery
 * address bypasses the options storage and comes straight from the registry.
 */
#include "portal/PortalPreferences.h"

#include <array>

#include "common/RT_AbstractObject.h"
#include "base/RT_Exceptions.h"
#include "base/RT_Text.h"
#include "common/Rt_Locations.h"
#include "platform/DataProtection.h"
#include "platform/Registry.h"
#include "preferences/OptionsManager.h"

namespace {

constexpr const char* kServerName = "KorvanPortal";
constexpr const char* kAccount = "Account";
constexpr const char* kGeneral = "General";
constexpr const char* kPassword = "Password";
// Indexed by the TConnectWithKorvan value, so the order must match the enumeration: 0, 1, 2.
// Changing a text makes settings already stored under it read as eCWK_Connect.
constexpr std::array<const char*, 3> kConnectTexts = {"Connect", "ConnectTemporarily", "DoNotConnect"};

ComPtr<IOptionsReader> Reader() {
  ComPtr<IOptionsReader> reader;
  OleCheck(GetPortalOptionsManager()->GetOptionsReader(kServerName, "", reader.Put()));
  // A success status without a reader is raised too, since the helpers use the result unchecked.
  if (!reader) throw EOleError(E_POINTER, "The options storage gave no reader for the portal settings");
  return reader;
}

ComPtr<IOptionsWriter> Writer() {
  ComPtr<IOptionsWriter> writer;
  OleCheck(GetPortalOptionsManager()->GetOptionsWriter(kServerName, writer.Put()));
  if (!writer) throw EOleError(E_POINTER, "The options storage gave no writer for the portal settings");
  return writer;
}

bool ReadBool(const char* section, const char* name, bool defaultValue) {
  int32_t value = 0;
  OleCheck(Reader()->ReadBoolean(section, name, Bool32(defaultValue), value));
  return value != 0;
}

std::string ReadText(const char* section, const char* name, const std::string& defaultValue) {
  std::string value;
  OleCheck(Reader()->ReadString(section, name, defaultValue, value));
  return value;
}

void WriteBool(const char* section, const char* name, bool value) {
  OleCheck(Writer()->WriteBoolean(section, name, Bool32(value)));
}

void WriteText(const char* section, const char* name, const std::string& value) {
  OleCheck(Writer()->WriteString(section, name, value));
}

// The older stored form: EncryptString's upper-case hexadecimal, two digits per byte.
bool IsScrambledForm(const std::string& value) {
  if (value.empty() || value.size() % 2 != 0) return false;
  for (char c : value)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

}  // namespace

ComPtr<IOptionsManager> GetPortalOptionsManager() {
  // The application object is asked on each call, so its manager takes over from the process-wide
  // one as soon as it exists.
  if (ComPtr<IClient> client = GetClient()) {
    ComPtr<IOptionsManager> manager;
    OleCheck(client->GetOptionsManager(manager.Put()));
    if (!manager) throw EOleError(E_POINTER, "The application object gave no options manager");
    return manager;
  }
  // A function-local static is built once even when several threads arrive together, and it is not
  // built at all while the application object serves the calls.
  static const ComPtr<IOptionsManager> own(NewInstance<TOptionsManager>());
  return own;
}

std::string GetPortalUsername() { return ReadText(kAccount, "Username", ""); }

void SetPortalUsername(const std::string& userName) { WriteText(kAccount, "Username", userName); }

std::string PortalPasswordKeyFile() {
  const std::string folder = SpecialFolder_KorvanApplicationData();
  if (folder.empty())
    throw EDataProtectionError("The data protection key file has no place: the user's configuration folder is not known");
  return folder + "/UserData.key";
}

// The manual-login flag is checked first, so while it is set the stored value is neither read nor
// converted. An older scrambled value makes this getter write to the storage as well.
std::string GetPortalPassword() {
  if (GetPortalForceManualLogin()) return {};
  const std::string stored = GetPortalStoredPasswordValue();
  if (stored.empty()) return {};
  if (IsProtectedText(stored)) {
    std::string password;
    TryUnprotectUserText(stored, PortalPasswordKeyFile(), password);
    return password;
  }
  if (IsScrambledForm(stored)) {
    std::string password = DecryptString(stored);
    // Replaces the scrambled text with the protected form. If protecting or storing fails, the
    // exception leaves this function and the caller gets no password.
    SetPortalPassword(password);
    return password;
  }
  return {};
}

void SetPortalPassword(const std::string& password) {
  // Protection runs before the write, so when it throws, the previous stored value remains. The
  // empty password skips protection and needs no key file.
  SetPortalStoredPasswordValue(password.empty() ? std::string() : ProtectUserText(password, PortalPasswordKeyFile()));
}

std::string GetPortalStoredPasswordValue() { return ReadText(kAccount, kPassword, ""); }

void SetPortalStoredPasswordValue(const std::string& storedValue) { WriteText(kAccount, kPassword, storedValue); }

bool GetPortalSigninAtStartup() {
  if (GetPortalForceManualLogin()) return false;
  return ReadBool(kAccount, "SigninAtStartup", false);
}

bool GetPortalForceManualLogin() { return ReadBool(kAccount, "ForceManualLogin", false); }

bool GetPortalRememberPassword() { return ReadBool(kAccount, "RememberPassword", false); }

void SetPortalRememberPassword(bool remember) { WriteBool(kAccount, "RememberPassword", remember); }

bool GetPortalRememberUsername() { return ReadBool(kAccount, "RememberUsername", false); }

void SetPortalRememberUsername(bool remember) { WriteBool(kAccount, "RememberUsername", remember); }

bool GetPortalIAgree() { return ReadBool(kAccount, "IAgree", false); }

void SetPortalIAgree(bool agree) { WriteBool(kAccount, "IAgree", agree); }

bool GetPortalRecordKXSessions() { return ReadBool(kGeneral, "RecordKXSessions", true); }

std::string ConnectWithKorvanToText(TConnectWithKorvan mode) {
  // Checked before the value becomes an array index: 3 or -1 raises the error instead of reading
  // outside the table.
  if (mode < eCWK_Connect || mode > eCWK_DoNotConnect)
    throw EConvertError(std::to_string(static_cast<int32_t>(mode)) + " is not a valid TConnectWithKorvan value");
  return kConnectTexts[static_cast<size_t>(mode)];
}

TConnectWithKorvan GetConnectWithKorvan() {
  const std::string text = ReadText(kGeneral, "ConnectWithKorvan", kConnectTexts[eCWK_Connect]);
  // The position of the matching text is the mode: "donotconnect" matches at index 2 and gives
  // eCWK_DoNotConnect.
  for (size_t i = 0; i < kConnectTexts.size(); ++i)
    if (SameText(text, kConnectTexts[i])) return static_cast<TConnectWithKorvan>(i);
  return eCWK_Connect;
}

void SetConnectWithKorvan(TConnectWithKorvan mode) { WriteText(kGeneral, "ConnectWithKorvan", ConnectWithKorvanToText(mode)); }

std::string GetPortalDiscoveryServiceAddress() {
  ApplyInstallationFolder();
  TRegistry registry(HKEY_LOCAL_MACHINE);
  // No separator is added after the preferences path, so that path must end with its own
  // backslash.
  if (!registry.OpenKeyReadOnly(GetPreferencesKeyPath() + kServerName + "\\" + kGeneral)) return {};
  // The type is looked at first, so a missing value or one that is not text gives the empty string
  // without a read attempt.
  switch (registry.GetDataType("DiscoveryServiceAddress")) {
    case TRegDataType::rdString:
    case TRegDataType::rdExpandString:
      return registry.ReadString("DiscoveryServiceAddress");
    default:
      return {};
  }
}
