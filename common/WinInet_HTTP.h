// TWinInet: the HTTP client whose transport steps run on a libcurl session (platform/CurlSession.h),
// one session handle per client, kept with its connections from the first request until
// Disconnect. Made by THttpFactory (common/RT_HTTP_Factory.h).
//
// Every failing step raises with the text of its error number (InternetErrorText): number 12006
// as EUnknownProtocol, 12007 as ESocketHandleError, every other as EException.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/RT_HTTP.h"

class TCurlSession;

namespace http {

// The text of a failure: the system's text (trimmed) when there is one; else the built-in
// description of numbers 12001 to 12157; else "Error " + number. A text over 200 characters is cut
// to its first 198 and "...".
std::string InternetErrorText(uint32_t code, const std::string& systemText);
// The built-in description of the number; empty for a number without one.
std::string InternetErrorDescription(uint32_t code);
// Raises the exception class of the number with InternetErrorText.
[[noreturn]] void RaiseInternetError(uint32_t code, const std::string& systemText);

class TWinInet : public TAbstractHttp {
 public:
  explicit TWinInet(const TAbstractHTTPOptions& options);
  ~TWinInet() override;
  // Closes the request, the connection and the session that are open, then fires the
  // disconnected event.
  void Disconnect() override;

  // Which of the three handles are open (for tests).
  bool HasNetHandle() const;
  bool HasSessionHandle() const;
  bool HasRequestHandle() const;

 protected:
  int64_t QueryDataAvailable() override;
  void Connect(const std::string& host, int32_t port, const std::string& userName, const std::string& password) override;
  void OpenRequest(const std::string& method, const std::string& pathAndExtra, uint32_t flags) override;
  uint32_t GetFlagsForScheme(TInternetSchemes scheme) override;
  void CrackUrl(const std::string& url, TUrlComponents& parts) override;
  void SendRequest(int64_t bodyLength) override;
  bool QueryInfo(int32_t kind, std::string& value) override;
  void EndRequest() override;
  int64_t WriteData(const void* buffer, int64_t count) override;
  int64_t ReadData(void* buffer, int64_t count) override;
  void SetOption(THttpOptionKind kind, uint32_t number, const std::string& text) override;
  void AddRequestHeader(const std::string& line) override;
  void OpenSession(const std::string& agent, const std::string& proxy, const std::string& bypass) override;

 private:
  // The session stands for the three handles: the Internet handle while it is open, the
  // connection while it has a server, the request while one is open.
  std::unique_ptr<TCurlSession> FNetHandle;
  std::string FUrlScheme;
  std::string FUrlHost;
  int32_t FUrlPort = 0;
  std::string FProxyUser;
  std::string FProxyPassword;
};

}  // namespace http
