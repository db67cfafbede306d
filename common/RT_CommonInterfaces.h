// Interfaces host and servers share beside the contract: a list of texts with its adapter over the
// runtime's string list, and the options storage that servers implement for the host's preference
// and tool-chain code. The document images live in RT_DocumentImages.h, the image file search in
// Rt_Util.h (FindImageFile).
//
// Every operation answers a status and gives its results through out-parameters (the rules of
// RT_ClientServerInterface.h); texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>

#include "common/RT_AbstractObject.h"
#include "platform/ComBase.h"

class TStringList;

// An ordered list of texts.
struct IStrings : IInterface {
  static constexpr GUID IID = MakeGUID("{716E3802-236E-4ED8-B1B8-BD07D86EBB25}");
  virtual HRESULT GetCount(int32_t& count) = 0;                            // 3
  virtual HRESULT GetItem(int32_t index, std::string& text) = 0;           // 4
  // The index of the text, -1 when absent (the list's own comparison).
  virtual HRESULT IndexOf(const std::string& text, int32_t& index) = 0;    // 5
  // Appends the text; the index of the new line.
  virtual HRESULT Add(const std::string& text, int32_t& index) = 0;        // 6

 protected:
  ~IStrings() = default;
};

// A server's storage of named parameters in sections (implemented only by servers).
struct IOptionsStorage : IInterface {
  static constexpr GUID IID = MakeGUID("{449C3828-0A10-40A8-8C75-B2BDED6E0343}");
  virtual HRESULT AddExternalParameter(const std::string& section, const std::string& name,
                                       const std::string& value) = 0;                           // 3
  virtual HRESULT ClearExternalParameters(const std::string& section) = 0;                     // 4
  // The parameter's value, the default when the section does not hold it.
  virtual HRESULT GetExternalParameterValue(const std::string& section, const std::string& name,
                                            const std::string& defaultValue, std::string& value) = 0;  // 5
  virtual HRESULT DeleteExternalParameter(const std::string& section, const std::string& name) = 0;  // 6
  virtual HRESULT GetSectionText(const std::string& section, std::string& text) = 0;           // 7
  virtual HRESULT SectionExists(const std::string& section, bool& exists) = 0;                 // 8
  virtual HRESULT GetFileName(std::string& fileName) = 0;                                      // 9
  virtual HRESULT BeginUpdate() = 0;                                                           // 10
  virtual HRESULT EndUpdate() = 0;                                                             // 11
  virtual HRESULT ModifyExternalParameter(const std::string& section, const std::string& name,
                                          const std::string& value) = 0;                        // 12

 protected:
  ~IOptionsStorage() = default;
};

// The options storage of a tool chain, which also names its target device.
struct IToolChainOptionsStorage : IOptionsStorage {
  static constexpr GUID IID = MakeGUID("{96B2FC2C-7843-4576-BFC5-3CF35FEAB1C3}");
  virtual HRESULT GetDeviceName(std::string& deviceName) = 0;         // 13
  virtual HRESULT SetDeviceName(const std::string& deviceName) = 0;   // 14

 protected:
  ~IToolChainOptionsStorage() = default;
};

// Serves a string list as IStrings: the given one (not owned), or its own empty list (owned and
// freed with the adapter) when given nil.
class TStringsAdapter : public TDispatchObject, public IStrings {
  ZEB_CLASS(TStringsAdapter, TDispatchObject, IStrings)

 public:
  explicit TStringsAdapter(TStringList* strings);
  ~TStringsAdapter() override;
  TStringList* Strings() const { return FStrings; }

  HRESULT GetCount(int32_t& count) override;
  HRESULT GetItem(int32_t index, std::string& text) override;
  HRESULT IndexOf(const std::string& text, int32_t& index) override;
  HRESULT Add(const std::string& text, int32_t& index) override;

 private:
  TStringList* FStrings;
  bool FDestroyStrings;
};
