/*
 * Holds the four values of one drag as plain fields: setters overwrite, getters copy out, and all
 * answer S_OK without checking the value.
 */
#include "common/RT_DragDrop.h"

#include "platform/gui/ProcessCursor.h"

TDragDropInfo::TDragDropInfo() : FCursor(CursorHandleOf(gui::IDC_NO)) {}

HRESULT TDragDropInfo::GetCancelDragDrop(bool& cancel) {
  cancel = FCancelDragDrop;
  return S_OK;
}

HRESULT TDragDropInfo::GetCursor(HANDLE& cursor) {
  cursor = FCursor;
  return S_OK;
}

HRESULT TDragDropInfo::GetDragImage(HANDLE& bitmap) {
  bitmap = FDragImage;
  return S_OK;
}

HRESULT TDragDropInfo::GetSourceWindow(HWND& window) {
  window = FSourceWindow;
  return S_OK;
}

HRESULT TDragDropInfo::SetCancelDragDrop(bool cancel) {
  FCancelDragDrop = cancel;
  return S_OK;
}

HRESULT TDragDropInfo::SetCursor(HANDLE cursor) {
  FCursor = cursor;
  return S_OK;
}

HRESULT TDragDropInfo::SetDragImage(HANDLE bitmap) {
  // Only the handle is kept; a replaced bitmap is not freed here, so that stays with whoever made
  // it.
  FDragImage = bitmap;
  return S_OK;
}

HRESULT TDragDropInfo::SetSourceWindow(HWND window) {
  FSourceWindow = window;
  return S_OK;
}
