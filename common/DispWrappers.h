// The transport set: a set of 8-bit values (at most 256 members, one bit each, at most 32 bytes)
// carried across a late-bound call as an object, early-bound through ITransportSet or late-bound
// through its own IDispatch ("GetData" DispID 1, "SetData" DispID 2).
#pragma once

#include <array>
#include <cstdint>

#include "common/RT_AbstractObject.h"
#include "platform/ComBase.h"
#include "platform/Dispatch.h"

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

// A transport set over `size` bytes (1 to 32) of a set. As owner it keeps a private zero-padded
// 32-byte copy of them; otherwise it works on the caller's bytes directly, which must outlive it.
//
// Late-bound: GetIDsOfNames looks at the first name only ("GetData" 1, "SetData" 2, any case);
// Invoke takes the first eight arguments (the last array element is the first argument): DispID 1
// writes the words into eight by-reference arguments, DispID 2 reads them from eight values. Fewer
// than eight arguments answer DISP_E_BADPARAMCOUNT, a value where DispID 1 needs a reference
// DISP_E_TYPEMISMATCH, any other DispID DISP_E_MEMBERNOTFOUND.
class TTransportSet : public TReferencedObject, public IDispatch, public ITransportSet {
  ZEB_CLASS(TTransportSet, TReferencedObject, IDispatch, ITransportSet)

 public:
  // Raises for a size outside 1 to 32 or a nil set.
  TTransportSet(void* set, bool owner, int32_t size);

  HRESULT GetData(int32_t& w0, int32_t& w1, int32_t& w2, int32_t& w3, int32_t& w4, int32_t& w5, int32_t& w6,
                  int32_t& w7) override;
  HRESULT SetData(int32_t w0, int32_t w1, int32_t w2, int32_t w3, int32_t w4, int32_t w5, int32_t w6,
                  int32_t w7) override;

  HRESULT GetTypeInfoCount(uint32_t* count) override;
  HRESULT GetTypeInfo(uint32_t index, LCID locale, void** typeInfo) override;
  HRESULT GetIDsOfNames(const GUID& iid, const char* const* names, uint32_t nameCount, LCID locale,
                        DISPID* dispIds) override;
  HRESULT Invoke(DISPID dispId, const GUID& iid, LCID locale, uint16_t flags, DISPPARAMS* params,
                 Variant* result, EXCEPINFO* excepInfo, uint32_t* argErr) override;

  // Exchange the set with another transport set: late-bound when the other answers IDispatch and
  // names "SetData" DispID 2 (asked with the null GUID under locale 2048), else through its
  // ITransportSet. Raise "Unsupported TransportSet interface" for an object that is neither, and
  // the other's failures.
  void ImportFrom(IInterface* other);
  void ExportTo(IInterface* other);

  int32_t Size() const { return FSize; }

 private:
  using TWords = std::array<int32_t, 8>;
  TWords Words() const;
  void SetWords(const TWords& words);

  uint8_t* FSet;
  int32_t FSize;
  bool FOwner;
  std::array<uint8_t, 32> FCopy{};
};

// A new transport set (see TTransportSet) as IInterface.
ComPtr<IInterface> CreateTransportSet(void* set, int32_t size, bool owner);
