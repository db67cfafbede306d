// Requests from other processes delivered to a window as messages: the copy-data record, the
// session and power messages, and the early answer (ReplyMessage) to the process that waits for a
// delivered request.
//
// A receiver that hands an outside request to a window opens a TDeliveredRequestScope with the way
// to answer the sender around its SendMessage: while it is open InSendMessage is true and the first
// ReplyMessage answers the sender at once (the window's result is then no longer the answer).
// Without an open scope ReplyMessage does nothing and answers false. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/gui/Messages.h"

namespace gui {

constexpr UINT WM_QUERYENDSESSION = 0x0011;
constexpr UINT WM_ENDSESSION = 0x0016;
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_POWERBROADCAST = 0x0218;
// WM_POWERBROADCAST: the system resumed from sleep on its own.
constexpr WPARAM PBT_APMRESUMEAUTOMATIC = 18;
// WM_SYSCOMMAND: the keyboard's window menu (Alt with a character, the character in lParam).
constexpr WPARAM SC_KEYMENU = 0xF100;

// How often the default handling of SC_KEYMENU with a blank or "-" asked for the window menu.
int WindowMenuRequests();

// WM_COPYDATA's record (lParam): the sender's identifier and its bytes.
struct COPYDATASTRUCT {
  uintptr_t dwData = 0;
  DWORD cbData = 0;
  const void* lpData = nullptr;
};

using TDeliveredReply = std::function<void(LRESULT answer)>;

class TDeliveredRequestScope {
 public:
  explicit TDeliveredRequestScope(TDeliveredReply reply);
  ~TDeliveredRequestScope();
  TDeliveredRequestScope(const TDeliveredRequestScope&) = delete;
  TDeliveredRequestScope& operator=(const TDeliveredRequestScope&) = delete;
  // Whether ReplyMessage answered inside this scope.
  bool Replied() const { return FReplied; }

 private:
  friend BOOL ReplyMessage(LRESULT answer);
  TDeliveredReply FReply;
  bool FReplied = false;
  TDeliveredRequestScope* FOuter = nullptr;
};

// Whether the message now being handled was sent by another process (a delivered request).
BOOL InSendMessage();
// Answers the waiting sender now; true when there was one that had not been answered yet.
BOOL ReplyMessage(LRESULT answer);

}  // namespace gui
