/*
 * Calls a member of an object by its name: GetIDsOfNames turns the name into a number, which
 * Invoke then runs; a failed look-up returns before Invoke.
 */
#include "platform/Dispatch.h"

#include <algorithm>

HRESULT DispatchCallByName(IDispatch* target, const std::string& name, uint16_t flags,
                           const std::vector<Variant>& args, Variant* result, std::string* errorText) {
  if (!target) return E_POINTER;
  const char* names[] = {name.c_str()};
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = target->GetIDsOfNames(GUID{}, names, 1, 0, &id);
  if (Failed(hr)) return hr;

  // Arguments (1, 2, 3) go over as 3, 2, 1. A put's value, given last, thus lands in rgvarg[0],
  // the slot of the one named argument.
  std::vector<Variant> reversed(args.rbegin(), args.rend());
  DISPPARAMS params;
  params.rgvarg = reversed.empty() ? nullptr : reversed.data();
  params.cArgs = static_cast<uint32_t>(reversed.size());
  DISPID putId = DISPID_PROPERTYPUT;
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    params.rgdispidNamedArgs = &putId;
    params.cNamedArgs = 1;
  }
  Variant local;
  EXCEPINFO excep;
  uint32_t argErr = 0;
  hr = target->Invoke(id, GUID{}, 0, flags, &params, result ? result : &local, &excep, &argErr);
  if (hr == DISP_E_EXCEPTION && errorText) *errorText = excep.Description;
  return hr;
}
