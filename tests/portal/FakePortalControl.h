// The test-only side of the fake portal library: the portal object it hands out also answers this
// interface, through which the tests set what its slots answer. The fake talks to no network.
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

 protected:
  ~IFakePortalControl() = default;
};
