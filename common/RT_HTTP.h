// A small HTTP client: TAbstractHttp performs one request (GET, PUT, POST or a header-only GET)
// with the body and the answer moved through streams in blocks, reports progress through events
// and turns transport failures and error statuses into exceptions. The transport steps are
// virtual; TWinInet (common/WinInet_HTTP.h) implements them, THttpFactory (common/RT_HTTP_Factory.h)
// makes clients.
//
// A request (DoRequest):
//   - the body goes in blocks of 16384 bytes, a work event (wmWrite) at every exact multiple of
//     163840 bytes written; begin and end events (wmWrite) around it, also for an empty body;
//   - the status is read before any byte of the answer's body: a status from 300 to 599 fires end
//     (wmRead) and raises EException with the response text ("404 Not Found"; "HTTP/1.1 <code>
//     Found" when the server gave no reason), the body left unread;
//   - the answer is taken in blocks of at most 16384 bytes into the answer stream, work events
//     (wmRead) at every exact multiple of 163840 bytes, between begin and end events (wmRead);
//   - an answer whose body is longer than the request's limit (FMaxAnswerSize) is refused: one
//     announced longer raises before its first byte is read, one that grows past it raises before
//     the byte over the limit is stored; the answer stream is then emptied, end (wmRead) fires first;
//   - DoCancel stops either loop before its next block.
// A client is used by one thread at a time; DoCancel may come from an event or another thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/RT_Classes.h"
#include "base/RT_Exceptions.h"
#include "common/RT_DateTime.h"
#include "platform/RT_MemoryStream.h"

namespace http {

// Any HTTP failure; the two below name a scheme that cannot be spoken and a host that cannot be
// found.
class EException : public Exception {
 public:
  using Exception::Exception;
};
class ESocketHandleError : public EException {
 public:
  using EException::EException;
};
class EUnknownProtocol : public EException {
 public:
  using EException::EException;
};

enum TWorkMode { wmRead, wmWrite };
enum TAbstractHTTPOption { hoInProcessAuth, hoKeepOrigProtocol, hoForceEncoding };
using TAbstractHTTPOptions = std::set<TAbstractHTTPOption>;
// The system's URL scheme numbers shifted up by 2.
enum TInternetSchemes { isPartial, isUnknown, isDefault, isFtp, isGopher, isHttp, isHttps, isFile, isNews, isMailTo };
enum THttpStatus { hsResolving, hsConnecting, hsConnected, hsDisconnecting, hsDisconnected, hsStatusText, ftpTransfer, ftpReady, ftpAborted };

class TAbstractHttp;
using THttpWorkEvent = std::function<void(TAbstractHttp* sender, TWorkMode mode, int64_t workCount)>;
using THttpBeginEvent = std::function<void(TAbstractHttp* sender, TWorkMode mode, int64_t workCountMax)>;
using THttpEndEvent = std::function<void(TAbstractHttp* sender, TWorkMode mode)>;
using THttpDisconnectEvent = std::function<void(TAbstractHttp* sender)>;
using THttpStatusEvent = std::function<void(TAbstractHttp* sender, THttpStatus status, const std::string& statusText)>;

// Request header lines "Name:Value".
class THeaderList : public TStringList {
 public:
  // Sets the value of the name (the first line of that name, compared without regard to case), or
  // appends a line.
  void AddValue(const std::string& name, const std::string& value);
  // The value of the first line of that name; empty when none.
  std::string Value(const std::string& name) const;
};

struct TAbstractHTTPRequest {
  bool FBasicAuthentication = false;
  std::string FConnection;
  std::string FCacheControl;
  std::string FPragma;
  std::string FContentType;
  int64_t FContentLength = 0;
  std::string FAccept;
  std::string FUserAgent;
  THeaderList FCustomHeaders;
};

struct TAbstractHTTPResponse {
  TDateTime FDate = 0;
  TDateTime FLastModified = 0;
  TDateTime FUTCLastModified = 0;
  TStringList FRawHeaders;
};

struct TAbstractProxyConnectionInfo {
  bool FBasicAuthentication = false;  // use the proxy below
  int32_t FProxyPort = 0;
  std::string FProxyPassword;
  std::string FProxyUsername;
  std::string FProxyServer;
};

// The parts of an address as the transport splits it.
struct TUrlComponents {
  TInternetSchemes Scheme = isUnknown;
  std::string SchemeText;
  std::string Host;
  int32_t Port = 0;
  std::string UserName;
  std::string Password;
  std::string Path;
  std::string ExtraInfo;  // the query, with its "?"
};

// Answer values asked of the transport, by the system's query numbers.
enum THttpQueryKind : int32_t {
  hqContentLength = 5,
  hqDate = 9,
  hqLastModified = 11,
  hqStatusCode = 19,
  hqStatusText = 20,
  hqRawHeadersCRLF = 22,
};

// Settings given to the transport for a request.
enum THttpOptionKind : int32_t {
  hoptConnectTimeout = 2,
  hoptSendTimeout = 5,
  hoptReceiveTimeout = 6,
  hoptProxyUserName = 43,
  hoptProxyPassword = 44,
};

// Request flags (the system's values).
inline constexpr uint32_t kFlagPragmaNoCache = 0x00000100;
inline constexpr uint32_t kFlagNoUi = 0x00000200;
inline constexpr uint32_t kFlagNoCookies = 0x00080000;
inline constexpr uint32_t kFlagKeepConnection = 0x00400000;
inline constexpr uint32_t kFlagSecure = 0x00800000;
inline constexpr uint32_t kFlagNoCacheWrite = 0x04000000;

inline constexpr int64_t kHttpBlockSize = 16384;
inline constexpr int64_t kHttpWorkEventStep = 163840;
// The longest answer body a request takes unless it sets its own limit.
inline constexpr int64_t kHttpDefaultMaxAnswerSize = 64 * 1024 * 1024;

class TAbstractHttp : public TObject {
 public:
  explicit TAbstractHttp(const TAbstractHTTPOptions& options);
  // Subclasses call Disconnect in their own destructor, while their transport still exists.
  ~TAbstractHttp() override;
  TAbstractHttp(const TAbstractHttp&) = delete;
  TAbstractHttp& operator=(const TAbstractHttp&) = delete;

  void Get(const std::string& AURL, TStream* AResponse);
  void Post(const std::string& AURL, TStream* ASource, TStream* AResponse);
  void Put(const std::string& AURL, TStream* ASource, TStream* AResponse);
  // The answer's bytes as UTF-8; bytes that are not valid UTF-8 are read as ASCII ("?" for each
  // byte above 127).
  void Put(const std::string& AURL, TStream* ASource, std::string& AResponse);
  // A GET whose answer body is not read.
  void Head(const std::string& AURL);
  // The common request. The ignore list is not consulted.
  void DoRequest(const std::string& AMethod, const std::string& AURL, TStream* ASource, TStream* AResponse,
                 const std::vector<int32_t>& AIgnoreReplies, bool CheckForErrors);
  // The block loops stop before their next block; any thread.
  void DoCancel() { FCancel.store(true); }
  // Closes what the transport holds open, then fires the disconnected event.
  virtual void Disconnect() = 0;

  THttpStatusEvent FOnStatus;
  THttpWorkEvent FOnWork;
  THttpBeginEvent FOnBegin;
  THttpEndEvent FOnEnd;
  bool FAllowCookies = false;
  TAbstractProxyConnectionInfo FProxyParams;
  uint32_t FReadTimeout = 0;
  uint32_t FConnectTimeout = 0;
  uint32_t FSendTimeout = 0;
  std::string FResponseText;
  TAbstractHTTPRequest FRequest;
  TAbstractHTTPOptions FHTTPOptions;
  TAbstractHTTPResponse FResponse;
  int32_t FResponseCode = -1;
  // The longest answer body the following requests take (bytes); a longer one raises EException.
  int64_t FMaxAnswerSize = kHttpDefaultMaxAnswerSize;
  THttpDisconnectEvent FOnDisconnected;
  std::atomic<bool> FCancel{false};

 protected:
  virtual void DoDisconnected();
  virtual void DoStatus(THttpStatus status, const std::string& text);
  virtual void DoBegin(TWorkMode mode, int64_t workCountMax);
  virtual void DoWork(TWorkMode mode, int64_t workCount);
  virtual void DoEnd(TWorkMode mode);
  // Transport steps.
  virtual int64_t QueryDataAvailable() = 0;
  virtual void Connect(const std::string& host, int32_t port, const std::string& userName, const std::string& password) = 0;
  virtual void OpenRequest(const std::string& method, const std::string& pathAndExtra, uint32_t flags) = 0;
  virtual uint32_t GetFlagsForScheme(TInternetSchemes scheme) = 0;
  virtual void CrackUrl(const std::string& url, TUrlComponents& parts) = 0;
  // bodyLength < 0: without a body.
  virtual void SendRequest(int64_t bodyLength) = 0;
  // False when the answer lacks the value; an unknown kind raises.
  virtual bool QueryInfo(int32_t kind, std::string& value) = 0;
  virtual void EndRequest() = 0;
  virtual int64_t WriteData(const void* buffer, int64_t count) = 0;
  virtual int64_t ReadData(void* buffer, int64_t count) = 0;
  virtual void SetOption(THttpOptionKind kind, uint32_t number, const std::string& text) = 0;
  virtual void AddRequestHeader(const std::string& line) = 0;
  // proxy empty: the system's configured settings.
  virtual void OpenSession(const std::string& agent, const std::string& proxy, const std::string& bypass) = 0;

 private:
  void SendBody(TStream& source);
  void ReadAnswerValues();
  void ReadBody(TStream& target);
  // Empties the answer stream, fires end (wmRead) and raises; announced < 0: the length grew past
  // the limit while it was read.
  [[noreturn]] void RefuseLongAnswer(TStream* target, int64_t announced);
};

}  // namespace http
