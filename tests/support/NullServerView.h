// A server view that does nothing: every operation succeeds with zero, false or empty results.
// Tests derive from it and override what they need. Host-owned, like TNullClient.
//
// TNullServerViewOf<Base> does the same for an interface Base that derives from IServerView (a
// document view, a panel's own view interface); its QueryInterface answers Base too.
#pragma once

#include "common/RT_ClientServerInterface.h"
#include "tests/support/HostOwned.h"

template <class Base>
class TNullServerViewOf : public Base {
 public:
  TNullServerViewOf() = default;
  TNullServerViewOf(const TNullServerViewOf&) = delete;
  TNullServerViewOf& operator=(const TNullServerViewOf&) = delete;
  virtual ~TNullServerViewOf() = default;

  // Answers IInterface, IExternalForm, IServerView and Base.
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, IExternalForm::IID, IServerView::IID, Base::IID});
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }

  HRESULT SetParentWindow(IExternalFormHolder*) override { return S_OK; }
  HRESULT ParentWindowCreated() override { return S_OK; }
  HRESULT ParentWindowDestroyed() override { return S_OK; }
  HRESULT GetBounds(int32_t& left, int32_t& top, int32_t& width, int32_t& height) override {
    left = top = width = height = 0;
    return S_OK;
  }
  HRESULT GetCaption(std::string& caption) override { return caption.clear(), S_OK; }
  HRESULT GetHandle(HWND& handle) override { return handle = 0, S_OK; }
  HRESULT Hide() override { return S_OK; }
  HRESULT SetBounds(int32_t, int32_t, int32_t, int32_t) override { return S_OK; }
  HRESULT SetFocus() override { return S_OK; }
  HRESULT Show() override { return S_OK; }
  HRESULT FocusFirstTabStop() override { return S_OK; }
  HRESULT GetIsPanel(int32_t& isPanel) override { return isPanel = 0, S_OK; }
  HRESULT GetViewName(std::string& name) override { return name.clear(), S_OK; }
  HRESULT GetViewState(std::string& state) override { return state.clear(), S_OK; }
  HRESULT SetViewState(const std::string&) override { return S_OK; }
  HRESULT ReceiveNotification(INotification*) override { return S_OK; }
  HRESULT GetFavoritesViewState(int32_t, std::string& state) override { return state.clear(), S_OK; }
  HRESULT SetFavoritesViewState(const std::string&) override { return S_OK; }
};

using TNullServerView = TNullServerViewOf<IServerView>;
