// The portal account settings and the host's connection to the portal: options storage server
// "KorvanPortal", sections "Account" and "General". Nothing is cached: every call reads or writes the
// storage, and a failing status of the storage raises EOleError.
//
// The password is stored protected for the user (platform/DataProtection.h; the key file lies in
// the user's application-data folder of the installation). A value in the older scrambled form
// (upper-case hexadecimal of EncryptString) is read once and at once stored again protected. A
// stored value in neither form, or a protected one that does not open with the user's key, reads as
// empty and stays stored as it is. No password goes to a log or a message.
#pragma once

#include <cstdint>
#include <string>

#include "common/RT_ClientServerInterface.h"

// How the host connects to the portal; stored as "Connect", "ConnectTemporarily", "DoNotConnect".
enum TConnectWithKorvan : int32_t { eCWK_Connect = 0, eCWK_ConnectTemporarily = 1, eCWK_DoNotConnect = 2 };

// The application object's options manager when it exists; otherwise one process-wide manager,
// made on first use. Raises EOleError when the application object fails to give one.
ComPtr<IOptionsManager> GetPortalOptionsManager();

std::string GetPortalUsername();
void SetPortalUsername(const std::string& userName);
// Empty while "ForceManualLogin" is set; otherwise the stored password, opened.
std::string GetPortalPassword();
// Stores the password protected (an empty password as the empty text). Raises
// EDataProtectionError, naming the key file, when the key file cannot be made or is refused;
// nothing is stored then.
void SetPortalPassword(const std::string& password);
// False while "ForceManualLogin" is set; otherwise the stored value.
bool GetPortalSigninAtStartup();
bool GetPortalForceManualLogin();
bool GetPortalRememberPassword();
void SetPortalRememberPassword(bool remember);
bool GetPortalRememberUsername();
void SetPortalRememberUsername(bool remember);
bool GetPortalIAgree();
void SetPortalIAgree(bool agree);
bool GetPortalRecordKXSessions();
// The stored mode's name compared without regard to case; eCWK_Connect when it names none.
TConnectWithKorvan GetConnectWithKorvan();
void SetConnectWithKorvan(TConnectWithKorvan mode);

// "Connect", "ConnectTemporarily", "DoNotConnect"; a value outside the enumeration raises
// EConvertError.
std::string ConnectWithKorvanToText(TConnectWithKorvan mode);

// The stored "Password" value exactly as it stands (protected or not), whatever "ForceManualLogin"
// says, and its plain rewrite: for the preference archive, which blanks the credentials around an
// export and stores them back afterwards.
std::string GetPortalStoredPasswordValue();
void SetPortalStoredPasswordValue(const std::string& storedValue);

// The text value "DiscoveryServiceAddress" of GetPreferencesKeyPath() + "KorvanPortal\General" in the
// machine hive, opened for reading only; empty when the key or value is missing (nothing is created).
std::string GetPortalDiscoveryServiceAddress();

// The key file of the password protection.
std::string PortalPasswordKeyFile();
