// The interfaces of the carrier objects that take a point or a rectangle across a late-bound call
// (common/ZebRecordWrappers.h builds them), with the DispIDs of their late-bound members.
//
// Operations answer a status (the rules of RT_ClientServerInterface.h).
#pragma once

#include <cstdint>

#include "platform/ComBase.h"
#include "platform/Dispatch.h"

// A point; late-bound members X and Y.
struct ISDK_Point : IInterface {
  static constexpr GUID IID = MakeGUID("{DF982AE3-002B-4D92-A0B1-FF9454904676}");
  virtual HRESULT GetX(int32_t& x) = 0;  // 3
  virtual HRESULT SetX(int32_t x) = 0;   // 4
  virtual HRESULT GetY(int32_t& y) = 0;  // 5
  virtual HRESULT SetY(int32_t y) = 0;   // 6

 protected:
  ~ISDK_Point() = default;
};

// A rectangle; late-bound members Left, Top, Right, Bottom, TopLeft and BottomRight.
struct ISDK_Rect : IInterface {
  static constexpr GUID IID = MakeGUID("{460E864A-7E24-4CF3-9D53-9C992B1A4F4F}");
  virtual HRESULT GetLeft(int32_t& left) = 0;        // 3
  virtual HRESULT SetLeft(int32_t left) = 0;         // 4
  virtual HRESULT GetTop(int32_t& top) = 0;          // 5
  virtual HRESULT SetTop(int32_t top) = 0;           // 6
  virtual HRESULT GetRight(int32_t& right) = 0;      // 7
  virtual HRESULT SetRight(int32_t right) = 0;       // 8
  virtual HRESULT GetBottom(int32_t& bottom) = 0;    // 9
  virtual HRESULT SetBottom(int32_t bottom) = 0;     // 10
  // A new point object holding (Left, Top) on every call: a copy, not a view of the rectangle.
  virtual HRESULT GetTopLeft(ISDK_Point** point) = 0;       // 11
  // Reads the point late-bound (X, Y) into Left and Top; a nil point or one without the members
  // fails and leaves the rectangle as it was.
  virtual HRESULT SetTopLeft(ISDK_Point* point) = 0;        // 12
  virtual HRESULT GetBottomRight(ISDK_Point** point) = 0;   // 13
  virtual HRESULT SetBottomRight(ISDK_Point* point) = 0;    // 14

 protected:
  ~ISDK_Rect() = default;
};

// The late-bound members as the host reads them: DISPATCH_METHOD | DISPATCH_PROPERTYGET, no
// arguments; numbers answer an integer, the corners a point object.
namespace record_dispid {
constexpr DISPID PointX = 33;
constexpr DISPID PointY = 35;
constexpr DISPID RectLeft = 37;
constexpr DISPID RectTop = 39;
constexpr DISPID RectRight = 41;
constexpr DISPID RectBottom = 43;
constexpr DISPID RectTopLeft = 45;
constexpr DISPID RectBottomRight = 47;
}  // namespace record_dispid
