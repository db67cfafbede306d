// Makes HTTP clients (common/RT_HTTP.h). The only kind it makes is TWinInet.
#pragma once

#include <memory>

#include "common/RT_HTTP.h"

namespace http {

class THttpFactory {
 public:
  THttpFactory() = delete;
  static std::unique_ptr<TAbstractHttp> CreateHttp(const TAbstractHTTPOptions& options);
};

}  // namespace http
