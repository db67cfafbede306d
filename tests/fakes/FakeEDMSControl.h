// The test-side controls of the fake vault library (tests/fakes/FakeEDMSInterface.cpp): its
// server manager answers this interface too, so a test sets up what the library reports and reads
// back what the host asked of it.
#pragma once

#include <string>

#include "common/Rt_EDMS.h"

struct IFakeEDMSControl : IInterface {
  static constexpr GUID IID = MakeGUID("{FE87051E-7223-4A49-A7E9-9A9216D8BB8F}");
  // Forgets every vault, revision and recorded call; answers no configuration, no server and no
  // connection, and releases succeed.
  virtual HRESULT Reset() = 0;
  // The vault manager's slot 7 finds a vault of this identifier (any case).
  virtual HRESULT AddVault(const std::string& vaultId) = 0;
  // What the server manager's slot 11 and the configuration's slot 4 and the part's slot 7 answer.
  virtual HRESULT SetConfiguration(bool hasConfiguration, bool hasPart, bool applied) = 0;
  // What the server manager's slot 12 and the server's slot 6 answer.
  virtual HRESULT SetServer(bool hasServer, bool layoutChangeAllowed) = 0;
  // A revision of an added vault, belonging to the item (empty: to none); the file cache fetches it
  // into cacheFolder (empty: the cache cannot fetch it).
  virtual HRESULT AddRevision(const std::string& vaultId, const std::string& revisionId, const std::string& itemId,
                              const std::string& cacheFolder) = 0;
  // The revision the configuration part answers (empty: none). Its GUID is the text given.
  virtual HRESULT SetConfigurationRevision(const std::string& revisionId) = 0;
  // The vault identifier of the server manager's current connection (empty: no connection).
  virtual HRESULT SetConnection(const std::string& vaultId) = 0;
  // How a release ends: its status's success flag and message.
  virtual HRESULT SetReleaseOutcome(bool succeeded, const std::string& message) = 0;
  // The server manager's slot 8 gives a login naming this user (empty: nobody is signed in).
  virtual HRESULT SetSignedInUser(const std::string& userName) = 0;
  // The calls recorded since the last Reset, one line each:
  //   "TakeVault <vault GUID>", "TakeConnection <vault id>" (the vault manager's slots 9 and 4),
  //   "Fetch <vault GUID> <revision> <a> <b> <c>" (the file cache's slot 6),
  //   "Release <vault GUID> item=<item GUID> context=<yes|no> 1=<entry 1> 3=<entry 3>".
  virtual HRESULT GetCalls(std::string& calls) = 0;

 protected:
  ~IFakeEDMSControl() = default;
};
