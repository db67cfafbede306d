// The error of the portal client: parse errors of the XML text and failures reported by the portal
// service. `ServiceMessage` is the service's own text, or the message when there is none.
#pragma once

#include <string>

#include "base/RT_Exceptions.h"

namespace portal {

class EPortalServiceError : public Exception {
 public:
  explicit EPortalServiceError(const std::string& message, const std::string& serviceMessage = std::string());
  ~EPortalServiceError() override;

  std::string ServiceMessage;
};

}  // namespace portal
