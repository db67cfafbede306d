// A navigation system that only knows the address grammar: ParseAddress splits
// "Protocol://path?parameters" (no macros, no expansion), MapAddress answers the address itself,
// the history switch counts, and nothing is ever navigated. Host-owned, like TNullClient.
#pragma once

#include "common/RT_ClientServerInterface.h"

class TFakeNavigationSystem : public INavigationSystem {
 public:
  TFakeNavigationSystem() = default;
  TFakeNavigationSystem(const TFakeNavigationSystem&) = delete;
  TFakeNavigationSystem& operator=(const TFakeNavigationSystem&) = delete;
  virtual ~TFakeNavigationSystem() = default;

  // The address grammar: the protocol is what stands before the first "://" (empty without one);
  // the rest is split at its first "?" into path and parameters; one trailing "/" of the path goes.
  static void SplitAddress(const std::string& address, std::string& protocol, std::string& path,
                           std::string& parameters);

  // Answers IInterface and INavigationSystem.
  HRESULT QueryInterface(const GUID& iid, void** obj) override;
  int32_t AddRef() override;
  int32_t Release() override;

  HRESULT RegisterProtocolHandler(const std::string& protocol, INavigationProvider* provider, void*& info) override;
  HRESULT UnregisterProtocolHandler(const std::string& protocol, void* info) override;
  HRESULT RegisterSpecialURLString(const std::string& text, TSpecialURLStringCallback callback) override;
  HRESULT UnregisterSpecialURLString(const std::string& text, TSpecialURLStringCallback callback) override;
  HRESULT ParseAddress(const std::string& address, std::string& protocol, std::string& path,
                       std::string& parameters) override;
  HRESULT Navigate(IInterface* context, std::string& address, IExternalForm** form, bool& handled) override;
  HRESULT ExpandAddress(std::string& address) override;
  HRESULT MapAddress(const std::string& address, std::string& mapped) override;
  HRESULT DisableHistory() override;
  HRESULT EnableHistory() override;
  HRESULT GetHistoryEnabled(bool& enabled) override;
  HRESULT NavigateEx(IInterface* context, std::string& address, IExternalForm** form, IExternalForm** secondForm,
                     bool& handled) override;

 private:
  int32_t FDisableHistoryCount = 0;
};
