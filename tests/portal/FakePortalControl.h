// The test-only side of the fake portal library: the portal object it hands out also answers this
// interface, through which the tests set what its slots answer, read the requests made of it and end
// them. The fake talks to no network.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ComBase.h"

struct IFakePortalControl : IInterface {
  static constexpr GUID IID = MakeGUID("{5C1D7E0A-9B42-4F6E-8D3A-2E7B9C4F1A60}");
  // Slot 17.
  virtual HRESULT SetSignedIn(int32_t signedIn) = 0;
  // Slots 19 and 24.
  virtual HRESULT SetSession(const std::string& sessionHandle, const std::string& displayName) = 0;
  // Slots 27 and 28 (37 changes the second).
  virtual HRESULT SetCloudPreferences(int32_t storedInCloud, int32_t enabled) = 0;
  // Slots 39 and 40: the addresses and the download's "nothing to do" flag.
  virtual HRESULT SetCloudAddresses(const std::string& upload, const std::string& download,
                                    int32_t noDownloadNeeded) = 0;
  // What the export "GetPortal" answers from now on (a failing status hands out nothing).
  virtual HRESULT SetGetPortalStatus(HRESULT status) = 0;
  // The adapters text last passed to slot 39 or 40.
  virtual HRESULT GetLastAdapters(std::string& adapters) = 0;

  // Back to a fresh library: every setting, call and pending request forgotten (the status of
  // "GetPortal" stays).
  virtual HRESULT Reset() = 0;
  // What slots 9 to 13 answer; slot 14 answers "Text " and the index.
  virtual HRESULT SetAccount(int32_t signingIn, int32_t busy, const std::string& email, const std::string& userName,
                             const std::string& detailText) = 0;
  // The calls of slots 3 to 8 and 15 so far, one line each ("SignIn -1|build|user|8", "SignInAsUser
  // 0|user|build", "SignOut", "ValidateSession 0", "ResetPassword 0", "StartBackgroundRequest 0|0",
  // "ReportActivity text"), each ended by "\n".
  virtual HRESULT GetCallLog(std::string& log) = 0;
  // Ends the last sign-in, password reset or background request: its handler gets the error text
  // and, with withResult, a result record holding the message and the success flag. A sign-in
  // without an error message signs the user in. S_FALSE when no request is pending.
  virtual HRESULT CompleteRequest(const std::string& errorText, int32_t withResult, const std::string& message,
                                  int32_t success) = 0;
  // Ends the last session validation: its handler gets the flag. S_FALSE when none is pending.
  virtual HRESULT CompleteValidation(int32_t valid) = 0;

 protected:
  ~IFakePortalControl() = default;
};
