// Two notifications that servers declare and send and the host reacts to: the panel-button update
// (codes 5 and 6 flag every document window's panel buttons for update) and the web sign-in (code 0
// signs in to the portal with the session text of the page the address names). The host relies
// only on the code and, for the sign-in, the two texts.
#pragma once

#include <string>

#include "common/RT_ClientServerInterface.h"

struct IPanelButtonsNotification : INotification {
  static constexpr GUID IID = MakeGUID("{C58B77F9-18A3-46E3-84AA-5F549DDCA998}");
  virtual HRESULT GetCode(int32_t& code) = 0;  // 3

 protected:
  ~IPanelButtonsNotification() = default;
};

struct IWebSignInNotification : INotification {
  static constexpr GUID IID = MakeGUID("{18884E15-5052-419A-AFF8-C33C336BF9A1}");
  virtual HRESULT GetCode(int32_t& code) = 0;                  // 3
  virtual HRESULT GetSessionText(std::string& session) = 0;    // 4
  virtual HRESULT GetAddress(std::string& address) = 0;        // 5

 protected:
  ~IWebSignInNotification() = default;
};
