/*
 * Exchanges a set of 1 to 32 bytes with another object as eight 32-bit words. ImportFrom and
 * ExportTo first try the other object as a late-bound dispatch, then as an ITransportSet, and
 * raise when it is neither. GetIDsOfNames and Invoke answer the same late-bound protocol, so two
 * of these objects can talk to each other through it. Every path reads and writes the bytes
 * through Words and SetWords, which fit the set's size to the fixed eight words.
 */
#include "common/DispWrappers.h"

#include <cstring>

#include "base/RT_Exceptions.h"
#include "base/RT_Text.h"
#include "common/RT_ClientServerInterface.h"
#include "platform/SafeCall.h"

namespace {

// Both sides of the exchange rely on these numbers: GetIDsOfNames hands them out, and LateBoundSet
// accepts only an object that uses the same one for "SetData".
constexpr DISPID kGetDataDispId = 1;
constexpr DISPID kSetDataDispId = 2;
constexpr LCID kExchangeLocale = 2048;
constexpr uint32_t kWordCount = 8;

// The lowest byte comes first whatever the machine's own order: bytes 1, 2, 0, 0 give 1 + 2 * 256
// = 513. The shifts are done unsigned so that a high top byte does not shift into a sign bit.
std::array<int32_t, 8> WordsOf(const std::array<uint8_t, 32>& bytes) {
  std::array<int32_t, 8> words{};
  for (size_t i = 0; i < words.size(); ++i)
    words[i] = static_cast<int32_t>(uint32_t(bytes[4 * i]) | (uint32_t(bytes[4 * i + 1]) << 8) |
                                    (uint32_t(bytes[4 * i + 2]) << 16) | (uint32_t(bytes[4 * i + 3]) << 24));
  return words;
}

// The inverse of WordsOf: 513 becomes 1, 2, 0, 0 again.
std::array<uint8_t, 32> BytesOf(const std::array<int32_t, 8>& words) {
  std::array<uint8_t, 32> bytes{};
  for (size_t i = 0; i < words.size(); ++i)
    for (size_t b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<uint8_t>(uint32_t(words[i]) >> (8 * b));
  return bytes;
}

// The other object when it is a late-bound transport set: it names "SetData" DispID 2.
ComPtr<IDispatch> LateBoundSet(IInterface* other) {
  ComPtr<IDispatch> dispatch;
  if (!Supports(other, dispatch)) return nullptr;
  const char* names[] = {"SetData"};
  DISPID id = DISPID_UNKNOWN;
  // Any other number is refused because InvokeSet calls by the fixed numbers. The callers then go
  // on to try ITransportSet.
  if (Failed(dispatch->GetIDsOfNames(GUID{}, names, 1, kExchangeLocale, &id)) || id != kSetDataDispId) return nullptr;
  return dispatch;
}

// Calls GetData or SetData of a late-bound set with the eight arguments in call order.
void InvokeSet(IDispatch* set, DISPID dispId, Variant (&args)[kWordCount], const char* what) {
  Variant lastFirst[kWordCount];
  // Dispatch arguments are stored last first, so args[0] goes to element 7 and args[7] to element
  // 0.
  for (uint32_t i = 0; i < kWordCount; ++i) lastFirst[kWordCount - 1 - i] = args[i];
  DISPPARAMS params;
  params.rgvarg = lastFirst;
  params.cArgs = kWordCount;
  EXCEPINFO excepInfo;
  uint32_t argErr = 0;
  const HRESULT status = set->Invoke(dispId, GUID{}, kExchangeLocale, DISPATCH_METHOD, &params, nullptr, &excepInfo,
                                     &argErr);
  if (Failed(status)) throw EOleError(status, std::string("The other transport set's ") + what + " failed");
}

[[noreturn]] void Unsupported() { throw Exception("Unsupported TransportSet interface"); }

}  // namespace

TTransportSet::TTransportSet(void* set, bool owner, int32_t size)
    : FSet(static_cast<uint8_t*>(set)), FSize(size), FOwner(owner) {
  // Words and SetWords copy FSize bytes to or from a 32-byte array, so this range keeps their
  // copies within it.
  if (size < 1 || size > 32) throw Exception("A transport set holds 1 to 32 bytes, not " + std::to_string(size));
  if (!set) throw Exception("A transport set needs the bytes of a set");
  // An owner works on its private copy, and later changes do not reach the caller's bytes.
  // Otherwise FSet stays the caller's pointer: SetWords changes those bytes directly, and they
  // must outlive this object.
  if (owner) {
    std::memcpy(FCopy.data(), set, static_cast<size_t>(size));
    FSet = FCopy.data();
  }
}

// Bytes beyond the set's size read as zero. With 5 bytes, word 0 is full, word 1 holds only the
// fifth byte in its low 8 bits, and words 2 to 7 are 0.
TTransportSet::TWords TTransportSet::Words() const {
  std::array<uint8_t, 32> bytes{};
  std::memcpy(bytes.data(), FSet, static_cast<size_t>(FSize));
  return WordsOf(bytes);
}

void TTransportSet::SetWords(const TWords& words) {
  const std::array<uint8_t, 32> bytes = BytesOf(words);
  // Only the set's own bytes are stored; whatever the words carry beyond FSize is dropped.
  std::memcpy(FSet, bytes.data(), static_cast<size_t>(FSize));
}

HRESULT TTransportSet::GetData(int32_t& w0, int32_t& w1, int32_t& w2, int32_t& w3, int32_t& w4, int32_t& w5,
                               int32_t& w6, int32_t& w7) {
  const TWords words = Words();
  int32_t* out[] = {&w0, &w1, &w2, &w3, &w4, &w5, &w6, &w7};
  for (size_t i = 0; i < words.size(); ++i) *out[i] = words[i];
  return S_OK;
}

HRESULT TTransportSet::SetData(int32_t w0, int32_t w1, int32_t w2, int32_t w3, int32_t w4, int32_t w5, int32_t w6,
                               int32_t w7) {
  SetWords(TWords{w0, w1, w2, w3, w4, w5, w6, w7});
  return S_OK;
}

HRESULT TTransportSet::GetTypeInfoCount(uint32_t* count) {
  if (count) *count = 0;
  return E_NOTIMPL;
}

HRESULT TTransportSet::GetTypeInfo(uint32_t, LCID, void** typeInfo) {
  if (typeInfo) *typeInfo = nullptr;
  return E_NOTIMPL;
}

HRESULT TTransportSet::GetIDsOfNames(const GUID&, const char* const* names, uint32_t nameCount, LCID,
                                     DISPID* dispIds) {
  if (!names || !dispIds || nameCount == 0) return E_INVALIDARG;
  for (uint32_t i = 0; i < nameCount; ++i) dispIds[i] = DISPID_UNKNOWN;
  // Only the first name is looked up. Further names, which would be parameter names, keep
  // DISPID_UNKNOWN even when the answer is S_OK.
  const char* name = names[0] ? names[0] : "";
  if (SameText(name, "GetData")) {
    dispIds[0] = kGetDataDispId;
  } else if (SameText(name, "SetData")) {
    dispIds[0] = kSetDataDispId;
  } else {
    return DISP_E_MEMBERNOTFOUND;
  }
  return S_OK;
}

HRESULT TTransportSet::Invoke(DISPID dispId, const GUID&, LCID, uint16_t, DISPPARAMS* params, Variant*, EXCEPINFO*,
                              uint32_t* argErr) {
  if (dispId != kGetDataDispId && dispId != kSetDataDispId) return DISP_E_MEMBERNOTFOUND;
  // More than eight arguments are let through. With 10, argument 0 is element 9 and the last two,
  // elements 1 and 0, are ignored.
  if (!params || params->cArgs < kWordCount || !params->rgvarg) return DISP_E_BADPARAMCOUNT;
  // The first argument is the last array element.
  auto argument = [&](uint32_t i) -> Variant& { return params->rgvarg[params->cArgs - 1 - i]; };
  if (dispId == kGetDataDispId) {
    // All eight targets are checked before any is written, so a mismatch leaves the caller's
    // variables untouched. argErr gets the array index, not the call position: argument 2 of 8 is
    // reported as 5.
    for (uint32_t i = 0; i < kWordCount; ++i)
      if (!argument(i).IsByRef()) {
        if (argErr) *argErr = params->cArgs - 1 - i;
        return DISP_E_TYPEMISMATCH;
      }
    const TWords words = Words();
    for (uint32_t i = 0; i < kWordCount; ++i) argument(i).Deref() = Variant(words[i]);
    return S_OK;
  }
  // Collected first and stored only when every argument has converted, so a bad one leaves the set
  // unchanged.
  TWords words{};
  for (uint32_t i = 0; i < kWordCount; ++i) {
    try {
      words[i] = argument(i).AsInt();
    } catch (...) {
      if (argErr) *argErr = params->cArgs - 1 - i;
      return DISP_E_TYPEMISMATCH;
    }
  }
  SetWords(words);
  return S_OK;
}

void TTransportSet::ImportFrom(IInterface* other) {
  TWords words{};
  if (ComPtr<IDispatch> dispatch = LateBoundSet(other)) {
    Variant values[kWordCount];
    Variant refs[kWordCount];
    for (uint32_t i = 0; i < kWordCount; ++i) {
      values[i] = Variant(int32_t(0));
      // The references point into values, through which the other set's answers come back.
      refs[i] = Variant::ByRef(&values[i]);
    }
    InvokeSet(dispatch.Get(), kGetDataDispId, refs, "GetData");
    for (uint32_t i = 0; i < kWordCount; ++i) words[i] = values[i].AsInt();
  } else if (ComPtr<ITransportSet> set; Supports(other, set)) {
    OleCheck(set->GetData(words[0], words[1], words[2], words[3], words[4], words[5], words[6], words[7]));
  } else {
    Unsupported();
  }
  // Reached only when the whole read succeeded; a failure raises earlier and leaves this set as it
  // was.
  SetWords(words);
}

void TTransportSet::ExportTo(IInterface* other) {
  // The other object always receives eight words, with zeros for the bytes this set does not have.
  const TWords words = Words();
  if (ComPtr<IDispatch> dispatch = LateBoundSet(other)) {
    Variant args[kWordCount];
    for (uint32_t i = 0; i < kWordCount; ++i) args[i] = Variant(words[i]);
    InvokeSet(dispatch.Get(), kSetDataDispId, args, "SetData");
  } else if (ComPtr<ITransportSet> set; Supports(other, set)) {
    OleCheck(set->SetData(words[0], words[1], words[2], words[3], words[4], words[5], words[6], words[7]));
  } else {
    Unsupported();
  }
}

// With owner false the caller must keep the bytes alive as long as the object is used. The order
// of size and owner differs from the constructor's.
ComPtr<IInterface> CreateTransportSet(void* set, int32_t size, bool owner) {
  TTransportSet* created = NewInstance<TTransportSet>(set, owner, size);
  return ComPtr<IInterface>(static_cast<TReferencedObject*>(created));
}
