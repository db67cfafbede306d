// The product descriptor: the one INI file in the System folder whose extension the client's
// options name (section and name "Workfield", default "Workfield"). It names the server that
// implements the product, the product's name and version, the images of the start-up screen and the
// About box, the user-interface features the product switches on and the preference pages it
// disables. When the product server's library offers its own product information (a provider),
// most questions go to it first.
//
// Sections and names compare without regard to case.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/RT_AbstractObject.h"
#include "common/RT_ClientServerInterface.h"
#include "base/RT_Exceptions.h"

class TIniFile;
class TServerRecord;

// More than one descriptor in the System folder.
class EProductInfoError : public Exception {
 public:
  using Exception::Exception;
};

class TProductInfo : public TDispatchObjectNoRef, public IProductInfo {
  ZEB_CLASS(TProductInfo, TDispatchObjectNoRef, IProductInfo)

 public:
  // Reads the whole descriptor file; raises when it cannot be read.
  explicit TProductInfo(const std::string& descriptorPath);
  ~TProductInfo() override;

  // "ImplementedBy" of section "Workfield", from the descriptor only.
  std::string ImplementingServerName() const;
  // The provider's answer when it has the value, else the descriptor's: found when the section holds
  // the name (even with an empty value). A failing status of the provider raises EOleError.
  bool TryGetValue(std::string_view section, std::string_view name, std::string& value) const;
  // TryGetValue's value; empty when not found.
  std::string GetValue(std::string_view section, std::string_view name) const;
  // The feature's value in section "UI" (TryGetValue): on exactly when it is "True" (any case); the
  // default when it is not there.
  bool SupportsUIFeature(std::string_view feature, bool defaultValue) const;
  // The provider's answer; without one off when section "DisabledOptionsPages" names the page
  // (whatever its value), else the default.
  bool SupportsOptionsPage(std::string_view pageFormName, bool defaultValue) const;

  std::string ProductName() const;  // "ProductName" of "Workfield"
  std::string HRIDVersion() const;  // "HRIDVersion" of "Workfield"
  // The desktop-layouts folder + "LayoutsListFileName" of "Workfield"; empty when not set.
  std::string LayoutsListFilePath() const;
  // The System folder + "SplashImagePrefix" + "splash_center.png" when the prefix is set, else +
  // "SplashImage" (section "Splash").
  std::string SplashImageMain() const;
  // The System folder + "HelpAboutImagePrefix" + "main_center.png" when the prefix is set, else +
  // "HelpAboutImage" (section "HelpAbout").
  std::string HelpAboutImageMain() const;
  // The descriptor's folder with a trailing "/"; the start-up screen's images lie relative to it.
  const std::string& BasePath() const { return FBasePath; }
  const std::string& FileName() const { return FFileName; }

  // IProductInfo. A failing provider or descriptor read answers a failing status.
  HRESULT ImplementingServerName(std::string& name) override;
  HRESULT CustomSplash(IInterface** splash) override;
  HRESULT ProductInfoGetValue(const std::string& section, const std::string& name, std::string& value) override;
  HRESULT ProductInfoTryGetValue(const std::string& section, const std::string& name, std::string& value,
                                 int32_t& found) override;
  HRESULT SupportsUIFeature(const std::string& feature, int32_t defaultValue, int32_t& on) override;
  HRESULT SupportsOptionsPage(const std::string& pageFormName, int32_t defaultValue, int32_t& on) override;
  // The provider's main image list; 0 without a provider (the host's image lists come later).
  HRESULT MainImageListHandle(HANDLE& handle) override;
  // The provider's answer; "PCB" without a provider.
  HRESULT GetBrdDocumentKind(std::string& kind) override;

 private:
  std::unique_ptr<TIniFile> FIniFile;
  std::string FFileName;
  std::string FBasePath;
};

// The process-wide descriptor, read on first use: every file "*." + extension directly in the System
// folder (the extension compared without regard to case). None: nil, and the search is repeated at
// the next call. More than one: raises EProductInfoError "More then one .Workfield files found".
TProductInfo* GetProductInfo();
// Frees the descriptor; the next GetProductInfo searches again. For tests and the process end.
void ResetProductInfo();

// The installed server named by ImplementingServerName; nil without a descriptor or such a server.
TServerRecord* ImplementingServer();
// The descriptor's answer, or the default without a descriptor.
bool ProductSupportsUIFeature(std::string_view feature, bool defaultValue);
bool ProductSupportsOptionsPage(std::string_view pageFormName, bool defaultValue);
