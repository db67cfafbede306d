// The transport set: its words, its own late-bound side and the exchange with other sets.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "common/DispWrappers.h"
#include "tests/support/ScriptObject.h"

namespace {

using TWords = std::array<int32_t, 8>;

// Checks the status without stopping the test; the words start at zero, so a failed call does not
// yield random values.
TWords Read(ITransportSet* set) {
  TWords w{};
  EXPECT_EQ(set->GetData(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]), S_OK);
  return w;
}

// Without ownership the set works directly on the caller's bytes, which must then outlive it. With
// ownership it takes a copy.
ComPtr<TTransportSet> NewSet(void* bytes, bool owner, int32_t size) {
  return ComPtr<TTransportSet>(NewInstance<TTransportSet>(bytes, owner, size));
}

// Invokes with the values as arguments in call order.
HRESULT Call(IDispatch* set, DISPID id, std::vector<Variant> args) {
  // Invoke expects its arguments last first, so with eight words rgvarg[0] holds word 7. The
  // reversed copy has to live until Invoke returns.
  std::vector<Variant> lastFirst(args.rbegin(), args.rend());
  DISPPARAMS params;
  params.rgvarg = lastFirst.data();
  params.cArgs = static_cast<uint32_t>(lastFirst.size());
  EXCEPINFO excep;
  uint32_t argErr = 0;
  return set->Invoke(id, GUID{}, 0, DISPATCH_METHOD, &params, nullptr, &excep, &argErr);
}

TEST(TransportSet, ASetOfFourBytesFillsWordZeroAndWritesOnlyItsBytes) {
  uint8_t bytes[8] = {0x01, 0x02, 0x03, 0x84, 0xAA, 0xBB, 0xCC, 0xDD};
  ComPtr<TTransportSet> set = NewSet(bytes, false, 4);
  // The lowest byte comes first: 01 02 03 84 reads as 0x84030201. The bytes from 0xAA on lie
  // beyond the size and must not show up in word 1.
  EXPECT_EQ(Read(set.Get()), (TWords{int32_t(0x84030201u), 0, 0, 0, 0, 0, 0, 0}));
  // The words of -1 would leave 0xFF in bytes[4] if the set wrote past its four bytes.
  ASSERT_EQ(set->SetData(0x11223344, -1, -1, -1, -1, -1, -1, -1), S_OK);
  EXPECT_EQ(bytes[0], 0x44);
  EXPECT_EQ(bytes[3], 0x11);
  EXPECT_EQ(bytes[4], 0xAA) << "past the set's size nothing is written";
  EXPECT_EQ(bytes[7], 0xDD);
}

TEST(TransportSet, AnOwnerWorksOnAPrivateCopy) {
  std::array<uint8_t, 32> bytes{};
  bytes[31] = 0x80;
  ComPtr<TTransportSet> set = NewSet(bytes.data(), true, 32);
  // Byte 31 is the top byte of word 7, which covers bytes 28 to 31.
  EXPECT_EQ(static_cast<uint32_t>(Read(set.Get())[7]), 0x80000000u);
  set->SetData(0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(bytes[31], 0x80);
  // Eight words of four bytes hold 32 bytes at most, and an empty set is refused as well.
  EXPECT_THROW(NewSet(bytes.data(), true, 33), Exception);
  EXPECT_THROW(NewSet(bytes.data(), true, 0), Exception);
}

TEST(TransportSet, NamesAndLateBoundCalls) {
  uint8_t bytes[2] = {0x34, 0x12};
  ComPtr<TTransportSet> set = NewSet(bytes, false, 2);
  // A borrowed pointer; set keeps the object alive.
  IDispatch* dispatch = set.As<IDispatch>().Get();
  struct TCase {
    const char* Name;
    HRESULT Status;
    DISPID Id;
  };
  // Names match without regard to case but only as a whole.
  for (const TCase& c : {TCase{"setdata", S_OK, 2}, TCase{"GETDATA", S_OK, 1}, TCase{"SetDataX", DISP_E_MEMBERNOTFOUND, -1},
                         TCase{"", DISP_E_MEMBERNOTFOUND, -1}}) {
    const char* names[] = {c.Name, "ignored"};
    // The 77 shows that an unknown name really has -1 written to its identifier. The second name
    // does not change the status.
    DISPID ids[2] = {77, 77};
    EXPECT_EQ(dispatch->GetIDsOfNames(GUID{}, names, 2, 0, ids), c.Status) << c.Name;
    EXPECT_EQ(ids[0], c.Id) << c.Name;
  }

  Variant words[8];
  std::vector<Variant> refs;
  for (Variant& w : words) refs.push_back(Variant::ByRef(&w));
  // GetData has identifier 1 and stores its results through the references; the bytes 34 12 arrive
  // as 0x1234.
  ASSERT_EQ(Call(dispatch, 1, refs), S_OK);
  EXPECT_EQ(words[0].AsInt(), 0x1234) << "the first argument is word 0";
  EXPECT_EQ(words[7].AsInt(), 0);
  refs.pop_back();
  EXPECT_EQ(Call(dispatch, 1, refs), DISP_E_BADPARAMCOUNT);
  std::vector<Variant> values(8, Variant(int32_t(0x5678)));
  EXPECT_EQ(Call(dispatch, 1, values), DISP_E_TYPEMISMATCH) << "values where references are needed";
  // The refused calls must leave the earlier results alone.
  EXPECT_EQ(words[0].AsInt(), 0x1234);
  ASSERT_EQ(Call(dispatch, 2, values), S_OK);
  // The two-byte set takes 78 56 from word 0 and drops the rest.
  EXPECT_EQ(bytes[0], 0x78);
  EXPECT_EQ(bytes[1], 0x56);
  EXPECT_EQ(Call(dispatch, 3, values), DISP_E_MEMBERNOTFOUND);
  uint32_t count = 5;
  EXPECT_EQ(dispatch->GetTypeInfoCount(&count), E_NOTIMPL);
}

// An early-bound transport set only (host-owned, no IDispatch).
class TEarlyBoundSet : public ITransportSet {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    *obj = nullptr;
    // Refusing IDispatch forces the exchange onto the early-bound path.
    if (iid != IInterface::IID && iid != ITransportSet::IID) return E_NOINTERFACE;
    *obj = static_cast<ITransportSet*>(this);
    return S_OK;
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT GetData(int32_t& w0, int32_t& w1, int32_t& w2, int32_t& w3, int32_t& w4, int32_t& w5, int32_t& w6,
                  int32_t& w7) override {
    w0 = Words[0], w1 = Words[1], w2 = Words[2], w3 = Words[3], w4 = Words[4], w5 = Words[5], w6 = Words[6],
    w7 = Words[7];
    return S_OK;
  }
  HRESULT SetData(int32_t w0, int32_t w1, int32_t w2, int32_t w3, int32_t w4, int32_t w5, int32_t w6,
                  int32_t w7) override {
    Words = {w0, w1, w2, w3, w4, w5, w6, w7};
    return S_OK;
  }
  TWords Words{};
};

TEST(TransportSet, ExchangeGoesLateBoundOrEarlyBoundAndRefusesOtherObjects) {
  uint8_t mine[3] = {1, 2, 3};
  ComPtr<TTransportSet> set = NewSet(mine, false, 3);
  uint8_t theirs[32] = {};
  // The filler makes a written zero distinguishable from a byte left untouched.
  std::memset(theirs, 0xEE, sizeof theirs);
  ComPtr<TTransportSet> other = NewSet(theirs, false, 32);
  // The three bytes travel as eight words, 0x00030201 and seven zeros, and so overwrite all 32
  // bytes of the other set.
  set->ExportTo(other.As<IInterface>().Get());
  EXPECT_EQ(theirs[2], 3);
  EXPECT_EQ(theirs[3], 0) << "padded with zero bytes";
  theirs[0] = 9;
  set->ImportFrom(other.As<IInterface>().Get());
  EXPECT_EQ(mine[0], 9);

  TEarlyBoundSet early;
  // Gives the bytes 05 06 07; the fourth byte does not fit into mine. Exporting pads it with zero
  // again, so the same word comes back.
  early.Words[0] = 0x00070605;
  set->ImportFrom(&early);
  EXPECT_EQ(mine[0], 5);
  EXPECT_EQ(mine[2], 7);
  set->ExportTo(&early);
  EXPECT_EQ(early.Words[0], 0x00070605);

  // No members are added to this object, so neither way of exchange is open.
  auto neither = TScriptObject::Create();
  try {
    set->ImportFrom(static_cast<IDispatch*>(neither.Get()));
    // Unlike FAIL, this does not leave the test, so the null check below still runs.
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Unsupported TransportSet interface");
  }
  EXPECT_THROW(set->ExportTo(nullptr), Exception);
}

}  // namespace
