// The transport set: a set of 8-bit values (at most 256 members, one bit each, at most 32 bytes)
// carried across a late-bound call as an object, early-bound through ITransportSet or late-bound
// through its own IDispatch ("GetData" DispID 1, "SetData" DispID 2).
#pragma once

#include <cstdint>

#include "platform/ComBase.h"

// The set as eight little-endian 32-bit words, word 0 holding bytes 0 to 3; bytes past the set's
// size read as zero and are not written.
struct ITransportSet : IInterface {
  static constexpr GUID IID = MakeGUID("{0130C08B-40A4-4EF1-8BF3-C605D284AE16}");
  virtual HRESULT GetData(int32_t& w0, int32_t& w1, int32_t& w2, int32_t& w3, int32_t& w4, int32_t& w5,
                          int32_t& w6, int32_t& w7) = 0;  // 3
  virtual HRESULT SetData(int32_t w0, int32_t w1, int32_t w2, int32_t w3, int32_t w4, int32_t w5, int32_t w6,
                          int32_t w7) = 0;  // 4

 protected:
  ~ITransportSet() = default;
};
