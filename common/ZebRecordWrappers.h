// Carriers of points and rectangles across late-bound calls, which carry only numbers, texts and
// objects: a point or rectangle travels as a TPointWrapper or TRectWrapper object, and an object a
// plug-in hands back is read through its late-bound members (ZebRecordInterfaces.h).
//
// The wrappers' own late-bound members are served by the late-binding library:
// RegisterRecordWrapperMembers tells it their names and what their DispIDs run.
#pragma once

#include "common/RT_AbstractObject.h"
#include "common/ZebRecordInterfaces.h"
#include "platform/Geometry.h"

class TPointWrapper : public TDispatchObject, public ISDK_Point {
  ZEB_CLASS(TPointWrapper, TDispatchObject, ISDK_Point)

 public:
  explicit TPointWrapper(const TPoint& point) : FPoint(point) {}

  HRESULT GetX(int32_t& x) override;
  HRESULT SetX(int32_t x) override;
  HRESULT GetY(int32_t& y) override;
  HRESULT SetY(int32_t y) override;

  const TPoint& Point() const { return FPoint; }

 private:
  TPoint FPoint;
};

class TRectWrapper : public TDispatchObject, public ISDK_Rect {
  ZEB_CLASS(TRectWrapper, TDispatchObject, ISDK_Rect)

 public:
  explicit TRectWrapper(const TRect& rect) : FRect(rect) {}

  HRESULT GetLeft(int32_t& left) override;
  HRESULT SetLeft(int32_t left) override;
  HRESULT GetTop(int32_t& top) override;
  HRESULT SetTop(int32_t top) override;
  HRESULT GetRight(int32_t& right) override;
  HRESULT SetRight(int32_t right) override;
  HRESULT GetBottom(int32_t& bottom) override;
  HRESULT SetBottom(int32_t bottom) override;
  HRESULT GetTopLeft(ISDK_Point** point) override;
  HRESULT SetTopLeft(ISDK_Point* point) override;
  HRESULT GetBottomRight(ISDK_Point** point) override;
  HRESULT SetBottomRight(ISDK_Point* point) override;

  const TRect& Rect() const { return FRect; }

 private:
  TRect FRect;
};

// A point as a late-bound object. Every conversion that needs a late-bound object raises when the
// object is missing or lacks what is asked of it.
class TDispPoint {
 public:
  TDispPoint(const TPoint& point);   // a new TPointWrapper
  TDispPoint(ISDK_Point* point);     // its IDispatch (raises when it has none)
  TDispPoint(IDispatch* object);     // the object itself

  operator ComPtr<IDispatch>() const { return FIntf; }
  operator ComPtr<ISDK_Point>() const;  // a checked cast
  operator TPoint() const;              // X (DispID 33) and Y (35) read late-bound

  ComPtr<IDispatch> FIntf;
};

// A rectangle as a late-bound object; the same six conversions. Read back, the edges (DispIDs 37,
// 39, 41, 43) are read first and then replaced by the corners TopLeft (45) and BottomRight (47).
class TDispRect {
 public:
  TDispRect(const TRect& rect);
  TDispRect(ISDK_Rect* rect);
  TDispRect(IDispatch* object);

  operator ComPtr<IDispatch>() const { return FIntf; }
  operator ComPtr<ISDK_Rect>() const;
  operator TRect() const;

  ComPtr<IDispatch> FIntf;
};

// Registers the names X, Y (on ISDK_Point) and Left, Top, Right, Bottom, TopLeft, BottomRight (on
// ISDK_Rect) and what their DispIDs run with the late-binding library; nothing without it. The
// members read the wrapped values (a put is not a member). A failing status raises.
void RegisterRecordWrapperMembers();
