/*
 * Takes addresses apart but opens nothing. Parsing goes through one static splitter that works on
 * plain strings, while both navigation calls end in the same method, which hands back null forms
 * and reports the address as not handled. Registrations are accepted and dropped, so they cannot
 * influence later calls. The only state is the counter behind the history switch.
 */
#include "tests/support/FakeNavigationSystem.h"

#include "tests/support/HostOwned.h"

void TFakeNavigationSystem::SplitAddress(const std::string& address, std::string& protocol, std::string& path,
                                         std::string& parameters) {
  std::string rest = address;
  protocol.clear();
  size_t separator = address.find("://");
  if (separator != std::string::npos) {
    protocol = address.substr(0, separator);
    rest = address.substr(separator + 3);
  }
  size_t question = rest.find('?');
  path = rest.substr(0, question);
  parameters = question == std::string::npos ? std::string() : rest.substr(question + 1);
  // back() must not be called on an empty string, hence the check. "a//" keeps one slash, and "/"
  // becomes empty.
  if (!path.empty() && path.back() == '/') path.pop_back();
}

HRESULT TFakeNavigationSystem::QueryInterface(const GUID& iid, void** obj) {
  return AnswerInterface(static_cast<INavigationSystem*>(this), iid, obj, {IInterface::IID, INavigationSystem::IID});
}

// The count is constant, so Release never deletes the object; its owner must keep it alive while
// pointers to it are in use.
int32_t TFakeNavigationSystem::AddRef() { return 1; }

int32_t TFakeNavigationSystem::Release() { return 1; }

HRESULT TFakeNavigationSystem::RegisterProtocolHandler(const std::string& /*protocol*/,
                                                       INavigationProvider* /*provider*/, void*& info) {
  info = nullptr;
  return S_OK;
}

HRESULT TFakeNavigationSystem::UnregisterProtocolHandler(const std::string& /*protocol*/, void* /*info*/) {
  return S_OK;
}

HRESULT TFakeNavigationSystem::RegisterSpecialURLString(const std::string& /*text*/,
                                                        TSpecialURLStringCallback /*callback*/) {
  return S_OK;
}

HRESULT TFakeNavigationSystem::UnregisterSpecialURLString(const std::string& /*text*/,
                                                          TSpecialURLStringCallback /*callback*/) {
  return S_OK;
}

HRESULT TFakeNavigationSystem::ParseAddress(const std::string& address, std::string& protocol, std::string& path,
                                            std::string& parameters) {
  SplitAddress(address, protocol, path, parameters);
  return S_OK;
}

HRESULT TFakeNavigationSystem::Navigate(IInterface* context, std::string& address, IExternalForm** form,
                                        bool& handled) {
  // NavigateEx refuses a null second slot, so this local one takes the unused result.
  IExternalForm* secondForm = nullptr;
  return NavigateEx(context, address, form, &secondForm, handled);
}

HRESULT TFakeNavigationSystem::ExpandAddress(std::string& /*address*/) { return S_OK; }

HRESULT TFakeNavigationSystem::MapAddress(const std::string& address, std::string& mapped) {
  mapped = address;
  return S_OK;
}

HRESULT TFakeNavigationSystem::DisableHistory() {
  ++FDisableHistoryCount;
  return S_OK;
}

HRESULT TFakeNavigationSystem::EnableHistory() {
  --FDisableHistoryCount;
  return S_OK;
}

HRESULT TFakeNavigationSystem::GetHistoryEnabled(bool& enabled) {
  // Disables nest: after two of them, one enable leaves the count at 1 and history still off.
  enabled = FDisableHistoryCount == 0;
  return S_OK;
}

HRESULT TFakeNavigationSystem::NavigateEx(IInterface* /*context*/, std::string& /*address*/, IExternalForm** form,
                                          IExternalForm** secondForm, bool& handled) {
  // Both pointers are checked before either is written, so a refused call changes no output.
  if (!form || !secondForm) return E_POINTER;
  *form = nullptr;
  *secondForm = nullptr;
  handled = false;
  return S_OK;
}
