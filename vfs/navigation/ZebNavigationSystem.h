// The navigation system: turns an address into an action. It expands special-folder macros, the
// build version and the strings servers register, maps whole addresses through the product
// descriptor's section "URLMapping", splits an address into protocol, path and parameters, and hands
// it to the provider registered for its protocol; a plain file path is opened as a document or
// project. It also keeps the history switch that navigation frames consult.
//
// Address grammar: protocol "://" path ["?" parameters]. The protocol is what stands before the
// first "://" (empty without one); the rest is split at its first "?"; one trailing "/" of the path
// is dropped. Parameters are a parameter string, in favourites and links also written with ";" in
// place of "|".
//
// Main thread only; no lock is taken.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/RT_AbstractObject.h"
#include "common/RT_ClientServerInterface.h"

// The handle a protocol registration gives out; it holds the provider.
class TProtocolInfo {
 public:
  explicit TProtocolInfo(INavigationProvider* provider) : Provider(provider) {}
  ComPtr<INavigationProvider> Provider;
};

class TZebNavigationSystem : public TDispatchObject, public INavigationSystem {
  ZEB_CLASS(TZebNavigationSystem, TDispatchObject, INavigationSystem)

 public:
  TZebNavigationSystem() = default;
  // Frees every registration after clearing its provider reference without releasing it.
  ~TZebNavigationSystem() override;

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

  // The macros, the build version and the special strings replaced, in this order.
  std::string ExpandMacros(const std::string& address) const;
  // Every parameter whose value is "%Feature%" gets the name of the installed server implementing
  // that feature (when one does); the list written back as a parameter string.
  static std::string SubstituteFeatures(const std::string& parameters);

 private:
  struct TSpecialURLString {
    std::string Text;
    TSpecialURLStringCallback Callback;
  };

  void DoExpandAddress(std::string& address) const;
  void DoParseAddress(const std::string& address, std::string& protocol, std::string& path,
                      std::string& parameters) const;
  std::string DoMapAddress(const std::string& address) const;
  void DoNavigateEx(IInterface* context, std::string& address, IExternalForm** form, IExternalForm** secondForm,
                    bool& handled);
  // The first registration of the protocol (any case); nil when none.
  TProtocolInfo* FindHandler(const std::string& protocol) const;
  static void CallHandler(TProtocolInfo* info, const std::string& protocol, const std::string& path,
                          const std::string& parameters, IInterface* context, IExternalForm** form,
                          IExternalForm** secondForm, bool& handled);
  static void OpenFilePath(const std::string& path, const std::string& parameters);

  std::vector<std::pair<std::string, std::unique_ptr<TProtocolInfo>>> FProtocolHandlers;  // registration order
  std::vector<TSpecialURLString> FSpecialURLStrings;                                       // registration order
  int32_t FDisableHistoryCount = 0;
};

// A new navigation system.
ComPtr<INavigationSystem> CreateNavigationSystem();

// A "ZebProcess" address (protocol any case) may reach its handler from outside the user's own
// hand only when its path, with every "/" and "?" removed, is not empty and ends in "_URL" (any
// case). Other protocols always may.
bool MayRunFromAddress(const std::string& protocol, const std::string& path);
