// The window framework's screen object for .NET plug-ins: its cursor table and its count of cursor
// settings, with status results (0, or E_UNEXPECTED for any failure). Cursor handles cross as
// pointer-sized handles. No lock of its own: the screen belongs to the main thread.
#pragma once

#include "common/RT_AbstractObject.h"
#include "platform/Handles.h"

struct IScreenAdapter : IInterface {
  static constexpr GUID IID = MakeGUID("{6A38C562-72D5-4D2A-B186-7313C9E2D7BB}");
  // How often the framework's current cursor was set.
  virtual HRESULT GetCursorCount(int32_t& count) = 0;
  // The cursor registered under the index (0 when none is).
  virtual HRESULT GetCursor(int32_t index, HANDLE& cursor) = 0;
  // Index 0 sets the default cursor (0: the system arrow); -1 is ignored; another index replaces
  // its entry, 0 removing it.
  virtual HRESULT SetCursor(int32_t index, HANDLE cursor) = 0;

 protected:
  ~IScreenAdapter() = default;
};

class TScreenAdapter : public TReferencedObject, public IScreenAdapter {
  ZEB_CLASS(TScreenAdapter, TReferencedObject, IScreenAdapter)

 public:
  HRESULT GetCursorCount(int32_t& count) override;
  HRESULT GetCursor(int32_t index, HANDLE& cursor) override;
  HRESULT SetCursor(int32_t index, HANDLE cursor) override;
};
