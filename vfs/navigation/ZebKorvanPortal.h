// The portal session as servers and the host's windows see it: signing in and out, resetting the
// password, asking who is signed in, and keeping the session valid. The portal itself is the closed
// portal library (portal/PortalLibrary.h); this object adds the host's rules around it, a validation
// timer, and the portal notifications every server and panel follows:
//   0  a sign-in succeeded and the connection mode is "Connect"
//   6  a sign-in succeeded and the connection mode is another
//   2  a sign-in ended with an error in its result
//   1  a sign-in ended without a result; a session validation failed; a password reset was
//      requested (after the request); a sign-out was done
//   3  a password reset is about to be requested
// Without the portal library every operation does nothing, answers empty or false and broadcasts
// nothing. A failing status of the library becomes the operation's status.
//
// Completion handlers run when the portal library calls them; one that arrives for an object that
// is gone is dropped.
#pragma once

#include <cstdint>
#include <string>

#include "common/RT_AbstractObject.h"
#include "common/RT_ClientServerInterface.h"

struct IPortal;
namespace portal {
struct IPRT_Result;
}

inline constexpr int32_t kValidateSessionIntervalMs = 1800000;

class TZebKorvanPortal : public TDispatchObject, public ITimerHandler, public IZebKorvanPortal {
  ZEB_CLASS(TZebKorvanPortal, TDispatchObject, ITimerHandler, IZebKorvanPortal)

 public:
  // Registers with the application object's timer service (1,800,000 ms, enabled).
  TZebKorvanPortal();
  // Removes that handler.
  ~TZebKorvanPortal() override;

  // ITimerHandler: validates the session while the portal library reports a signed-in user.
  HRESULT HandleTimerEvent(int32_t handlerId) override;

  // IZebKorvanPortal
  HRESULT SignIn(bool interactive, const std::string& userName, int16_t reason) override;
  HRESULT ResetPassword() override;
  HRESULT SignOut(int32_t& reserved) override;
  HRESULT IsSignedIn(bool& signedIn) override;
  HRESULT IsSigningIn(bool& signingIn) override;
  HRESULT GetSignedInName(std::string& name) override;
  HRESULT GetEmail(std::string& email) override;
  HRESULT GetAccountDetailText(std::string& text) override;
  HRESULT GetUserName(std::string& userName) override;
  HRESULT IsBusy(bool& busy) override;
  HRESULT ReportActivity(const std::string& text) override;
  HRESULT StartBackgroundRequest() override;
  HRESULT SignInAs(bool interactive, const std::string& userName) override;
  HRESULT GetSessionText(std::string& text) override;
  HRESULT GetIndexedText(int32_t index, std::string& text) override;

  uint32_t TimerID() const { return FTimerID_ValidateSession; }

 private:
  friend struct TPortalCompletions;
  void SignInCompleted(const std::string& errorText, portal::IPRT_Result* result);
  void ResetCompleted(const std::string& errorText, portal::IPRT_Result* result);
  void ValidationCompleted(bool valid);

  uint32_t FTimerID_ValidateSession = 0;
  bool FTimerRegistered = false;
};

// A new portal session object, as IZebKorvanPortal.
ComPtr<IZebKorvanPortal> CreateKorvanPortalSession();

// Broadcasts a portal notification with the code and no application name through the application
// object; nothing without one.
void BroadcastPortalNotification(int32_t code);
