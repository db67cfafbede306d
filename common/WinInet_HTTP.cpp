/*
 * Carries out the transport steps of the HTTP client on one TCurlSession and turns the session's
 * failures into the program's exceptions. Each step hands its session call to Guarded, which
 * passes the failure's number and text to RaiseInternetError; that picks the wording and the
 * exception class. State between steps sits in the session and in a few fields: CrackUrl leaves
 * the scheme that Connect later uses, and the two proxy options are gathered until both are known.
 * CrackUrl therefore has to run before Connect.
 */
#include "common/WinInet_HTTP.h"

#include "platform/CurlSession.h"

namespace http {

namespace {

// Cuts bytes up to and including the space from both ends, line breaks among them: "  Timed
// out.\r\n" gives a = 2, b = 12 and the ten bytes between. The unsigned casts keep bytes from 128
// up, as in UTF-8 text, from counting as negative and being cut too.
std::string TrimmedErrorText(const std::string& text) {
  size_t a = 0, b = text.size();
  while (a < b && static_cast<unsigned char>(text[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(text[b - 1]) <= ' ') --b;
  // For a text of blanks alone a has reached b, so the result is empty and InternetErrorText moves
  // on to its own description.
  return text.substr(a, b - a);
}

// Runs one transport step; a session failure becomes the exception of its number.
template <class Step>
auto Guarded(Step step) -> decltype(step()) {
  try {
    // Returning the call directly serves steps with and without a result, as a void expression may
    // be returned from a void function.
    return step();
  } catch (const ECurlSessionError& e) {
    // Never returns, so no value is needed on this path. Exceptions of other types pass through
    // Guarded unchanged.
    RaiseInternetError(e.Code(), e.Text());
  }
}

}  // namespace

std::string InternetErrorText(uint32_t code, const std::string& systemText) {
  std::string text = TrimmedErrorText(systemText);
  if (text.empty()) text = InternetErrorDescription(code);
  if (text.empty()) text = "Error " + std::to_string(code);
  // The size is counted in bytes; a text of exactly 200 stays whole.
  if (text.size() > 200) {
    text.resize(198);
    text += "...";
  }
  return text;
}

void RaiseInternetError(uint32_t code, const std::string& systemText) {
  const std::string text = InternetErrorText(code, systemText);
  if (code == curl_errors::kUnrecognizedScheme) throw EUnknownProtocol(text);
  if (code == curl_errors::kNameNotResolved) throw ESocketHandleError(text);
  throw EException(text);
}

TWinInet::TWinInet(const TAbstractHTTPOptions& options) : TAbstractHttp(options), FNetHandle(std::make_unique<TCurlSession>()) {}

TWinInet::~TWinInet() {
  // A destructor that lets an exception out ends the process, so whatever Disconnect raises is
  // dropped here.
  try {
    Disconnect();
  } catch (...) {
  }
}

bool TWinInet::HasNetHandle() const { return FNetHandle->IsOpen(); }
bool TWinInet::HasSessionHandle() const { return FNetHandle->HasTarget(); }
bool TWinInet::HasRequestHandle() const { return FNetHandle->HasRequest(); }

void TWinInet::Disconnect() {
  // The request belongs to the open session, so it is closed first. DoDisconnected runs even when
  // neither was open.
  if (FNetHandle->HasRequest()) FNetHandle->CloseRequest();
  if (FNetHandle->IsOpen()) FNetHandle->Close();
  DoDisconnected();
}

void TWinInet::OpenSession(const std::string& agent, const std::string& proxy, const std::string& /*bypass*/) {
  // The bypass list "<local>" is the session's own rule: loopback hosts never go through a proxy.
  Guarded([&] { FNetHandle->Open(agent, proxy); });
}

void TWinInet::CrackUrl(const std::string& url, TUrlComponents& parts) {
  // The split comes before any assignment: a URL that fails leaves both parts and FUrlScheme as
  // they were.
  const TCurlUrlParts split = Guarded([&] { return CurlSplitUrl(url, FHTTPOptions.count(hoForceEncoding) != 0); });
  parts = {};
  parts.SchemeText = split.Scheme;
  // Every scheme other than "https" counts as isHttp here; SchemeText keeps the exact word.
  parts.Scheme = split.Scheme == "https" ? isHttps : isHttp;
  parts.Host = split.Host;
  parts.Port = split.Port;
  parts.UserName = split.User;
  parts.Password = split.Password;
  parts.Path = split.Path;
  parts.ExtraInfo = split.Query;
  FUrlScheme = split.Scheme;
}

void TWinInet::Connect(const std::string& host, int32_t port, const std::string& userName, const std::string& password) {
  TCurlUrlParts target;
  // Without an earlier CrackUrl the scheme is still empty and plain http is used.
  target.Scheme = FUrlScheme.empty() ? "http" : FUrlScheme;
  target.Host = host;
  target.Port = port;
  target.User = userName;
  target.Password = password;
  FUrlHost = host;
  FUrlPort = port;
  Guarded([&] { FNetHandle->SetTarget(target); });
}

uint32_t TWinInet::GetFlagsForScheme(TInternetSchemes scheme) { return scheme == isHttps ? kFlagSecure : 0; }

void TWinInet::OpenRequest(const std::string& method, const std::string& pathAndExtra, uint32_t flags) {
  // Only kFlagNoCookies is looked at. Whether the connection is secure follows from the scheme
  // given to Connect, not from kFlagSecure.
  Guarded([&] { FNetHandle->OpenRequest(method, pathAndExtra, (flags & kFlagNoCookies) == 0); });
}

void TWinInet::SetOption(THttpOptionKind kind, uint32_t number, const std::string& text) {
  Guarded([&] {
    switch (kind) {
      case hoptConnectTimeout: FNetHandle->SetTimeout(TCurlTimeout::Connect, number); break;
      case hoptSendTimeout: FNetHandle->SetTimeout(TCurlTimeout::Send, number); break;
      case hoptReceiveTimeout: FNetHandle->SetTimeout(TCurlTimeout::Receive, number); break;
      // The session takes name and password together but they arrive as separate options, so each
      // is stored and the pair is sent again. After the first of the two, the other half is still
      // the one stored before.
      case hoptProxyUserName: FProxyUser = text; FNetHandle->SetProxyCredentials(FProxyUser, FProxyPassword); break;
      case hoptProxyPassword: FProxyPassword = text; FNetHandle->SetProxyCredentials(FProxyUser, FProxyPassword); break;
      // Thrown as a session error inside Guarded, so callers get it as an EException with this
      // text.
      default: throw ECurlSessionError(12009, "Invalid option " + std::to_string(static_cast<int>(kind)));
    }
  });
}

void TWinInet::AddRequestHeader(const std::string& line) { Guarded([&] { FNetHandle->AddHeader(line); }); }

void TWinInet::SendRequest(int64_t bodyLength) { Guarded([&] { FNetHandle->Send(bodyLength); }); }

int64_t TWinInet::WriteData(const void* buffer, int64_t count) {
  return Guarded([&] { return FNetHandle->WriteBody(buffer, count); });
}

void TWinInet::EndRequest() { Guarded([&] { FNetHandle->EndRequest(); }); }

bool TWinInet::QueryInfo(int32_t kind, std::string& value) {
  TCurlInfo info;
  switch (kind) {
    case hqStatusCode: info = TCurlInfo::StatusCode; break;
    case hqStatusText: info = TCurlInfo::StatusText; break;
    case hqContentLength: info = TCurlInfo::ContentLength; break;
    case hqLastModified: info = TCurlInfo::LastModified; break;
    case hqDate: info = TCurlInfo::Date; break;
    case hqRawHeadersCRLF: info = TCurlInfo::RawHeaders; break;
    // Raised before the session is asked, and outside Guarded, since it is already the program's
    // own exception.
    default: throw EException("Invalid GetHttpQueryInfo query flag " + std::to_string(kind));
  }
  // An absent value (the system's number 12150) is no error: the value is missing.
  return Guarded([&] { return FNetHandle->QueryInfo(info, value); });
}

int64_t TWinInet::QueryDataAvailable() {
  return Guarded([&] { return FNetHandle->Available(); });
}

int64_t TWinInet::ReadData(void* buffer, int64_t count) {
  return Guarded([&] { return FNetHandle->ReadBody(buffer, count); });
}

}  // namespace http
