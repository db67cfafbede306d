// HTTP transfers of whole files over libcurl: a PUT of a file's bytes and a GET into a file, each
// answering the response's status code and status text. Only "http" and "https" are spoken;
// certificates and host names are always verified; redirects are not followed. Nothing of the
// address (which may carry a signature) or of the bodies is logged.
#pragma once

#include <cstdint>
#include <string>

#include "base/RT_Exceptions.h"

// A transfer that did not complete (no connection, TLS failure, time-out, a file that cannot be read
// or written). The message names the operation and the reason, never the address's query.
class EHttpError : public Exception {
 public:
  using Exception::Exception;
};

struct THttpResponse {
  int32_t StatusCode = 0;
  std::string StatusText;  // the reason phrase of the status line ("OK", "Not Found")
};

// Sends the file's bytes with PUT; `extraHeader` is one request header line ("name:value"), empty
// for none. Raises EHttpError when the request does not complete.
THttpResponse HttpPutFile(const std::string& url, const std::string& fileName, const std::string& extraHeader);
// GET; a 2xx body replaces the file atomically (other answers leave it as it was). At most
// `maxBytes` are accepted. Raises EHttpError when the request does not complete or the file cannot
// be written.
THttpResponse HttpGetToFile(const std::string& url, const std::string& fileName, uint64_t maxBytes = 1ull << 30);
