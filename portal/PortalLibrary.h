// The closed portal library "KorvanPortalCache" and the one door to it, GetPortalInterface.
//
// The library lies in the installation's System folder as "KorvanPortalCache.so" (or
// "libKorvanPortalCache.so") and is loaded from there by its absolute path only, never by a bare
// name or through the loader's search path. Its export "GetPortal" (extern "C", one out argument)
// gives the IPortal interface.
//
// IPortal: 58 operations after the three of IInterface, slots 3 to 60. Every operation returns a
// status and gives its results through out-parameters; texts are UTF-8; Booleans are 32-bit (-1 true,
// 0 false; any non-zero value counts as true). Slots 17, 19, 24, 28, 37, 39 and 40 are the portal
// library's fixed ones; 27 answers whether the preferences are kept in the cloud. The sign-in,
// session and query operations that the portal session uses have the slots chosen below; the
// reserved slots keep the later ones in place and are not called.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ComBase.h"
#include "portal/Rt_PortalObjectsInterfaces.h"

// Called by the library when a sign-in, password reset or background request ends: the caller's
// context, an error text (empty when none) and the result record (nil when the request failed
// outright). The record is valid for the call; keep a reference to use it later.
using TPortalCompletionHandler = void (*)(void* context, const std::string& errorText,
                                          portal::IPRT_Result* result);
// Called by the library when a session validation ends; `valid` is a 32-bit Boolean.
using TPortalValidationHandler = void (*)(void* context, int32_t valid);

struct IPortal : IInterface {
  static constexpr GUID IID = MakeGUID("{AEFB7025-00AB-4CBD-8D97-28B85E7AFF7B}");

  // Sign-in and session
  virtual HRESULT SignIn(int32_t interactive, const std::string& buildText, const std::string& userName,
                         int16_t reason, TPortalCompletionHandler handler, void* context) = 0;  // 3
  virtual HRESULT SignInAsUser(int32_t interactive, const std::string& userName, const std::string& buildText,
                               TPortalCompletionHandler handler, void* context) = 0;            // 4
  virtual HRESULT SignOut() = 0;                                                                // 5
  // The first argument is 0.
  virtual HRESULT ValidateSession(int32_t reserved, TPortalValidationHandler handler, void* context) = 0;  // 6
  // The first argument is 0; the result record offers a success flag.
  virtual HRESULT ResetPassword(int32_t reserved, TPortalCompletionHandler handler, void* context) = 0;    // 7
  // The first and the last argument are 0; the caller ignores the completion.
  virtual HRESULT StartBackgroundRequest(int32_t reserved, TPortalCompletionHandler handler, void* context,
                                         int32_t reservedFlags) = 0;                            // 8

  // Queries
  virtual HRESULT IsSigningIn(int32_t& signingIn) = 0;                                          // 9
  virtual HRESULT IsBusy(int32_t& busy) = 0;                                                    // 10
  virtual HRESULT GetEmail(std::string& email) = 0;                                             // 11
  virtual HRESULT GetUserName(std::string& userName) = 0;                                       // 12
  virtual HRESULT GetAccountDetailText(std::string& text) = 0;                                  // 13
  virtual HRESULT GetIndexedText(int32_t index, std::string& text) = 0;                         // 14
  virtual HRESULT ReportActivity(const std::string& text) = 0;                                  // 15
  virtual HRESULT Reserved16() = 0;                                                             // 16
  // Non-zero when a user is signed in.
  virtual HRESULT IsSignedIn(int32_t& signedIn) = 0;                                            // 17
  virtual HRESULT Reserved18() = 0;                                                             // 18
  // The identifier of the signed-in session (also the session text of the portal session).
  virtual HRESULT GetSessionHandle(std::string& handle) = 0;                                    // 19
  virtual HRESULT Reserved20() = 0;                                                             // 20
  virtual HRESULT Reserved21() = 0;                                                             // 21
  virtual HRESULT Reserved22() = 0;                                                             // 22
  virtual HRESULT Reserved23() = 0;                                                             // 23
  // The signed-in user's name (the name shown as signed in); empty when nobody is.
  virtual HRESULT GetUserDisplayName(std::string& name) = 0;                                    // 24
  virtual HRESULT Reserved25() = 0;                                                             // 25
  virtual HRESULT Reserved26() = 0;                                                             // 26

  // Cloud preferences
  // Whether the signed-in account keeps its preferences in the cloud.
  virtual HRESULT GetPreferencesStoredInCloud(int32_t& inCloud) = 0;                            // 27
  virtual HRESULT GetCloudPreferencesEnabled(int32_t& enabled) = 0;                             // 28
  virtual HRESULT Reserved29() = 0;                                                             // 29
  virtual HRESULT Reserved30() = 0;                                                             // 30
  virtual HRESULT Reserved31() = 0;                                                             // 31
  virtual HRESULT Reserved32() = 0;                                                             // 32
  virtual HRESULT Reserved33() = 0;                                                             // 33
  virtual HRESULT Reserved34() = 0;                                                             // 34
  virtual HRESULT Reserved35() = 0;                                                             // 35
  virtual HRESULT Reserved36() = 0;                                                             // 36
  // Turns them on or off; the caller shows the result's message and success.
  virtual HRESULT SetCloudPreferencesEnabled(int32_t enable, std::string& message,
                                             portal::IPRT_Result** result) = 0;                 // 37
  virtual HRESULT Reserved38() = 0;                                                             // 38
  // Adapters: the machine's sorted network adapter addresses joined by ","; a non-empty address is
  // the upload target. Reserved and Flag are not used.
  virtual HRESULT GetCloudPreferencesUploadAddress(const std::string& adapters, std::string& reserved,
                                                   std::string& address, int32_t& flag) = 0;    // 39
  // A non-empty address is the download address; Flag true means no download is needed.
  virtual HRESULT GetCloudPreferencesDownloadAddress(const std::string& adapters, std::string& reserved,
                                                     std::string& address, int32_t& flag) = 0;  // 40

  virtual HRESULT Reserved41() = 0;                                                             // 41
  virtual HRESULT Reserved42() = 0;                                                             // 42
  virtual HRESULT Reserved43() = 0;                                                             // 43
  virtual HRESULT Reserved44() = 0;                                                             // 44
  virtual HRESULT Reserved45() = 0;                                                             // 45
  virtual HRESULT Reserved46() = 0;                                                             // 46
  virtual HRESULT Reserved47() = 0;                                                             // 47
  virtual HRESULT Reserved48() = 0;                                                             // 48
  virtual HRESULT Reserved49() = 0;                                                             // 49
  virtual HRESULT Reserved50() = 0;                                                             // 50
  virtual HRESULT Reserved51() = 0;                                                             // 51
  virtual HRESULT Reserved52() = 0;                                                             // 52
  virtual HRESULT Reserved53() = 0;                                                             // 53
  virtual HRESULT Reserved54() = 0;                                                             // 54
  virtual HRESULT Reserved55() = 0;                                                             // 55
  virtual HRESULT Reserved56() = 0;                                                             // 56
  virtual HRESULT Reserved57() = 0;                                                             // 57
  virtual HRESULT Reserved58() = 0;                                                             // 58
  virtual HRESULT Reserved59() = 0;                                                             // 59
  virtual HRESULT Reserved60() = 0;                                                             // 60

 protected:
  ~IPortal() = default;
};

// The library's export "GetPortal".
using TGetPortalEntry = HRESULT (*)(IPortal** portal);

// Empties *portal, then asks the library for its interface. The library and its entry are looked for
// on the first call and again after every call that did not find them; once found they are kept.
// Without the library or its entry: S_OK and nil. A failing status of "GetPortal" is answered as it
// is, with nil; an exception inside is answered as E_UNEXPECTED. Safe from any thread.
HRESULT GetPortalInterface(IPortal** portal);

// The library file in the System folder (the one that exists of the two names), or empty.
std::string FindPortalLibraryFile();

// The portal record cache folder "PortalTableCache" in the all-users application-data folder of
// the installation. CreatePortalTableCacheFolder makes it; a failure is reported on standard error
// and answered false.
std::string PortalTableCacheFolder();
bool CreatePortalTableCacheFolder();
