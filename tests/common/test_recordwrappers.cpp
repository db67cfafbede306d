// Points and rectangles carried as late-bound objects; the wrappers' members are served by the
// stand-in ZebSDK that the build copies into "System/" beside this test.
#include <gtest/gtest.h>

#include "common/ZebRecordWrappers.h"
#include "tests/support/ScriptObject.h"

namespace {

class RecordWrappers : public ::testing::Test {
 protected:
  // The wrappers' late-bound members must be registered before a test reads them by dispatch id.
  void SetUp() override { RegisterRecordWrapperMembers(); }
};

// A plug-in's point object.
ComPtr<TScriptObject> ScriptPoint(int32_t x, int32_t y) {
  // Only the two coordinates are given answers, which is all that a late-bound reader of a point
  // needs.
  auto point = TScriptObject::Create();
  point->Answer(record_dispid::PointX, Variant(x));
  point->Answer(record_dispid::PointY, Variant(y));
  return point;
}

// An early-bound point whose late-bound side is a plug-in's object (host-owned, not counted).
class TScriptPoint : public ISDK_Point {
 public:
  // The pointer is borrowed without a reference, so the script object must outlive this one.
  explicit TScriptPoint(IDispatch* script) : FScript(script) {}
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    // Late-bound callers are handed to the script object, while the other supported interfaces are
    // answered here. This split lets a test tell which route a reader took.
    if (iid == IDispatch::IID) return FScript->QueryInterface(iid, obj);
    *obj = nullptr;
    // The output is already null at this point, so a refused request leaves no stale pointer
    // behind.
    if (iid != IInterface::IID && iid != ISDK_Point::IID) return E_NOINTERFACE;
    *obj = static_cast<ISDK_Point*>(this);
    return S_OK;
  }
  // Constant counts let the object live on the stack: no Release can destroy it.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  // The early-bound members all fail, so coordinates can only be obtained through IDispatch.
  HRESULT GetX(int32_t&) override { return E_NOTIMPL; }
  HRESULT SetX(int32_t) override { return E_NOTIMPL; }
  HRESULT GetY(int32_t&) override { return E_NOTIMPL; }
  HRESULT SetY(int32_t) override { return E_NOTIMPL; }

 private:
  IDispatch* FScript;
};

TEST_F(RecordWrappers, ARectangleWrapperReadsBackThroughItsLateBoundMembers) {
  const TDispRect carrier(TRect{1, 2, 30, 40});
  // The temporary smart pointer is gone after this statement; the raw pointer is only compared
  // with null.
  IDispatch* object = static_cast<ComPtr<IDispatch>>(carrier).Get();
  ASSERT_NE(object, nullptr);
  const TRect back = carrier;
  EXPECT_EQ(back, (TRect{1, 2, 30, 40}));
  const TPoint point = TDispPoint(TPoint{-5, 7});
  EXPECT_EQ(point, (TPoint{-5, 7}));
  ComPtr<ISDK_Rect> typed = carrier;
  int32_t right = 0;
  ASSERT_EQ(typed->GetRight(right), S_OK);
  EXPECT_EQ(right, 30);
}

TEST_F(RecordWrappers, CornersThatDisagreeWithTheEdgesWin) {
  auto rect = TScriptObject::Create();
  auto topLeft = ScriptPoint(100, 200);
  auto bottomRight = ScriptPoint(300, 400);
  // The edges differ from both corners, so the converted rectangle shows which source was used.
  rect->Answer(record_dispid::RectLeft, Variant(int32_t(1)));
  rect->Answer(record_dispid::RectTop, Variant(int32_t(2)));
  rect->Answer(record_dispid::RectRight, Variant(int32_t(3)));
  rect->Answer(record_dispid::RectBottom, Variant(int32_t(4)));
  rect->Answer(record_dispid::RectTopLeft, Variant(static_cast<IDispatch*>(topLeft.Get())));
  rect->Answer(record_dispid::RectBottomRight, Variant(static_cast<IDispatch*>(bottomRight.Get())));
  const TRect converted = TDispRect(static_cast<IDispatch*>(rect.Get()));
  EXPECT_EQ(converted, (TRect{100, 200, 300, 400}));
  EXPECT_EQ(rect->CallCount(record_dispid::RectLeft), 1) << "the edges are read too";
  // Both flags are passed together, so an object may offer Left as a method or as a property.
  EXPECT_EQ(rect->LastCall(record_dispid::RectLeft)->Flags, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
}

TEST_F(RecordWrappers, CornersAreNewPointsAndSettingThemReadsThePointLateBound) {
  ComPtr<TRectWrapper> rect(NewInstance<TRectWrapper>(TRect{1, 2, 3, 4}));
  ComPtr<ISDK_Point> first, second;
  ASSERT_EQ(rect->GetTopLeft(first.Put()), S_OK);
  ASSERT_EQ(rect->GetTopLeft(second.Put()), S_OK);
  EXPECT_NE(first.Get(), second.Get());
  first->SetX(99);
  EXPECT_EQ(rect->Rect().Left, 1) << "the point is a copy";

  // A null point is reported as an error and leaves the rectangle alone, as the comparison further
  // down confirms.
  EXPECT_EQ(rect->SetTopLeft(nullptr), E_UNEXPECTED);
  ComPtr<TPointWrapper> plainPoint(NewInstance<TPointWrapper>(TPoint{50, 60}));
  EXPECT_EQ(rect->SetBottomRight(plainPoint.Get()), S_OK) << "read through the library";
  // Only the right and bottom edges move, from 3, 4 to 50, 60.
  EXPECT_EQ(rect->Rect(), (TRect{1, 2, 50, 60}));

  // A point object that lacks Y: nothing changes.
  auto broken = TScriptObject::Create();
  broken->Answer(record_dispid::PointX, Variant(int32_t(7)));
  TScriptPoint lent(broken.Get());
  // X can be read as 7, so an unchanged rectangle proves that both coordinates are fetched before
  // either is stored.
  EXPECT_EQ(rect->SetTopLeft(&lent), E_UNEXPECTED);
  EXPECT_EQ(rect->Rect(), (TRect{1, 2, 50, 60}));
}

TEST_F(RecordWrappers, CheckedCastsRaiseForObjectsOfAnotherKind) {
  auto other = TScriptObject::Create();
  // Construction accepts an object of any kind; the check happens at the casts below.
  const TDispPoint point(static_cast<IDispatch*>(other.Get()));
  EXPECT_THROW((void)static_cast<ComPtr<ISDK_Point>>(point), Exception);
  EXPECT_THROW((void)static_cast<TPoint>(point), Exception) << "no members X and Y";
  ComPtr<TPointWrapper> wrapper(NewInstance<TPointWrapper>(TPoint{3, 4}));
  const TDispPoint fromInterface(static_cast<ISDK_Point*>(wrapper.Get()));
  // The same object comes back, so the carrier has not wrapped it a second time.
  EXPECT_EQ(static_cast<ComPtr<IDispatch>>(fromInterface).Get(), static_cast<IDispatch*>(wrapper.Get()));
}

}  // namespace
