// Drag and drop between views: the state of one drag that source and target share.
//
// Operations answer a status (the rules of RT_ClientServerInterface.h). Cursors and drag images
// cross as pointer-sized handles; a cursor handle carries the windowing layer's cursor identifier
// (platform/gui/ProcessCursor.h, CursorHandleOf).
#pragma once

#include <cstdint>

#include "platform/ComBase.h"
#include "platform/Handles.h"

// One drag under way: the cursor to show, the image dragged along, the window it started in and
// whether it is to be cancelled.
struct IDragDropObject : IInterface {
  static constexpr GUID IID = MakeGUID("{8EE08840-A480-4E79-9C31-84BD6ED4490A}");
  virtual HRESULT GetCancelDragDrop(bool& cancel) = 0;         // 3
  virtual HRESULT GetCursor(HANDLE& cursor) = 0;               // 4
  virtual HRESULT GetDragImage(HANDLE& bitmap) = 0;            // 5
  virtual HRESULT GetSourceWindow(HWND& window) = 0;           // 6
  virtual HRESULT SetCancelDragDrop(bool cancel) = 0;          // 7
  virtual HRESULT SetCursor(HANDLE cursor) = 0;                // 8
  virtual HRESULT SetDragImage(HANDLE bitmap) = 0;             // 9
  virtual HRESULT SetSourceWindow(HWND window) = 0;            // 10

 protected:
  ~IDragDropObject() = default;
};

// A window or view that takes drops: the drag loop calls it with the drag under way.
struct IDragDropTarget : IInterface {
  static constexpr GUID IID = MakeGUID("{A5CD292C-1BC2-415F-8E8D-3135940B1263}");
  virtual HRESULT DragOver(IDragDropObject* object) = 0;                                    // 3
  virtual HRESULT DragDropped(IDragDropObject* object) = 0;                                 // 4
  virtual HRESULT DragEnter(IDragDropObject* object) = 0;                                   // 5
  virtual HRESULT DragLeave(IDragDropObject* object) = 0;                                   // 6
  // The key and shift state of a key pressed during the drag; handled tells whether it was used.
  virtual HRESULT DragKeyDown(IDragDropObject* object, int32_t key, int32_t shift, bool& handled) = 0;  // 7
  // A paint message (WM_PAINT and its parameters) reached the target during the drag.
  virtual HRESULT DragPaint(IDragDropObject* object, uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;  // 8

 protected:
  ~IDragDropTarget() = default;
};

// The handle that carries a cursor identifier, and back.
inline HANDLE CursorHandleOf(int32_t cursorId) { return static_cast<HANDLE>(static_cast<uint32_t>(cursorId)); }
inline int32_t CursorIdOfHandle(HANDLE cursor) { return static_cast<int32_t>(static_cast<uint32_t>(cursor)); }
