/*
 * Carries out an HTTP exchange as one fixed sequence of steps. Get, Post, Put and Head only choose
 * the method and streams for DoRequest, which opens the session, connects, sends headers and body,
 * checks the status and then reads the answer. The settings in FRequest, FProxyParams and the
 * time-outs are read during that call, so they must be set before it; the outcome stays in
 * FResponse, FResponseCode and FResponseText. Progress goes out through optional callbacks, and
 * FCancel ends the body loops between blocks.
 */
#include "common/RT_HTTP.h"

#include <vector>

#include "base/RT_Text.h"
#include "platform/CurlSession.h"

namespace http {

namespace {

// Cuts spaces and all control characters, such as tabs and line breaks, from both ends. The casts
// keep UTF-8 bytes above 127 from comparing as negative and being cut too.
std::string TrimmedText(const std::string& text) {
  size_t a = 0, b = text.size();
  while (a < b && static_cast<unsigned char>(text[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(text[b - 1]) <= ' ') --b;
  return text.substr(a, b - a);
}

// Callers must look at valid and not at the result, because 0 is itself a date value.
TDateTime HttpDateValue(const std::string& text, bool& valid) {
  int64_t seconds = 0;
  valid = CurlParseHttpDate(text, seconds);
  return valid ? UnixTimeToDateTime(seconds) : 0;
}

}  // namespace

// Replaces the first line of that name (in any case) where it stands, or appends a new one;
// further lines of the same name stay. No space is put after the colon: "Accept" and "x" become
// "Accept:x".
void THeaderList::AddValue(const std::string& name, const std::string& value) {
  const std::string line = name + ":" + value;
  std::vector<std::string> lines;
  bool replaced = false;
  for (int i = 0; i < Count(); ++i) {
    const std::string& s = Strings(i);
    const size_t colon = s.find(':');
    if (!replaced && colon != std::string::npos && AsciiSameText(std::string_view(s).substr(0, colon), name)) {
      lines.push_back(line);
      replaced = true;
    } else {
      lines.push_back(s);
    }
  }
  if (!replaced) lines.push_back(line);
  // The collected lines are copies, so the list can be emptied before it is filled again.
  Clear();
  for (const std::string& s : lines) Add(s);
}

// Answers all that follows the first colon, untrimmed: the line "Accept: x" gives " x". A missing
// name and an empty value both give an empty string.
std::string THeaderList::Value(const std::string& name) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string& s = Strings(i);
    const size_t colon = s.find(':');
    if (colon != std::string::npos && AsciiSameText(std::string_view(s).substr(0, colon), name)) return s.substr(colon + 1);
  }
  return {};
}

TAbstractHttp::TAbstractHttp(const TAbstractHTTPOptions& options) : FHTTPOptions(options) {}

TAbstractHttp::~TAbstractHttp() = default;

void TAbstractHttp::DoDisconnected() {
  // An unset callback is skipped, here and in the four methods below, so the exchange can raise
  // its events without checking.
  if (FOnDisconnected) FOnDisconnected(this);
}
void TAbstractHttp::DoStatus(THttpStatus status, const std::string& text) {
  if (FOnStatus) FOnStatus(this, status, text);
}
void TAbstractHttp::DoBegin(TWorkMode mode, int64_t workCountMax) {
  if (FOnBegin) FOnBegin(this, mode, workCountMax);
}
void TAbstractHttp::DoWork(TWorkMode mode, int64_t workCount) {
  if (FOnWork) FOnWork(this, mode, workCount);
}
void TAbstractHttp::DoEnd(TWorkMode mode) {
  if (FOnEnd) FOnEnd(this, mode);
}

void TAbstractHttp::Get(const std::string& AURL, TStream* AResponse) { DoRequest("GET", AURL, nullptr, AResponse, {}, true); }

void TAbstractHttp::Post(const std::string& AURL, TStream* ASource, TStream* AResponse) {
  DoRequest("POST", AURL, ASource, AResponse, {}, true);
}

void TAbstractHttp::Put(const std::string& AURL, TStream* ASource, TStream* AResponse) {
  DoRequest("PUT", AURL, ASource, AResponse, {}, true);
}

// Collects the answer in memory and gives it out as text: valid UTF-8 unchanged, otherwise with
// each byte from 128 up turned into '?', so the bytes 41 E9 become "A?". When DoRequest throws,
// AResponse keeps its old text.
void TAbstractHttp::Put(const std::string& AURL, TStream* ASource, std::string& AResponse) {
  TMemoryStream answer;
  DoRequest("PUT", AURL, ASource, &answer, {}, true);
  std::string bytes(reinterpret_cast<const char*>(answer.Memory()), static_cast<size_t>(answer.Size()));
  if (IsValidUtf8(bytes)) {
    AResponse = std::move(bytes);
    return;
  }
  AResponse.clear();
  for (const char c : bytes) AResponse += static_cast<unsigned char>(c) < 128 ? c : '?';
}

void TAbstractHttp::Head(const std::string& AURL) { DoRequest("GET", AURL, nullptr, nullptr, {}, true); }

void TAbstractHttp::DoRequest(const std::string& AMethod, const std::string& AURL, TStream* ASource, TStream* AResponse,
                              const std::vector<int32_t>& /*AIgnoreReplies*/, bool CheckForErrors) {
  // Clears a cancel left from an earlier request, which would otherwise end both body loops before
  // their first block.
  FCancel.store(false);
  // 1. The session, with the settings' proxy or the system's.
  std::string proxy;
  if (FProxyParams.FBasicAuthentication && !FProxyParams.FProxyServer.empty()) {
    proxy = FProxyParams.FProxyServer;
    // Port 8080 gives "server:8080"; port 0 leaves the port out of the text.
    if (FProxyParams.FProxyPort != 0) proxy += ":" + std::to_string(FProxyParams.FProxyPort);
  }
  OpenSession("Korvan Http Library", proxy, proxy.empty() ? std::string() : "<local>");
  // 2, 3. The address and the server.
  TUrlComponents parts;
  CrackUrl(AURL, parts);
  Connect(parts.Host, parts.Port, parts.UserName, parts.Password);
  // 4. The request.
  uint32_t flags = kFlagNoCacheWrite | kFlagKeepConnection | kFlagNoUi | kFlagPragmaNoCache;
  if (!FAllowCookies) flags |= kFlagNoCookies;
  flags |= GetFlagsForScheme(parts.Scheme);
  OpenRequest(AMethod, parts.Path + parts.ExtraInfo, flags);
  // 5, 6. Time-outs and proxy credentials.
  if (FConnectTimeout != 0) SetOption(hoptConnectTimeout, FConnectTimeout, {});
  // A time-out of 0 is not passed on, so the transport's own value stays in force.
  if (FSendTimeout != 0) SetOption(hoptSendTimeout, FSendTimeout, {});
  if (FReadTimeout != 0) SetOption(hoptReceiveTimeout, FReadTimeout, {});
  // The credentials go out only as a pair; with either one empty, neither is set.
  if (!FProxyParams.FProxyUsername.empty() && !FProxyParams.FProxyPassword.empty()) {
    SetOption(hoptProxyUserName, 0, FProxyParams.FProxyUsername);
    SetOption(hoptProxyPassword, 0, FProxyParams.FProxyPassword);
  }
  // 7. Headers, in this order, each only with a value.
  auto header = [&](const char* name, const std::string& value) {
    // An empty value drops the whole header, so unset fields of FRequest send nothing and a custom
    // line such as "X-Test:" is left out.
    if (!value.empty()) AddRequestHeader(std::string(name) + ": " + value);
  };
  if (FRequest.FBasicAuthentication) header("Authorization", "Basic Og==");  // an empty user and password
  header("Content-Type", FRequest.FContentType);
  if (FRequest.FContentLength > 0) header("Content-Length", std::to_string(FRequest.FContentLength));
  header("Accept", FRequest.FAccept);
  header("User-Agent", FRequest.FUserAgent);
  header("Cache-control", FRequest.FCacheControl);
  header("Pragma", FRequest.FPragma);
  header("Connection", FRequest.FConnection);
  for (int i = 0; i < FRequest.FCustomHeaders.Count(); ++i) {
    const std::string& line = FRequest.FCustomHeaders.Strings(i);
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    // Split at the first colon only, so "X-Time: 10:30" keeps the value "10:30". The trimmed name
    // is a temporary that lives until the call returns, which keeps its c_str() valid inside the
    // lambda.
    header(TrimmedText(line.substr(0, colon)).c_str(), TrimmedText(line.substr(colon + 1)));
  }
  // 8. The body.
  if (ASource) {
    SendBody(*ASource);
  } else {
    // -1 stands for no body at all, as distinct from an empty source, which SendBody announces as
    // length 0.
    SendRequest(-1);
  }
  // 9, 10. The status, before any byte of the answer's body.
  std::string value;
  // A status that cannot be queried counts as 0.
  FResponseCode = QueryInfo(hqStatusCode, value) ? std::atoi(value.c_str()) : 0;
  if (FResponseCode != 200) {
    std::string reason;
    QueryInfo(hqStatusText, reason);
    // Code 404 with the reason "Not Found" gives "404 Not Found", which is also the text of the
    // exception raised below.
    FResponseText = std::to_string(FResponseCode) + " " + TrimmedText(reason);
  }
  if (CheckForErrors) {
    if (FResponseCode >= 200 && FResponseCode <= 299) {
      if (TrimmedText(FResponseText).empty()) FResponseText = "HTTP/1.1 " + std::to_string(FResponseCode) + " OK";
    } else if (FResponseCode >= 300 && FResponseCode <= 599) {
      // Every failure status raises, also those above 505, so that a failed upload never counts as
      // sent.
      DoEnd(wmRead);
      if (TrimmedText(FResponseText).empty()) FResponseText = "HTTP/1.1 " + std::to_string(FResponseCode) + " Found";
      // Thrown before the answer is read, so AResponse is untouched and FResponse still holds the
      // values of an earlier request; FResponseCode is already the new one.
      throw EException(FResponseText);
    }
  }
  // 11. Answer values.
  ReadAnswerValues();
  // 12. The answer.
  int64_t length = 0;
  if (QueryInfo(hqContentLength, value)) length = std::atoll(value.c_str());
  // Refuses an announced length over the limit before the first byte is read. An answer that
  // announces no length passes with 0 here, and ReadBody then counts what arrives.
  if (AResponse && length > FMaxAnswerSize) RefuseLongAnswer(AResponse, length);
  DoBegin(wmRead, length);
  if (AResponse) ReadBody(*AResponse);
  DoEnd(wmRead);
}

// Does not return: it empties the target, so that no partial answer is left there, ends the read
// event and throws. A negative announced length means unknown and is left out of the message.
void TAbstractHttp::RefuseLongAnswer(TStream* target, int64_t announced) {
  if (target) {
    target->SetSize(0);
    target->SetPosition(0);
  }
  DoEnd(wmRead);
  std::string text = "The server's answer is longer than the limit of " + std::to_string(FMaxAnswerSize) + " bytes";
  if (announced >= 0) text += " (it announces " + std::to_string(announced) + " bytes)";
  throw EException(text);
}

void TAbstractHttp::SendBody(TStream& source) {
  // The source is sent from its start, wherever the caller left its position.
  source.SetPosition(0);
  const int64_t size = source.GetSize();
  SendRequest(size);
  DoBegin(wmWrite, size);
  if (size > 0) {
    std::vector<uint8_t> buffer(kHttpBlockSize);
    int64_t total = 0;
    while (!FCancel.load()) {
      const int64_t n = source.Read(buffer.data(), kHttpBlockSize);
      if (n > 0) {
        total += WriteData(buffer.data(), n);
        // The event comes only when the total is an exact multiple of the step, so a short last
        // block usually passes without one.
        if (total % kHttpWorkEventStep == 0) DoWork(wmWrite, total);
      }
      // A read shorter than a block counts as the end of the source. A source of exactly two
      // blocks therefore ends with a third read that gives 0 bytes.
      if (n < kHttpBlockSize) break;
    }
  }
  // An empty source and a cancel come through here too, so the request is ended and the begin
  // event gets its matching end.
  EndRequest();
  DoEnd(wmWrite);
}

void TAbstractHttp::ReadAnswerValues() {
  std::string value;
  bool valid = false;
  // Zeroed first, so that a missing or unreadable Last-Modified does not leave the dates of an
  // earlier answer.
  FResponse.FUTCLastModified = 0;
  FResponse.FLastModified = 0;
  if (QueryInfo(hqLastModified, value)) {
    const TDateTime utc = HttpDateValue(value, valid);
    if (valid) {
      FResponse.FUTCLastModified = utc;
      FResponse.FLastModified = UtcToLocalDateTime(utc);
    }
  }
  // May still be true from Last-Modified; without the reset, an answer lacking a Date header would
  // get the date 0 instead of the current time.
  valid = false;
  TDateTime date = 0;
  if (QueryInfo(hqDate, value)) date = HttpDateValue(value, valid);
  FResponse.FDate = valid ? UtcToLocalDateTime(date) : Now();
  FResponse.FRawHeaders.Clear();
  if (QueryInfo(hqRawHeadersCRLF, value)) {
    // Only the first 8192 bytes of the headers are kept, so the last line stored may be cut short.
    if (value.size() > 8192) value.resize(8192);
    size_t at = 0;
    while (at < value.size()) {
      size_t end = value.find("\r\n", at);
      // A last line without a line break runs to the end of the text; at then moves past the size
      // and ends the loop. Empty lines are not stored.
      if (end == std::string::npos) end = value.size();
      if (end > at) FResponse.FRawHeaders.Add(value.substr(at, end - at));
      at = end + 2;
    }
  }
}

void TAbstractHttp::ReadBody(TStream& target) {
  target.SetPosition(0);
  std::vector<uint8_t> buffer(kHttpBlockSize);
  int64_t total = 0;
  while (!FCancel.load()) {
    const int64_t available = QueryDataAvailable();
    if (available <= 0) break;
    // Blocks end on multiples of the block size, so that the running total meets every multiple
    // of the event step however the server's data arrives.
    const int64_t room = kHttpBlockSize - total % kHttpBlockSize;
    // Room lies between 1 and the block size, so a read cannot overrun the buffer. With a block
    // size of 1000 and a total of 1300, for example, room is 700 and the read stops at 2000 at the
    // latest.
    const int64_t n = ReadData(buffer.data(), std::min<int64_t>(available, room));
    if (n <= 0) break;
    // Tested before the write, so the target does not grow past the limit; an answer of exactly
    // the limit is still accepted.
    if (total + n > FMaxAnswerSize) RefuseLongAnswer(&target, -1);
    target.WriteBuffer(buffer.data(), n);
    total += n;
    if (total % kHttpWorkEventStep == 0) DoWork(wmRead, total);
  }
}

}  // namespace http
