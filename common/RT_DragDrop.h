// Drag and drop between views: the state of one drag that source and target share, the targets,
// the drag data of favourites and snippets items, and the host's drag-state object.
//
// Operations answer a status (the rules of RT_ClientServerInterface.h). Cursors and drag images
// cross as pointer-sized handles; a cursor handle carries the windowing layer's cursor identifier
// (platform/gui/ProcessCursor.h, CursorHandleOf).
#pragma once

#include <cstdint>
#include <string>

#include "common/RT_AbstractObject.h"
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

// The drag data of a favourites or snippets item.
struct IDocDataItemDragDropInfo : IInterface {
  static constexpr GUID IID = MakeGUID("{7460602B-CCF5-4375-8499-3B9187E77102}");
  // The item's data address; empty for an item that is no link.
  virtual HRESULT GetDataAddress(std::string& address) = 0;   // 3
  virtual HRESULT GetItemName(std::string& name) = 0;         // 4
  // The item itself, as a handle only this process can use.
  virtual HRESULT GetItemHandle(HANDLE& item) = 0;            // 5

 protected:
  ~IDocDataItemDragDropInfo() = default;
};

// The handle that carries a cursor identifier, and back.
inline HANDLE CursorHandleOf(int32_t cursorId) { return static_cast<HANDLE>(static_cast<uint32_t>(cursorId)); }
inline int32_t CursorIdOfHandle(HANDLE cursor) { return static_cast<int32_t>(static_cast<uint32_t>(cursor)); }

// The state of one drag: made with the system "not allowed" cursor (IDC_NO), no drag image, no
// source window and not cancelled; the eight operations read and write those four values.
class TDragDropInfo : public TDispatchObject, public IDragDropObject {
  ZEB_CLASS(TDragDropInfo, TDispatchObject, IDragDropObject)

 public:
  TDragDropInfo();
  HRESULT GetCancelDragDrop(bool& cancel) override;
  HRESULT GetCursor(HANDLE& cursor) override;
  HRESULT GetDragImage(HANDLE& bitmap) override;
  HRESULT GetSourceWindow(HWND& window) override;
  HRESULT SetCancelDragDrop(bool cancel) override;
  HRESULT SetCursor(HANDLE cursor) override;
  HRESULT SetDragImage(HANDLE bitmap) override;
  HRESULT SetSourceWindow(HWND window) override;

 private:
  HANDLE FCursor;
  bool FCancelDragDrop = false;
  HANDLE FDragImage = 0;
  HWND FSourceWindow = nullptr;
};
