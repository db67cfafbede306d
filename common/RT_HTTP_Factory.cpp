/*
 * Builds every client as a TWinInet with the given options and hands sole ownership to the caller.
 */
#include "common/RT_HTTP_Factory.h"

#include "common/WinInet_HTTP.h"

namespace http {

std::unique_ptr<TAbstractHttp> THttpFactory::CreateHttp(const TAbstractHTTPOptions& options) {
  return std::make_unique<TWinInet>(options);
}

}  // namespace http
