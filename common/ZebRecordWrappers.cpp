/*
 * Wraps points and rectangles in counted objects and reads them back through late-bound calls.
 * TDispPoint and TDispRect hold such an object as an IDispatch; converting one to a plain value
 * goes through ReadMember, which calls Invoke with the member's DispID. On the answering side,
 * RegisterRecordWrapperMembers gives the library the names, the DispIDs and one handler,
 * ReadWrapperMember, which calls the wrapper's getters. That registration has to happen before the
 * library can route these DispIDs to the handler. Helpers raise exceptions, while the interface
 * methods answer a status.
 */
#include "common/ZebRecordWrappers.h"

#include <iterator>
#include <string>

#include "base/RT_Exceptions.h"
#include "platform/SafeCall.h"
#include "common/RT_SDKLibraries.h"

namespace {

// Reads one late-bound member as the host reads them; raises when the object lacks it.
Variant ReadMember(IDispatch* object, DISPID dispId) {
  // TDispPoint and TDispRect accept a null object without complaint, so a conversion to a plain
  // value meets it here.
  if (!object) throw Exception("No late-bound object to read DispID " + std::to_string(dispId) + " from");
  DISPPARAMS none;
  Variant result;
  EXCEPINFO excepInfo;
  uint32_t argErr = 0;
  // Sends both read flags and no arguments, so a member answers whether the object offers it as a
  // method or as a property.
  const HRESULT status =
      object->Invoke(dispId, GUID{}, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &none, &result, &excepInfo, &argErr);
  // The object's own description is added after a colon only when it gave one.
  if (Failed(status))
    throw Exception("The late-bound member of DispID " + std::to_string(dispId) + " could not be read" +
                    (excepInfo.Description.empty() ? std::string() : ": " + excepInfo.Description));
  return result;
}

int32_t ReadInt(IDispatch* object, DISPID dispId) { return ReadMember(object, dispId).AsInt(); }

// Asks the object for its IDispatch and raises if it has none; what names the object in the
// message.
ComPtr<IDispatch> DispatchOf(IInterface* object, const char* what) {
  ComPtr<IDispatch> dispatch;
  if (!Supports(object, dispatch)) throw Exception(std::string(what) + " is not a late-bound object");
  return dispatch;
}

// The reverse of DispatchOf: from the late-bound object to a typed interface, raising when the
// object does not support it.
template <class I>
ComPtr<I> CheckedCast(IDispatch* object, const char* what) {
  ComPtr<I> typed;
  if (!Supports(object, typed)) throw Exception(std::string("The late-bound object is not ") + what);
  return typed;
}

// The point of the object, read late-bound (X, Y).
TPoint ReadPoint(IDispatch* object) { return TPoint{ReadInt(object, record_dispid::PointX), ReadInt(object, record_dispid::PointY)}; }

ComPtr<ISDK_Point> NewPoint(int32_t x, int32_t y) { return ComPtr<ISDK_Point>(NewInstance<TPointWrapper>(TPoint{x, y})); }

// A caller that wants no value may pass a null result; the read still counts as done.
HRESULT Answer(Variant* result, Variant value) {
  if (result) *result = std::move(value);
  return S_OK;
}

// What the wrappers' DispIDs run in the late-binding library: reads of the wrapped values.
HRESULT ReadWrapperMember(void*, IInterface* object, const TClassDescriptor*, DISPID dispId, uint16_t flags,
                          DISPPARAMS*, Variant* result, EXCEPINFO*, uint32_t*) {
  // Members are read-only when late-bound: a call carrying either put flag is refused as if the
  // member did not exist, even if a read flag is set as well.
  if (!object || (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF))) return DISP_E_MEMBERNOTFOUND;
  int32_t value = 0;
  // The DispID decides which interface to ask for. Point and rectangle numbers do not overlap (33
  // and 35 against 37 to 47), so a point asked for 37 ends in the rectangle branch and answers
  // that the member is not found.
  if (dispId == record_dispid::PointX || dispId == record_dispid::PointY) {
    ComPtr<ISDK_Point> point;
    if (!Supports(object, point)) return DISP_E_MEMBERNOTFOUND;
    const HRESULT status = dispId == record_dispid::PointX ? point->GetX(value) : point->GetY(value);
    return Failed(status) ? status : Answer(result, Variant(value));
  }
  ComPtr<ISDK_Rect> rect;
  if (!Supports(object, rect)) return DISP_E_MEMBERNOTFOUND;
  HRESULT status;
  switch (dispId) {
    case record_dispid::RectLeft: status = rect->GetLeft(value); break;
    case record_dispid::RectTop: status = rect->GetTop(value); break;
    case record_dispid::RectRight: status = rect->GetRight(value); break;
    case record_dispid::RectBottom: status = rect->GetBottom(value); break;
    case record_dispid::RectTopLeft:
    case record_dispid::RectBottomRight: {
      ComPtr<ISDK_Point> corner;
      // The getter makes a new point, so changing the corner a script receives does not change the
      // rectangle.
      status = dispId == record_dispid::RectTopLeft ? rect->GetTopLeft(corner.Put()) : rect->GetBottomRight(corner.Put());
      if (Failed(status)) return status;
      // The corners return here because their result is an object; the four edges leave the switch
      // and share the integer answer below.
      return Answer(result, Variant(corner.As<IDispatch>().Get()));
    }
    default: return DISP_E_MEMBERNOTFOUND;
  }
  return Failed(status) ? status : Answer(result, Variant(value));
}

}  // namespace

// ---- TPointWrapper -----------------------------------------------------------------------------

HRESULT TPointWrapper::GetX(int32_t& x) {
  // The wrapper holds its own TPoint, so plain reads and writes of it cannot fail and answer S_OK.
  x = FPoint.X;
  return S_OK;
}
HRESULT TPointWrapper::SetX(int32_t x) {
  FPoint.X = x;
  return S_OK;
}
HRESULT TPointWrapper::GetY(int32_t& y) {
  y = FPoint.Y;
  return S_OK;
}
HRESULT TPointWrapper::SetY(int32_t y) {
  FPoint.Y = y;
  return S_OK;
}

// ---- TRectWrapper ------------------------------------------------------------------------------

HRESULT TRectWrapper::GetLeft(int32_t& left) {
  left = FRect.Left;
  return S_OK;
}
HRESULT TRectWrapper::SetLeft(int32_t left) {
  // Edges are stored as given: nothing orders Left and Right or Top and Bottom, so a rectangle may
  // be inverted.
  FRect.Left = left;
  return S_OK;
}
HRESULT TRectWrapper::GetTop(int32_t& top) {
  top = FRect.Top;
  return S_OK;
}
HRESULT TRectWrapper::SetTop(int32_t top) {
  FRect.Top = top;
  return S_OK;
}
HRESULT TRectWrapper::GetRight(int32_t& right) {
  right = FRect.Right;
  return S_OK;
}
HRESULT TRectWrapper::SetRight(int32_t right) {
  FRect.Right = right;
  return S_OK;
}
HRESULT TRectWrapper::GetBottom(int32_t& bottom) {
  bottom = FRect.Bottom;
  return S_OK;
}
HRESULT TRectWrapper::SetBottom(int32_t bottom) {
  FRect.Bottom = bottom;
  return S_OK;
}

HRESULT TRectWrapper::GetTopLeft(ISDK_Point** point) {
  // The point is made inside SafeCallInterface so that a failure to create it is answered as a
  // status and does not leave the method as an exception.
  return SafeCallInterface(point, [&] { return NewPoint(FRect.Left, FRect.Top); });
}

HRESULT TRectWrapper::GetBottomRight(ISDK_Point** point) {
  return SafeCallInterface(point, [&] { return NewPoint(FRect.Right, FRect.Bottom); });
}

HRESULT TRectWrapper::SetTopLeft(ISDK_Point* point) {
  HRESULT status = SafeCall([&] {
    // Both coordinates are read before either edge is written, so a failure on Y cannot leave Left
    // changed alone. The reads go through IDispatch, so the point need not be a TPointWrapper.
    const TPoint corner = ReadPoint(DispatchOf(point, "The top-left corner").Get());
    // Only this corner moves and the size changes with it: (10, 20, 110, 70) given (0, 0) becomes
    // (0, 0, 110, 70), from 100 by 50 to 110 by 70.
    FRect.Left = corner.X;
    FRect.Top = corner.Y;
  });
  // Whatever went wrong, a null point or a missing member, the caller sees the one status
  // E_UNEXPECTED.
  return Failed(status) ? E_UNEXPECTED : S_OK;
}

HRESULT TRectWrapper::SetBottomRight(ISDK_Point* point) {
  HRESULT status = SafeCall([&] {
    const TPoint corner = ReadPoint(DispatchOf(point, "The bottom-right corner").Get());
    FRect.Right = corner.X;
    FRect.Bottom = corner.Y;
  });
  // Same single failure status as for the top-left corner.
  return Failed(status) ? E_UNEXPECTED : S_OK;
}

// ---- TDispPoint / TDispRect --------------------------------------------------------------------

TDispPoint::TDispPoint(const TPoint& point) : FIntf(static_cast<IDispatch*>(NewInstance<TPointWrapper>(point))) {}

TDispPoint::TDispPoint(ISDK_Point* point) : FIntf(DispatchOf(point, "The point")) {}

// Takes the object unchecked; one without X and Y is noticed only when converted to a TPoint.
TDispPoint::TDispPoint(IDispatch* object) : FIntf(object) {}

TDispPoint::operator ComPtr<ISDK_Point>() const { return CheckedCast<ISDK_Point>(FIntf.Get(), "a point"); }

// Makes two late-bound calls, X then Y, and reads afresh on each conversion, so later changes to
// the object are seen.
TDispPoint::operator TPoint() const { return ReadPoint(FIntf.Get()); }

TDispRect::TDispRect(const TRect& rect) : FIntf(static_cast<IDispatch*>(NewInstance<TRectWrapper>(rect))) {}

TDispRect::TDispRect(ISDK_Rect* rect) : FIntf(DispatchOf(rect, "The rectangle")) {}

TDispRect::TDispRect(IDispatch* object) : FIntf(object) {}

TDispRect::operator ComPtr<ISDK_Rect>() const { return CheckedCast<ISDK_Rect>(FIntf.Get(), "a rectangle"); }

TDispRect::operator TRect() const {
  IDispatch* object = FIntf.Get();
  // Braces fix the order of the reads: Left, Top, Right, Bottom. Each must succeed, or the
  // conversion raises.
  TRect rect{ReadInt(object, record_dispid::RectLeft), ReadInt(object, record_dispid::RectTop),
             ReadInt(object, record_dispid::RectRight), ReadInt(object, record_dispid::RectBottom)};
  const TPoint topLeft = TDispPoint(ReadMember(object, record_dispid::RectTopLeft).AsDispatch().Get());
  const TPoint bottomRight = TDispPoint(ReadMember(object, record_dispid::RectBottomRight).AsDispatch().Get());
  // The corners have the last word: if an object's Left says 5 and its TopLeft has X = 7, the
  // result has Left = 7. With a TRectWrapper both come from the same fields and agree.
  rect.Left = topLeft.X;
  rect.Top = topLeft.Y;
  rect.Right = bottomRight.X;
  rect.Bottom = bottomRight.Y;
  return rect;
}

// ---- The library's side ------------------------------------------------------------------------

void RegisterRecordWrapperMembers() {
  // Names and DispIDs pair up by position, so "Y" at index 1 belongs to PointY. Only the length of
  // the DispID array is passed on, so each name array must have as many entries as its partner.
  static const char* const pointNames[] = {"X", "Y"};
  static const DISPID pointIds[] = {record_dispid::PointX, record_dispid::PointY};
  static const char* const rectNames[] = {"Left", "Top", "Right", "Bottom", "TopLeft", "BottomRight"};
  static const DISPID rectIds[] = {record_dispid::RectLeft,  record_dispid::RectTop,     record_dispid::RectRight,
                                   record_dispid::RectBottom, record_dispid::RectTopLeft, record_dispid::RectBottomRight};
  TSDKLibraries& libraries = GetSDKLibraries();
  // If the library answers false for the point table, nothing further is registered, neither the
  // rectangle's names nor the handlers.
  if (!libraries.RegisterNameTable(ISDK_Point::IID, pointNames, pointIds, std::size(pointIds))) return;
  libraries.RegisterNameTable(ISDK_Rect::IID, rectNames, rectIds, std::size(rectIds));
  // All eight DispIDs share one handler, which tells them apart by the number it is passed; it
  // ignores its context argument, hence the null.
  for (DISPID id : pointIds) libraries.RegisterInvokeHandler(id, &ReadWrapperMember, nullptr);
  for (DISPID id : rectIds) libraries.RegisterInvokeHandler(id, &ReadWrapperMember, nullptr);
}
