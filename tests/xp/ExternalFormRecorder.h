// A hosted plug-in form for the tests of the form host and the dialogs: records every call it
// gets ("SetParentWindow(panel)", "SetBounds(0,0,300,200)", ...), answers a caption and the window
// handle it was given, and can be told to fail one operation.
#pragma once

#include <string>
#include <vector>

#include "common/RT_ClientServerInterface.h"
#include "tests/support/HostOwned.h"

class TRecordingExternalForm : public IExternalForm {
 public:
  std::vector<std::string> Calls;
  std::string Caption = "Hosted";
  HWND Window = nullptr;
  IExternalFormHolder* Holder = nullptr;
  std::string Failing;  // the operation that answers E_FAIL

  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    return AnswerInterface(this, iid, obj, {IInterface::IID, IExternalForm::IID});
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT SetParentWindow(IExternalFormHolder* holder) override {
    Holder = holder;
    return Note(holder ? "SetParentWindow(holder)" : "SetParentWindow(nil)", "SetParentWindow");
  }
  HRESULT ParentWindowCreated() override { return Note("ParentWindowCreated"); }
  HRESULT ParentWindowDestroyed() override { return Note("ParentWindowDestroyed"); }
  HRESULT GetBounds(int32_t& l, int32_t& t, int32_t& w, int32_t& h) override {
    l = t = w = h = 0;
    return S_OK;
  }
  HRESULT GetCaption(std::string& caption) override {
    caption = Caption;
    return S_OK;
  }
  HRESULT GetHandle(HWND& handle) override {
    handle = Window;
    return S_OK;
  }
  HRESULT Hide() override { return Note("Hide"); }
  HRESULT SetBounds(int32_t l, int32_t t, int32_t w, int32_t h) override {
    return Note("SetBounds(" + std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(w) + "," + std::to_string(h) + ")",
                "SetBounds");
  }
  HRESULT SetFocus() override { return Note("SetFocus"); }
  HRESULT Show() override { return Note("Show"); }
  HRESULT FocusFirstTabStop() override { return Note("FocusFirstTabStop"); }

 private:
  HRESULT Note(const std::string& call, const std::string& name = {}) {
    Calls.push_back(call);
    return Failing == (name.empty() ? call : name) ? E_FAIL : S_OK;
  }
};
