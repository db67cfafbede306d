/*
 * Ties a form to the host frame that shows it and gives a view its default answers. The frame
 * reaches a panel in two steps: the view's SetParentWindow passes the holder to the panel form,
 * and the form's Dispatch then uses it for caption and background messages. Without a holder those
 * messages get only the inherited handling.
 */
#include "xp/forms/ServerViews.h"

#include "platform/SafeCall.h"
#include "platform/gui/ProcessCursor.h"
#include "platform/gui/Winapi.h"

// ---- TAbstractServerView ------------------------------------------------------------------------

TAbstractServerView::TAbstractServerView(std::string viewName, gui::TCustomForm* form)
    : TExternalForm(form, false), FViewName(std::move(viewName)) {
  // Reads FViewName because viewName has already been moved from; a null form or another kind of
  // form fails the cast and is left alone.
  if (auto* panelForm = dynamic_cast<TServerPanelForm*>(form)) panelForm->SetPanelName(FViewName);
}

HRESULT TAbstractServerView::GetViewName(std::string& name) {
  return SafeCallText(name, [&] { return FViewName; });
}

HRESULT TAbstractServerView::GetViewState(std::string& state) {
  return SafeCallText(state, [&] {
    // The text is stored before it is answered, so LastViewState matches it; if the builder
    // throws, the previous text stays.
    FViewState = BuildViewState();
    return FViewState;
  });
}

HRESULT TAbstractServerView::SetViewState(const std::string&) { return S_OK; }
HRESULT TAbstractServerView::ReceiveNotification(INotification*) { return S_OK; }

// Goes through the virtual call, so a view that overrides GetViewState changes its favourites text
// too.
HRESULT TAbstractServerView::GetFavoritesViewState(int32_t, std::string& state) { return GetViewState(state); }
HRESULT TAbstractServerView::SetFavoritesViewState(const std::string& state) { return SetViewState(state); }

HRESULT TAbstractServerView::DragOver(IDragDropObject* object) {
  return SafeCall([&]() -> HRESULT {
    return object ? object->SetCursor(CursorHandleOf(gui::IDC_NO)) : S_OK;
  });
}

HRESULT TAbstractServerView::DragDropped(IDragDropObject*) { return S_OK; }
HRESULT TAbstractServerView::DragEnter(IDragDropObject*) { return S_OK; }
HRESULT TAbstractServerView::DragLeave(IDragDropObject*) { return S_OK; }

HRESULT TAbstractServerView::DragKeyDown(IDragDropObject*, int32_t, int32_t, bool& handled) {
  handled = false;
  return S_OK;
}

HRESULT TAbstractServerView::DragPaint(IDragDropObject*, uint32_t, uintptr_t, intptr_t) { return S_OK; }

// ---- TServerPanelView ---------------------------------------------------------------------------

TServerPanelView::TServerPanelView(std::string viewName, TServerPanelForm* panelForm)
    : TAbstractServerView(std::move(viewName), panelForm), FPanelForm(panelForm) {}

HRESULT TServerPanelView::GetIsPanel(int32_t& isPanel) {
  isPanel = -1;
  return S_OK;
}

HRESULT TServerPanelView::SetParentWindow(IExternalFormHolder* holder) {
  // The external form goes first; if it fails, the panel form keeps the holder it had.
  const HRESULT status = TAbstractServerView::SetParentWindow(holder);
  if (Failed(status)) return status;
  return SafeCall([&] {
    if (FPanelForm) FPanelForm->SetParentWindowHolder(holder);
  });
}

// ---- TServerPanelForm ---------------------------------------------------------------------------

TServerPanelForm::TServerPanelForm(gui::TComponent* owner, int dummy) : TServerViewForm(owner, dummy) {}

void TServerPanelForm::Dispatch(gui::TMessage& msg) {
  switch (msg.Msg) {
    case gui::CM_TEXTCHANGED: {
      TServerViewForm::Dispatch(msg);
      if (!FParentWindowHolder) return;
      HWND window = nullptr;
      OleCheck(FParentWindowHolder->GetParentWindow(window));
      // Without a window only the text is skipped; UpdateCaption still runs.
      if (window) gui::SetWindowText(window, Caption());
      OleCheck(FParentWindowHolder->UpdateCaption());
      return;
    }
    case gui::WM_ERASEBKGND: {
      // Leaving the switch here lets the inherited code erase the background.
      if (!FParentWindowHolder) break;
      HWND window = nullptr;
      OleCheck(FParentWindowHolder->GetParentWindow(window));
      if (!window) break;
      const gui::HDC dc = reinterpret_cast<gui::HDC>(msg.WParam);
      const int saved = gui::SaveDC(dc);
      const bool buffered = DoubleBuffered;
      DoubleBuffered = false;
      gui::SendMessage(window, gui::WM_ERASEBKGND, msg.WParam, 0);
      DoubleBuffered = buffered;
      gui::RestoreDC(dc, saved);
      // A result of 1 tells Windows that the background is done.
      msg.Result = 1;
      return;
    }
    case WM_PANELFORM_FOCUS:
      if (CanFocus()) SetFocus();
      return;
    default:
      break;
  }
  TServerViewForm::Dispatch(msg);
}
