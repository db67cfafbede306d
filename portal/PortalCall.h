// The frame of the portal's interface operations (the portal records and the portal library): the
// runtime's one SafeCall frame, so the thread's error information names what failed, with every
// exception inside answered as E_UNEXPECTED, the status the portal's callers know for it. A status
// the body answers itself passes unchanged.
#pragma once

#include <type_traits>

#include "platform/SafeCall.h"

namespace portal {

template <class Body>
HRESULT PortalCall(Body&& body) noexcept {
  HRESULT answered = S_OK;
  const HRESULT caught = SafeCall([&] {
    if constexpr (std::is_same_v<std::invoke_result_t<Body&>, HRESULT>)
      answered = body();
    else
      body();
  });
  return Failed(caught) ? E_UNEXPECTED : answered;
}

}  // namespace portal
