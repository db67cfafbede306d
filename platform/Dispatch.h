// Late binding: our own IDispatch (names to numbers, invoke with arguments given last-first).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ComBase.h"
#include "platform/Variant.h"

using DISPID = int32_t;
using LCID = uint32_t;

constexpr uint16_t DISPATCH_METHOD = 1;
constexpr uint16_t DISPATCH_PROPERTYGET = 2;
constexpr uint16_t DISPATCH_PROPERTYPUT = 4;
constexpr uint16_t DISPATCH_PROPERTYPUTREF = 8;

constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_VALUE = 0;
constexpr DISPID DISPID_PROPERTYPUT = -3;

// Arguments of one call: Args[0] is the last argument; named arguments come first in Args.
struct DISPPARAMS {
  Variant* rgvarg = nullptr;
  DISPID* rgdispidNamedArgs = nullptr;
  uint32_t cArgs = 0;
  uint32_t cNamedArgs = 0;
};

struct EXCEPINFO {
  uint16_t wCode = 0;
  std::string Source;
  std::string Description;
  std::string HelpFile;
  uint32_t HelpContext = 0;
  HRESULT scode = 0;
};

struct IDispatch : IInterface {
  static constexpr GUID IID = MakeGUID("{00020400-0000-0000-C000-000000000046}");
  virtual HRESULT GetTypeInfoCount(uint32_t* count) = 0;
  virtual HRESULT GetTypeInfo(uint32_t index, LCID locale, void** typeInfo) = 0;
  virtual HRESULT GetIDsOfNames(const GUID& iid, const char* const* names, uint32_t nameCount, LCID locale,
                                DISPID* dispIds) = 0;
  virtual HRESULT Invoke(DISPID dispId, const GUID& iid, LCID locale, uint16_t flags, DISPPARAMS* params,
                         Variant* result, EXCEPINFO* excepInfo, uint32_t* argErr) = 0;

 protected:
  ~IDispatch() = default;
};

// The standard variant-dispatch call: looks the name up, then invokes it with the arguments given in
// their natural order (first argument first). A property put passes the value as the named argument
// DISPID_PROPERTYPUT. Answers the status of the look-up or of the call; on an exception the
// description of the callee's exception record is copied into *errorText when given.
HRESULT DispatchCallByName(IDispatch* target, const std::string& name, uint16_t flags,
                           const std::vector<Variant>& args, Variant* result, std::string* errorText = nullptr);
