// A step-by-step HTTP request over libcurl: the transport under the HTTP client classes of common/.
//
// A session keeps one libcurl handle (and so its connections) from the first request until Close.
// A request is driven in steps, so that its caller moves the body and the answer in blocks of its
// own size and sees the status before any byte of the answer's body:
//   SetTarget, OpenRequest, AddHeader..., Send(length), WriteBody..., EndRequest,
//   QueryInfo..., Available / ReadBody...
// Send without a body and EndRequest return once the final answer's header block is complete; the
// answer's body is then taken from the session only as fast as ReadBody asks for it.
//
// Only "http" and "https" are spoken; certificates and host names are always verified against the
// system's certificate store; redirects are not followed; interim (1xx) answers are handled inside.
// The status is read only from the first line of a header block, "HTTP/<version> <three digits>
// [<reason>]"; any later line, whatever it begins with, is a header.
// A failure raises ECurlSessionError with the Windows Internet error number of its meaning and
// libcurl's own text (empty when it has none).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/RT_Exceptions.h"

// Error numbers of the failures (the Windows Internet numbering that callers report).
namespace curl_errors {
inline constexpr uint32_t kInternalError = 12004;
inline constexpr uint32_t kTimeout = 12002;
inline constexpr uint32_t kInvalidUrl = 12005;
inline constexpr uint32_t kUnrecognizedScheme = 12006;
inline constexpr uint32_t kNameNotResolved = 12007;
inline constexpr uint32_t kOperationCancelled = 12017;
inline constexpr uint32_t kIncorrectHandleState = 12019;
inline constexpr uint32_t kCannotConnect = 12029;
inline constexpr uint32_t kConnectionReset = 12031;
inline constexpr uint32_t kInvalidCertificateAuthority = 12045;
inline constexpr uint32_t kHeaderNotFound = 12150;
inline constexpr uint32_t kInvalidServerResponse = 12152;
inline constexpr uint32_t kSecureChannelError = 12157;
}  // namespace curl_errors

class ECurlSessionError : public Exception {
 public:
  // `text` is libcurl's description of the failure, or empty; the message is that text, else
  // "Error " + code.
  ECurlSessionError(uint32_t code, std::string text);
  uint32_t Code() const { return FCode; }
  const std::string& Text() const { return FText; }

 private:
  uint32_t FCode;
  std::string FText;
};

// The parts of an address; Port is the scheme's default when the address names none.
struct TCurlUrlParts {
  std::string Scheme;  // lower case: "http" or "https"
  std::string Host;
  int32_t Port = 0;
  std::string User;
  std::string Password;
  std::string Path;   // "/" when empty
  std::string Query;  // with its leading "?", or empty
};

// Splits an absolute address. `encode` first percent-encodes what an address may not hold as it
// stands (spaces, characters outside ASCII). Raises 12006 for a scheme other than http and https,
// 12005 for an address that cannot be read.
TCurlUrlParts CurlSplitUrl(const std::string& url, bool encode);

// The seconds since 1970 of an HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT" and the older forms);
// false when the text is not a date.
bool CurlParseHttpDate(const std::string& text, int64_t& unixSeconds);

enum class TCurlInfo {
  StatusCode,     // "200"
  StatusText,     // the reason phrase of the final status line, untrimmed
  ContentLength,  // the announced length of the body; absent when unknown
  LastModified,   // the header's value as sent
  Date,           // the header's value as sent
  RawHeaders,     // the final answer's header lines, each ended by CR LF
};

enum class TCurlTimeout { Connect, Send, Receive };

class TCurlSession {
 public:
  TCurlSession();
  ~TCurlSession();
  TCurlSession(const TCurlSession&) = delete;
  TCurlSession& operator=(const TCurlSession&) = delete;

  // Starts the session: the agent text and the proxy ("host:port"; empty: libcurl's settings from
  // the environment). Loopback hosts are never reached through a proxy.
  void Open(const std::string& agent, const std::string& proxy);
  bool IsOpen() const;
  // The server of the following requests (as CurlSplitUrl gives it); the user name and password,
  // when not empty, are sent as basic credentials.
  void SetTarget(const TCurlUrlParts& target);
  bool HasTarget() const;
  // Begins a request: method, path with query; cookies are kept and sent only when allowed.
  void OpenRequest(const std::string& method, const std::string& pathAndQuery, bool allowCookies);
  bool HasRequest() const;
  // Milliseconds; 0 keeps the default (60 seconds).
  void SetTimeout(TCurlTimeout which, uint32_t milliseconds);
  void SetProxyCredentials(const std::string& user, const std::string& password);
  // One request header line, "Name: value".
  void AddHeader(const std::string& line);
  // Sends the request. bodyLength < 0: no body, returns once the answer's header block is in;
  // otherwise the body of exactly that length follows through WriteBody and EndRequest.
  void Send(int64_t bodyLength);
  // Hands body bytes over and returns once libcurl has taken them; answers the count taken.
  int64_t WriteBody(const void* data, int64_t count);
  // Ends the body and returns once the answer's header block is in.
  void EndRequest();
  // Answer values; false when the answer does not carry the value.
  bool QueryInfo(TCurlInfo kind, std::string& value) const;
  // Bytes of the answer's body ready to be read; waits for some while the transfer goes on; 0 at
  // its end.
  int64_t Available();
  // Up to `count` bytes of the body; 0 at its end.
  int64_t ReadBody(void* buffer, int64_t count);
  // Ends the current request (an unfinished transfer is dropped); the handle stays for the next.
  void CloseRequest();
  // Ends the request and the session and frees the handle.
  void Close();

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};
