// Drag and drop between views: the state of one drag that source and target share.
//
// Operations answer a status (the rules of RT_ClientServerInterface.h). Cursors and drag images
// cross as pointer-sized handles.
#pragma once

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
