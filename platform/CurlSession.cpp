/*
 * Runs HTTP requests over libcurl as a sequence of blocking steps. libcurl pushes data through
 * callbacks, and TImpl turns this around: Pump drives the multi handle until the state a step
 * waits for is reached, while the callbacks pause the transfer when no body data is at hand or the
 * receive buffer is full. The order is Open, SetTarget, OpenRequest, headers and options, Send,
 * then WriteBody and EndRequest if a body was announced, then QueryInfo, Available and ReadBody.
 * Failures are raised as ECurlSessionError with a code from curl_errors. A session holds no lock,
 * so its calls must not overlap.
 */
#include "platform/CurlSession.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// curl_global_init has to come before other libcurl calls and must not run twice at once. With
// call_once, sessions opened at the same moment wait for the first.
void InitializeCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

constexpr uint32_t kDefaultTimeoutMs = 60000;
// The most the session keeps of the answer's body before it holds the transfer back.
constexpr size_t kReceiveBufferLimit = 65536;

// Several libcurl codes share one result, such as the four for a broken connection, and a code not
// listed becomes kInternalError. A failed certificate check is kept apart from the other TLS
// failures.
uint32_t CodeOfCurlFailure(CURLcode code) {
  using namespace curl_errors;
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL: return kUnrecognizedScheme;
    case CURLE_URL_MALFORMAT: return kInvalidUrl;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return kNameNotResolved;
    case CURLE_OPERATION_TIMEDOUT: return kTimeout;
    case CURLE_COULDNT_CONNECT: return kCannotConnect;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE: return kConnectionReset;
    case CURLE_PEER_FAILED_VERIFICATION: return kInvalidCertificateAuthority;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS: return kSecureChannelError;
    case CURLE_ABORTED_BY_CALLBACK: return kOperationCancelled;
    case CURLE_WEIRD_SERVER_REPLY: return kInvalidServerResponse;
    default: return kInternalError;
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A status line "HTTP/<version> <three digits>", then the end or a space and the reason phrase.
bool ParseStatusLine(const std::string& line, int32_t& code, std::string& reason) {
  if (line.rfind("HTTP/", 0) != 0) return false;
  size_t at = 5;
  const size_t versionStart = at;
  while (at < line.size() && (IsDigit(line[at]) || line[at] == '.')) ++at;
  // The length test comes before the digits are read. For "HTTP/1.1 404 Not Found" at is 8 here,
  // the digits lie at 9 to 11, and the reason starts at 13. "HTTP/2 200" just fits, 6 + 4 being
  // its length, and has an empty reason.
  if (at == versionStart || !IsDigit(line[versionStart]) || at + 4 > line.size() || line[at] != ' ') return false;
  const char* digits = line.c_str() + at + 1;
  if (!IsDigit(digits[0]) || !IsDigit(digits[1]) || !IsDigit(digits[2])) return false;
  at += 4;
  if (at < line.size() && line[at] != ' ') return false;
  code = (digits[0] - '0') * 100 + (digits[1] - '0') * 10 + (digits[2] - '0');
  reason = at < line.size() ? line.substr(at + 1) : std::string();
  return true;
}

// The IPv6 address is listed with and without brackets because libcurl's URL parser keeps them in
// the host. Spellings are compared exactly.
bool IsLoopbackHost(const std::string& host) {
  return host == "localhost" || host == "127.0.0.1" || host == "::1" || host == "[::1]";
}

}  // namespace

// The base class is built first, so it reads text before FText takes it over. An empty text with
// code 7 gives the exception the message "Error 7", while FText stays empty.
ECurlSessionError::ECurlSessionError(uint32_t code, std::string text)
    : Exception(text.empty() ? "Error " + std::to_string(code) : text), FCode(code), FText(std::move(text)) {}

TCurlUrlParts CurlSplitUrl(const std::string& url, bool encode) {
  CURLU* u = curl_url();
  if (!u) throw ECurlSessionError(curl_errors::kInternalError, "out of memory");
  std::unique_ptr<CURLU, void (*)(CURLU*)> guard(u, curl_url_cleanup);
  // Foreign schemes are let through the parser so that the check further down can refuse them with
  // their name in the message.
  const unsigned int setFlags = CURLU_NON_SUPPORT_SCHEME | (encode ? CURLU_URLENCODE : 0u);
  const CURLUcode set = curl_url_set(u, CURLUPART_URL, url.c_str(), setFlags);
  if (set != CURLUE_OK) {
    const bool noScheme = url.find("://") == std::string::npos;
    throw ECurlSessionError(set == CURLUE_BAD_SCHEME && !noScheme ? curl_errors::kUnrecognizedScheme : curl_errors::kInvalidUrl,
                            curl_url_strerror(set));
  }
  // A part that is absent comes back as an empty string. The text libcurl hands out is the
  // caller's to free.
  auto part = [&](CURLUPart which, unsigned int flags = 0) {
    char* text = nullptr;
    std::string value;
    if (curl_url_get(u, which, &text, flags) == CURLUE_OK && text) value = text;
    curl_free(text);
    return value;
  };
  TCurlUrlParts parts;
  parts.Scheme = part(CURLUPART_SCHEME);
  std::transform(parts.Scheme.begin(), parts.Scheme.end(), parts.Scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  if (parts.Scheme != "http" && parts.Scheme != "https")
    throw ECurlSessionError(curl_errors::kUnrecognizedScheme, "Unsupported URL scheme \"" + parts.Scheme + "\"");
  parts.Host = part(CURLUPART_HOST);
  if (parts.Host.empty()) throw ECurlSessionError(curl_errors::kInvalidUrl, "The address names no host");
  // The flag makes libcurl supply the scheme's usual port when the address has none, so http gives
  // 80 and https gives 443.
  parts.Port = std::atoi(part(CURLUPART_PORT, CURLU_DEFAULT_PORT).c_str());
  // User and password are decoded, %40 becoming @, because Send hands them to options that expect
  // plain text. Path and query are taken without decoding.
  parts.User = part(CURLUPART_USER, CURLU_URLDECODE);
  parts.Password = part(CURLUPART_PASSWORD, CURLU_URLDECODE);
  parts.Path = part(CURLUPART_PATH);
  if (parts.Path.empty()) parts.Path = "/";
  const std::string query = part(CURLUPART_QUERY);
  // The question mark is kept with the query, so Path and Query can simply be joined: "/a" and
  // "?b=1".
  if (!query.empty()) parts.Query = "?" + query;
  return parts;
}

// unixSeconds is left as it was when the text is not a date.
bool CurlParseHttpDate(const std::string& text, int64_t& unixSeconds) {
  const time_t t = curl_getdate(text.c_str(), nullptr);
  if (t == -1) return false;
  unixSeconds = static_cast<int64_t>(t);
  return true;
}

// Everything one session holds. Handles, agent, proxy and target outlast a request. OpenRequest
// sets the request's options back, and Send clears the upload, answer and end states. libcurl is
// given the address of this object, so it must not move during a transfer.
struct TCurlSession::TImpl {
  CURLM* Multi = nullptr;
  CURL* Easy = nullptr;
  bool Attached = false;  // the easy handle is in the multi handle (a transfer is under way)
  bool HaveRequest = false;
  bool HaveTarget = false;
  std::string Agent;
  std::string Proxy;
  TCurlUrlParts Target;
  std::string Method;
  std::string PathAndQuery;
  bool AllowCookies = false;
  // Indexed by TCurlTimeout; 0 stands for kDefaultTimeoutMs.
  uint32_t Timeouts[3] = {0, 0, 0};
  std::string ProxyUser, ProxyPassword;
  // Owned here. libcurl does not copy the list, so it must live until the transfer is detached.
  curl_slist* Headers = nullptr;
  char ErrorText[CURL_ERROR_SIZE] = {};

  // Upload state.
  const uint8_t* UploadData = nullptr;
  size_t UploadLeft = 0;
  bool UploadEnded = false;
  bool UploadPaused = false;
  // Answer state.
  int32_t StatusCode = 0;
  std::string StatusText;
  std::string RawHeaders;
  bool HeadersDone = false;
  bool AtBlockStart = true;  // the next header line begins a header block
  std::vector<uint8_t> Received;
  // Received holds the bytes before this position that were already handed out and the unread ones
  // from it on, so the unread count is size minus ReceivedAt.
  size_t ReceivedAt = 0;
  bool ReceivePaused = false;
  // Transfer end.
  bool Done = false;
  CURLcode Result = CURLE_OK;
  std::chrono::steady_clock::time_point LastActivity;

  ~TImpl() { Close(); }

  void Touch() { LastActivity = std::chrono::steady_clock::now(); }

  // Returning 0 tells libcurl that the body has ended, so a mere lack of data must pause instead.
  // Without that difference the body would end after the first WriteBody. The bytes come straight
  // from the caller's memory, which has to stay valid while Pump runs.
  static size_t ReadCallback(char* buffer, size_t size, size_t count, void* user) {
    auto* self = static_cast<TImpl*>(user);
    self->Touch();
    if (self->UploadLeft == 0) {
      if (self->UploadEnded) return 0;
      self->UploadPaused = true;
      return CURL_READFUNC_PAUSE;
    }
    const size_t n = std::min(size * count, self->UploadLeft);
    std::memcpy(buffer, self->UploadData, n);
    self->UploadData += n;
    self->UploadLeft -= n;
    return n;
  }

  static size_t WriteCallback(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<TImpl*>(user);
    self->Touch();
    const size_t n = size * count;
    // A refused chunk is not lost: libcurl delivers it again after the pause. The limit is tested
    // before adding, so the buffer can pass it by one chunk: 65535 unread bytes and a chunk of
    // 16384 make 81919.
    if (self->Received.size() - self->ReceivedAt >= kReceiveBufferLimit) {
      self->ReceivePaused = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    if (self->ReceivedAt > 0 && self->ReceivedAt == self->Received.size()) {
      self->Received.clear();
      self->ReceivedAt = 0;
    }
    self->Received.insert(self->Received.end(), data, data + n);
    return n;
  }

  static size_t HeaderCallback(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<TImpl*>(user);
    self->Touch();
    const size_t n = size * count;
    std::string line(data, n);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    // Only the first line of a header block is its status line; a header that merely begins
    // with "HTTP/" is an ordinary header.
    const bool blockStart = self->AtBlockStart;
    self->AtBlockStart = false;
    int32_t code = 0;
    std::string reason;
    if (blockStart && ParseStatusLine(line, code, reason)) {
      // A new status line: an interim answer's header block is dropped with it.
      self->RawHeaders.clear();
      self->StatusCode = code;
      self->StatusText = reason;
    }
    // The empty line ends a block. After "HTTP/1.1 100 Continue" the code is below 200, so
    // HeadersDone stays false and the next status line starts afresh; after a 200 the waiting
    // steps may go on.
    if (line.empty()) {
      self->AtBlockStart = true;
      if (self->StatusCode >= 200) self->HeadersDone = true;
    } else {
      self->RawHeaders += line + "\r\n";
    }
    // Any other number than the one received would make libcurl abort the transfer.
    return n;
  }

  // ErrorText has the details of this transfer when libcurl wrote some; otherwise the general text
  // for the code is used.
  void Fail(CURLcode code) const {
    throw ECurlSessionError(CodeOfCurlFailure(code), ErrorText[0] ? std::string(ErrorText) : std::string(curl_easy_strerror(code)));
  }

  // Lets libcurl work until `ready` holds or the transfer has ended; a failed transfer raises.
  template <class Ready>
  void Pump(Ready ready) {
    // The larger of the two counts: Receive 30000 and Send 5000 give 30 seconds, and both 0 give
    // 60. It limits the time without activity and not the whole transfer, since each callback
    // calls Touch.
    const uint32_t limitMs = std::max(Timeouts[static_cast<int>(TCurlTimeout::Receive)], Timeouts[static_cast<int>(TCurlTimeout::Send)]);
    const auto limit = std::chrono::milliseconds(limitMs ? limitMs : kDefaultTimeoutMs);
    // Time the caller spent between two steps must not count as idle.
    Touch();
    for (;;) {
      int running = 0;
      const CURLMcode mc = curl_multi_perform(Multi, &running);
      if (mc != CURLM_OK) throw ECurlSessionError(curl_errors::kInternalError, curl_multi_strerror(mc));
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(Multi, &left)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == Easy) {
          Done = true;
          Result = msg->data.result;
        }
      }
      // A failure is raised before ready is asked. The next line also returns on a finished
      // transfer whose condition never came true, so callers have to look at Done or at their own
      // counters.
      if (Done && Result != CURLE_OK) Fail(Result);
      if (ready() || Done) return;
      if (std::chrono::steady_clock::now() - LastActivity > limit)
        throw ECurlSessionError(curl_errors::kTimeout, "The operation timed out");
      // Wakes early when a socket has something to do. The 50 ms bound how late the idle limit is
      // noticed.
      curl_multi_poll(Multi, nullptr, 0, 50, nullptr);
    }
  }

  void Detach() {
    if (Attached) curl_multi_remove_handle(Multi, Easy);
    Attached = false;
  }

  // The transfer is detached first because it still uses the header list. The easy and multi
  // handles stay, which lets libcurl reuse a connection for the next request.
  void CloseRequest() {
    Detach();
    if (Headers) curl_slist_free_all(Headers);
    Headers = nullptr;
    HaveRequest = false;
  }

  // The easy handle leaves the multi handle before either is destroyed. The pointers are set to
  // null, so a second call, as from the destructor, does nothing.
  void Close() {
    CloseRequest();
    if (Easy) curl_easy_cleanup(Easy);
    if (Multi) curl_multi_cleanup(Multi);
    Easy = nullptr;
    Multi = nullptr;
    HaveTarget = false;
  }

  void RequireRequest(const char* step) const {
    if (!HaveRequest) throw ECurlSessionError(curl_errors::kIncorrectHandleState, std::string(step) + ": no request is open");
  }
};

TCurlSession::TCurlSession() : FImpl(std::make_unique<TImpl>()) {}
// Defaulted here because destroying the unique_ptr needs the complete TImpl.
TCurlSession::~TCurlSession() = default;

// May be called again: handles that exist are kept, and the new agent and proxy count from the
// next Send.
void TCurlSession::Open(const std::string& agent, const std::string& proxy) {
  InitializeCurlOnce();
  if (!FImpl->Easy) FImpl->Easy = curl_easy_init();
  if (!FImpl->Multi) FImpl->Multi = curl_multi_init();
  if (!FImpl->Easy || !FImpl->Multi) throw ECurlSessionError(curl_errors::kInternalError, "The HTTP library could not start");
  FImpl->Agent = agent;
  FImpl->Proxy = proxy;
}

bool TCurlSession::IsOpen() const { return FImpl->Easy != nullptr; }

void TCurlSession::SetTarget(const TCurlUrlParts& target) {
  if (!IsOpen()) throw ECurlSessionError(curl_errors::kIncorrectHandleState, "Connect: the session is not open");
  FImpl->Target = target;
  FImpl->HaveTarget = true;
}

bool TCurlSession::HasTarget() const { return FImpl->HaveTarget; }

// Drops the earlier request with its headers, timeouts and proxy credentials, so options must be
// set after this call. pathAndQuery is put directly behind the host and port and therefore has to
// begin with a slash.
void TCurlSession::OpenRequest(const std::string& method, const std::string& pathAndQuery, bool allowCookies) {
  if (!FImpl->HaveTarget) throw ECurlSessionError(curl_errors::kIncorrectHandleState, "Open request: no server is connected");
  FImpl->CloseRequest();
  FImpl->Method = method;
  FImpl->PathAndQuery = pathAndQuery;
  FImpl->AllowCookies = allowCookies;
  FImpl->ProxyUser.clear();
  FImpl->ProxyPassword.clear();
  std::fill(std::begin(FImpl->Timeouts), std::end(FImpl->Timeouts), 0u);
  FImpl->HaveRequest = true;
}

bool TCurlSession::HasRequest() const { return FImpl->HaveRequest; }

void TCurlSession::SetTimeout(TCurlTimeout which, uint32_t milliseconds) {
  FImpl->RequireRequest("Set option");
  FImpl->Timeouts[static_cast<int>(which)] = milliseconds;
}

void TCurlSession::SetProxyCredentials(const std::string& user, const std::string& password) {
  FImpl->RequireRequest("Set option");
  FImpl->ProxyUser = user;
  FImpl->ProxyPassword = password;
}

void TCurlSession::AddHeader(const std::string& line) {
  FImpl->RequireRequest("Add header");
  // On failure the append returns null and the old list stays valid, so Headers is replaced after
  // the check; otherwise the list would leak.
  curl_slist* next = curl_slist_append(FImpl->Headers, line.c_str());
  if (!next) throw ECurlSessionError(curl_errors::kInternalError, "out of memory");
  FImpl->Headers = next;
}

// A negative bodyLength means no body, 0 an empty one. Without body data to come it returns when
// the answer's headers are complete, otherwise as soon as libcurl asks for the first bytes.
void TCurlSession::Send(int64_t bodyLength) {
  TImpl& s = *FImpl;
  s.RequireRequest("Send request");
  s.Detach();
  CURL* h = s.Easy;
  curl_easy_reset(h);  // keeps the connections, the cookies and the resolver cache
  const TCurlUrlParts& t = s.Target;
  const bool defaultPort = (t.Scheme == "http" && t.Port == 80) || (t.Scheme == "https" && t.Port == 443);
  std::string host = t.Host;
  // A bare IPv6 address needs brackets, or its colons would be read as the start of a port: ::1
  // becomes [::1].
  if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
  const std::string url = t.Scheme + "://" + host + (defaultPort ? "" : ":" + std::to_string(t.Port)) + s.PathAndQuery;
  s.ErrorText[0] = 0;
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect is handed to the caller as an ordinary answer with its 3xx code.
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  // Keeps libcurl from using signals for its timeouts, which does not go together with several
  // threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_USERAGENT, s.Agent.c_str());
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, s.ErrorText);
  // Without this option libcurl may take a proxy from the environment. The NOPROXY settings below
  // hold for that one too, and "*" turns proxies off altogether for a loopback target.
  if (!s.Proxy.empty()) curl_easy_setopt(h, CURLOPT_PROXY, s.Proxy.c_str());
  if (!IsLoopbackHost(t.Host)) {
    curl_easy_setopt(h, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  } else {
    curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
  }
  if (!s.ProxyUser.empty() && !s.ProxyPassword.empty()) {
    curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, s.ProxyUser.c_str());
    curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, s.ProxyPassword.c_str());
  }
  if (!t.User.empty() || !t.Password.empty()) {
    curl_easy_setopt(h, CURLOPT_USERNAME, t.User.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, t.Password.c_str());
  }
  if (s.AllowCookies) curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");
  const uint32_t connectMs = s.Timeouts[static_cast<int>(TCurlTimeout::Connect)];
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectMs ? connectMs : kDefaultTimeoutMs));
  curl_easy_setopt(h, CURLOPT_READFUNCTION, &TImpl::ReadCallback);
  curl_easy_setopt(h, CURLOPT_READDATA, &s);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &TImpl::WriteCallback);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &s);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &TImpl::HeaderCallback);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &s);
  // The body follows at once; no waiting for an interim "continue" answer.
  s.Headers = curl_slist_append(s.Headers, "Expect:");
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, s.Headers);

  const bool withBody = bodyLength >= 0;
  // A GET with a body falls through to the last branch, where it is sent as an upload whose method
  // word is replaced. A DELETE of 10 bytes goes the same way.
  if (s.Method == "GET" && !withBody) {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  } else if (s.Method == "POST") {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(withBody ? bodyLength : 0));
  } else if (s.Method == "PUT") {
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(withBody ? bodyLength : 0));
  } else {
    if (withBody) {
      curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
      curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(bodyLength));
    }
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, s.Method.c_str());
  }

  // All of this has to be reset before the first Pump, because the callbacks run inside it and add
  // to these fields.
  s.UploadData = nullptr;
  s.UploadLeft = 0;
  // Already true when no bytes will follow, so that ReadCallback ends the body instead of pausing
  // for data that never comes.
  s.UploadEnded = !withBody || bodyLength == 0;
  s.UploadPaused = false;
  s.StatusCode = 0;
  s.StatusText.clear();
  s.RawHeaders.clear();
  s.HeadersDone = false;
  s.AtBlockStart = true;
  s.Received.clear();
  s.ReceivedAt = 0;
  s.ReceivePaused = false;
  s.Done = false;
  s.Result = CURLE_OK;
  const CURLMcode mc = curl_multi_add_handle(s.Multi, h);
  if (mc != CURLM_OK) throw ECurlSessionError(curl_errors::kInternalError, curl_multi_strerror(mc));
  s.Attached = true;
  // With a body to come, waiting for the headers alone would hang: the server may not answer until
  // it has the body that the caller can supply only after Send returns.
  if (s.UploadEnded) s.Pump([&] { return s.HeadersDone; });
  else s.Pump([&] { return s.UploadPaused || s.HeadersDone; });
}

int64_t TCurlSession::WriteBody(const void* data, int64_t count) {
  TImpl& s = *FImpl;
  s.RequireRequest("Write data");
  if (count <= 0 || s.Done) return count > 0 ? count : 0;
  // The data is in place before the transfer resumes, since a ReadCallback that finds UploadLeft
  // at 0 would pause again.
  s.UploadData = static_cast<const uint8_t*>(data);
  s.UploadLeft = static_cast<size_t>(count);
  if (s.UploadPaused) {
    s.UploadPaused = false;
    curl_easy_pause(s.Easy, CURLPAUSE_CONT);
  }
  // Ends when libcurl has copied everything, which need not mean it is sent. Of 100000 bytes, a
  // first callback with room for 65536 leaves 34464 for the next.
  s.Pump([&] { return s.UploadLeft == 0; });
  const int64_t taken = count - static_cast<int64_t>(s.UploadLeft);
  // data belongs to the caller and may be gone after the return, so the pointer is not kept.
  s.UploadData = nullptr;
  s.UploadLeft = 0;
  // An answer that came before the whole body was taken ends the upload: the rest is dropped.
  return s.Done ? count : taken;
}

void TCurlSession::EndRequest() {
  TImpl& s = *FImpl;
  s.RequireRequest("End request");
  // Set before the transfer resumes, so that the next ReadCallback returns 0 and does not pause.
  s.UploadEnded = true;
  if (s.UploadPaused) {
    s.UploadPaused = false;
    curl_easy_pause(s.Easy, CURLPAUSE_CONT);
  }
  s.Pump([&] { return s.HeadersDone; });
}

// value is emptied first, so it holds no old text when the result is false.
bool TCurlSession::QueryInfo(TCurlInfo kind, std::string& value) const {
  const TImpl& s = *FImpl;
  s.RequireRequest("Query info");
  value.clear();
  auto header = [&](const char* name) {
    const size_t nameLength = std::strlen(name);
    size_t at = 0;
    while (at < s.RawHeaders.size()) {
      size_t end = s.RawHeaders.find("\r\n", at);
      if (end == std::string::npos) end = s.RawHeaders.size();
      const std::string line = s.RawHeaders.substr(at, end - at);
      // The colon test keeps Date from matching a longer name that begins with it, and case is
      // ignored. For "content-length:  42" the value starts at 15, skips two spaces and is 42. The
      // first matching header wins.
      if (line.size() > nameLength && line[nameLength] == ':' && strncasecmp(line.c_str(), name, nameLength) == 0) {
        size_t v = nameLength + 1;
        while (v < line.size() && (line[v] == ' ' || line[v] == '\t')) ++v;
        value = line.substr(v);
        return true;
      }
      at = end + 2;
    }
    return false;
  };
  switch (kind) {
    case TCurlInfo::StatusCode:
      if (!s.StatusCode) return false;
      value = std::to_string(s.StatusCode);
      return true;
    // Can be true with an empty value, since an answer need not carry a reason phrase.
    case TCurlInfo::StatusText: value = s.StatusText; return s.StatusCode != 0;
    case TCurlInfo::ContentLength: return header("Content-Length");
    case TCurlInfo::LastModified: return header("Last-Modified");
    case TCurlInfo::Date: return header("Date");
    case TCurlInfo::RawHeaders: value = s.RawHeaders; return !s.RawHeaders.empty();
  }
  return false;
}

// Blocks until at least one byte is unread or the transfer has ended, so 0 means the end of the
// body.
int64_t TCurlSession::Available() {
  TImpl& s = *FImpl;
  s.RequireRequest("Query data available");
  auto ready = [&] { return s.Received.size() > s.ReceivedAt; };
  if (!ready() && !s.Done) {
    if (s.ReceivePaused) {
      // Cleared before the call, because curl_easy_pause may run WriteCallback at once, and that
      // may set the flag again. Without resuming, Pump would wait here until the idle limit.
      s.ReceivePaused = false;
      curl_easy_pause(s.Easy, CURLPAUSE_CONT);
    }
    s.Pump(ready);
  }
  return static_cast<int64_t>(s.Received.size() - s.ReceivedAt);
}

// Hands out what is at hand and may return less than count, so a caller repeats it until it gets
// 0.
int64_t TCurlSession::ReadBody(void* buffer, int64_t count) {
  TImpl& s = *FImpl;
  s.RequireRequest("Read data");
  if (count <= 0) return 0;
  if (Available() == 0) return 0;
  const size_t n = std::min(static_cast<size_t>(count), s.Received.size() - s.ReceivedAt);
  std::memcpy(buffer, s.Received.data() + s.ReceivedAt, n);
  s.ReceivedAt += n;
  if (s.ReceivedAt == s.Received.size()) {
    s.Received.clear();
    s.ReceivedAt = 0;
  }
  // Resumed even if much is still unread: after 10 of 70000 bytes, 69990 remain, and WriteCallback
  // simply pauses again.
  if (s.ReceivePaused) {
    s.ReceivePaused = false;
    curl_easy_pause(s.Easy, CURLPAUSE_CONT);
  }
  return static_cast<int64_t>(n);
}

void TCurlSession::CloseRequest() { FImpl->CloseRequest(); }

void TCurlSession::Close() { FImpl->Close(); }
