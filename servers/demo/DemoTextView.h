// The document view of the demonstration server: a form of the shared windowing layer showing a
// text document read-only. Its view state is the first visible line ("TopLine=<n>").
#pragma once

#include <string>

#include "common/RT_ClientServerInterface.h"
#include "xp/forms/ServerViews.h"

namespace gui {
class TMemo;
}

class TDemoTextView : public TAbstractServerView, public IServerDocumentView {
  ZEB_CLASS_DESCRIPTOR(TDemoTextView, TAbstractServerView, IServerDocumentView)

 public:
  // The view of the document with its text; `owner` is held without a counted reference (the
  // document owns its view).
  TDemoTextView(IServerDocument* owner, const std::string& text);
  // The document is going: the view no longer names it.
  void Detach() { FOwner = nullptr; }
  gui::TMemo* Memo() const { return FMemo; }

  HRESULT QueryInterface(const GUID& iid, void** obj) override { return TAbstractServerView::QueryInterface(iid, obj); }
  int32_t AddRef() override { return TAbstractServerView::AddRef(); }
  int32_t Release() override { return TAbstractServerView::Release(); }
  HRESULT SetParentWindow(IExternalFormHolder* holder) override { return TAbstractServerView::SetParentWindow(holder); }
  HRESULT ParentWindowCreated() override { return TAbstractServerView::ParentWindowCreated(); }
  HRESULT ParentWindowDestroyed() override { return TAbstractServerView::ParentWindowDestroyed(); }
  HRESULT GetBounds(int32_t& left, int32_t& top, int32_t& width, int32_t& height) override {
    return TAbstractServerView::GetBounds(left, top, width, height);
  }
  HRESULT GetCaption(std::string& caption) override { return TAbstractServerView::GetCaption(caption); }
  HRESULT GetHandle(HWND& handle) override { return TAbstractServerView::GetHandle(handle); }
  HRESULT Hide() override { return TAbstractServerView::Hide(); }
  HRESULT SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override {
    return TAbstractServerView::SetBounds(left, top, width, height);
  }
  HRESULT SetFocus() override { return TAbstractServerView::SetFocus(); }
  HRESULT Show() override { return TAbstractServerView::Show(); }
  HRESULT FocusFirstTabStop() override { return TAbstractServerView::FocusFirstTabStop(); }
  // An editor view, not a panel.
  HRESULT GetIsPanel(int32_t& isPanel) override { return isPanel = 0, S_OK; }
  HRESULT GetViewName(std::string& name) override { return TAbstractServerView::GetViewName(name); }
  HRESULT GetViewState(std::string& state) override { return TAbstractServerView::GetViewState(state); }
  // "TopLine=<n>" scrolls the text back to that line; anything else is ignored.
  HRESULT SetViewState(const std::string& state) override;
  HRESULT ReceiveNotification(INotification* notification) override {
    return TAbstractServerView::ReceiveNotification(notification);
  }
  HRESULT GetFavoritesViewState(int32_t index, std::string& state) override {
    return TAbstractServerView::GetFavoritesViewState(index, state);
  }
  HRESULT SetFavoritesViewState(const std::string& state) override { return SetViewState(state); }
  HRESULT GetOwnerDocument(IServerDocument** document) override;
  HRESULT PerformAutoZoom() override { return S_OK; }
  HRESULT UpdateStatusBar() override { return S_OK; }

 protected:
  std::string BuildViewState() override;

 private:
  IServerDocument* FOwner;
  gui::TMemo* FMemo = nullptr;
};
