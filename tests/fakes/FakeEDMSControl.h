// The test-side controls of the fake vault library (tests/fakes/FakeEDMSInterface.cpp): its
// server manager answers this interface too, so a test sets up what the library reports.
#pragma once

#include <string>

#include "common/Rt_EDMS.h"

struct IFakeEDMSControl : IInterface {
  static constexpr GUID IID = MakeGUID("{FE87051E-7223-4A49-A7E9-9A9216D8BB8F}");
  // Forgets every vault and answers no configuration and no server.
  virtual HRESULT Reset() = 0;
  // The vault manager's slot 7 finds a vault of this identifier (any case).
  virtual HRESULT AddVault(const std::string& vaultId) = 0;
  // What the server manager's slot 11 and the configuration's slot 4 and the part's slot 7 answer.
  virtual HRESULT SetConfiguration(bool hasConfiguration, bool hasPart, bool applied) = 0;
  // What the server manager's slot 12 and the server's slot 6 answer.
  virtual HRESULT SetServer(bool hasServer, bool layoutChangeAllowed) = 0;

 protected:
  ~IFakeEDMSControl() = default;
};
