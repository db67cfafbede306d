/*
 * Passes cursor calls on to the framework's screen object and turns exceptions into status
 * results. A missing screen raises inside SafeCall, so it too comes back as a status.
 */
#include "common/RT_VclAdapters.h"

#include "base/RT_Exceptions.h"
#include "platform/SafeCall.h"
#include "common/RT_InterfaceListAdapter.h"
#include "platform/gui/Forms.h"

namespace {

gui::TScreen& TheScreen() {
  if (!gui::Screen) throw Exception("The window framework has no screen object");
  return *gui::Screen;
}

}  // namespace

HRESULT TScreenAdapter::GetCursorCount(int32_t& count) {
  count = 0;
  return AsUnexpected(SafeCall([&] { count = TheScreen().CursorCount(); }));
}

HRESULT TScreenAdapter::GetCursor(int32_t index, HANDLE& cursor) {
  // Set first, so that a failed call still leaves a defined 0.
  cursor = 0;
  return AsUnexpected(SafeCall([&] { cursor = reinterpret_cast<HANDLE>(TheScreen().Cursors(index)); }));
}

HRESULT TScreenAdapter::SetCursor(int32_t index, HANDLE cursor) {
  return AsUnexpected(SafeCall([&] { TheScreen().SetCursors(index, reinterpret_cast<gui::HCURSOR>(cursor)); }));
}
