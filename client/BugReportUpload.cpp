/*
 * Composes the text of a bug report, masks secret values in it and uploads one report file as a
 * multipart form. The form stream has a fixed order of use: fields and files first, then the
 * closing step that writes the last boundary and rewinds, and only then the post. Sending builds
 * this body once, before its retry loop, while the address is looked up again in each round, so a
 * bad address leads to the retry question like a failed connection. The contents text is put
 * together completely, then masked, then converted and written.
 */
#include "client/BugReportUpload.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "base/RT_Text.h"
#include "catalog/ProductInfo.h"
#include "common/RT_HTTP_Factory.h"
#include "common/Rt_Locations.h"
#include "common/Rt_Param.h"
#include "common/Rt_RuntimeUtils.h"
#include "common/rt_FileUtil.h"
#include "platform/AtomicFile.h"
#include "platform/CodePages.h"
#include "platform/CurlSession.h"
#include "platform/PlatformTime.h"
#include "platform/RandomGuid.h"
#include "platform/Streams.h"

namespace {

constexpr const char* kUploadPath = "/Issues/_UploadAttachment.asp";
// The server answers an upload with a short acknowledgement; a longer answer is refused.
constexpr int64_t kBugReportAnswerLimit = 1 << 20;

bool IsLoopbackName(const std::string& host) {
  // The comparison is exact and looks at these spellings only; the IPv6 loopback is matched with
  // and without its brackets.
  return host == "localhost" || host == "127.0.0.1" || host == "[::1]" || host == "::1";
}

// Drops complete CR LF pairs only: "a\r\nb" becomes "ab", while a lone CR or a lone LF is copied.
// The test of i + 1 keeps a CR that is the last character.
std::string WithoutCrLfPairs(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

// The names whose values no report carries: a parameter whose name holds one of them, compared as
// the parameter reader compares names, is masked.
constexpr std::string_view kSecretParameterNames[] = {"password", "pwd", "sessionid", "token", "secret"};

bool IsSecretParameterName(std::string_view name) {
  for (const std::string_view secret : kSecretParameterNames)
    if (ParameterNameHolds(name, secret)) return true;
  return false;
}

// What ends a name on its left: blanks, and what a log line ("12:00 Cmd (A=1"), a connection string
// ("A=1;PWD=2"), a web address ("?a=1&token=2") or a list ("a=1, b=2") puts before one.
bool EndsNameOnTheLeft(char c) {
  // Without the cast, bytes of 128 and above, such as those of UTF-8 letters, would be negative
  // where char is signed and would pass for blanks.
  return static_cast<unsigned char>(c) <= 32 || std::string_view("(:;,&?\"'").find(c) != std::string_view::npos;
}

// The name written before the "=" at `eq`: the word on its left, blanks between them skipped as the
// parameter reader skips them.
std::string_view NameBefore(std::string_view piece, size_t eq) {
  // For "Cmd (A = 1" with `eq` at 7, `end` moves back over the blank to 6 and `start` stops at 5
  // behind the "(", which gives "A". An "=" with nothing before it gives an empty name.
  size_t end = eq;
  while (end > 0 && static_cast<unsigned char>(piece[end - 1]) <= 32) --end;
  size_t start = end;
  while (start > 0 && !EndsNameOnTheLeft(piece[start - 1])) --start;
  return piece.substr(start, end - start);
}

}  // namespace

std::string MakeMultipartBoundary() {
  const platform_time::LocalTime local = platform_time::LocalNow();
  char text[32];
  // Twelve digits of date and time plus three of milliseconds make 15, so the boundary has 27 + 15
  // = 42 characters.
  std::snprintf(text, sizeof text, "%02d%02d%02d%02d%02d%02d%03d", local.month, local.day, local.year % 100,
                local.hour, local.minute, local.second, local.millisecond);
  return std::string(27, '-') + text;
}

TMsMultiPartFormDataStream::TMsMultiPartFormDataStream() : TMsMultiPartFormDataStream(MakeMultipartBoundary()) {}

// FBoundary is declared before FRequestContentType and is therefore set first; with the two
// members swapped, the content type would be built from a string not yet constructed.
TMsMultiPartFormDataStream::TMsMultiPartFormDataStream(std::string boundary)
    : FBoundary(std::move(boundary)), FRequestContentType("multipart/form-data; boundary=" + FBoundary) {}

void TMsMultiPartFormDataStream::WriteText(const std::string& text) {
  // The length is taken after the conversion, since a letter of two bytes in UTF-8 can shrink to
  // one.
  const std::string ansi = Utf8ToAnsi(text);
  WriteBuffer(ansi.data(), static_cast<int64_t>(ansi.size()));
}

void TMsMultiPartFormDataStream::BeginPart() {
  // The line end before the dashes closes the previous part's data, which is why the methods that
  // add parts write none after a value or a file. The first part has nothing to close.
  WriteText((FInitial ? "" : "\r\n") + std::string("--") + FBoundary + "\r\n");
  FInitial = false;
}

void TMsMultiPartFormDataStream::AddFormField(const std::string& FieldName, const std::string& FieldValue) {
  BeginPart();
  WriteText("Content-Disposition: form-data; name=\"" + FieldName + "\"\r\n\r\n" + FieldValue);
}

void TMsMultiPartFormDataStream::AddFile(const std::string& FieldName, const std::string& FileName, TStream& FileData,
                                         const std::string& ContentType) {
  BeginPart();
  WriteText("Content-Disposition: form-data; name=\"" + FieldName + "\"; filename=\"" + FileName + "\"\r\nContent-Type: " +
            ContentType + "\r\n\r\n");
  // The caller's stream may stand anywhere; the rewind makes the part hold it from the first byte.
  // Afterwards it stands where the last read left it.
  FileData.SetPosition(0);
  std::vector<uint8_t> buffer(65536);
  for (;;) {
    const int64_t n = FileData.Read(buffer.data(), static_cast<int64_t>(buffer.size()));
    if (n <= 0) break;
    WriteBuffer(buffer.data(), n);
  }
}

void TMsMultiPartFormDataStream::AddFile(const std::string& FieldName, const std::string& FileName,
                                         const std::string& ContentType) {
  // Other programs may read the file during the copy but not write to it, and it is closed again
  // as soon as its bytes are in the body.
  TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
  AddFile(FieldName, ExtractFileName(FileName), file, ContentType);
}

void TMsMultiPartFormDataStream::PrepareStreamForDispatch() {
  WriteText("\r\n--" + FBoundary + "--\r\n");
  // The writes leave the position at the end, where a reader would find nothing to send.
  SetPosition(0);
  FInitial = true;
}

std::string BugReportMediaType(const std::string& fileName) {
  const size_t dot = fileName.rfind('.');
  const size_t slash = fileName.find_last_of("/\\");
  // In "/tmp.d/report" the last dot stands before the last slash, so it belongs to a folder and
  // the file has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "Unknown";
  const std::string ext = AsciiLowerCase(fileName.substr(dot));
  static const std::pair<const char*, const char*> kTypes[] = {
      {".jpg", "image/jpeg"},        {".gif", "image/gif"},         {".tif", "image/tiff"},
      {".bmp", "image/bmp"},         {".txt", "text/plain"},        {".htm", "text/html"},
      {".html", "text/html"},        {".pdf", "application/pdf"},   {".doc", "application/msword"},
      {".rtf", "application/rtf"},   {".xls", "application/excel"}, {".zip", "application/zip"},
  };
  for (const auto& [e, type] : kTypes)
    if (ext == e) return type;
  return "Unknown";
}

std::string MakeTidy(std::string text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  // "Timeout\r\n" becomes "Timeout.", while a text of nothing but line ends becomes empty and gets
  // no dot.
  if (!text.empty() && text.back() != '.') text += '.';
  return text;
}

std::string MaskSecretParameters(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  // The last piece ends at text.size() and sets `at` one past it, which ends the loop. A text that
  // ends with a separator gets one more round with an empty piece, which adds nothing.
  while (at <= text.size()) {
    size_t end = text.find_first_of("|\r\n", at);
    if (end == std::string::npos) end = text.size();
    std::string piece = text.substr(at, end - at);
    // Every "=" of the piece: a text that is no parameter list (an error message, a connection
    // string) may hold a secret after another pair.
    for (size_t eq = piece.find('='); eq != std::string::npos; eq = piece.find('=', eq + 1)) {
      if (!IsSecretParameterName(NameBefore(piece, eq))) continue;
      // A log line closes its parameters with ")": that stays.
      const size_t valueEnd = piece.back() == ')' ? piece.size() - 1 : piece.size();
      // In "Cmd (A=1, token=abc)" the "=" at 6 names "A" and is passed over; the one at 15 names
      // "token", so the result is "Cmd (A=1, token=*)". Everything behind the first secret goes
      // with it, so no later pair needs a look.
      piece = piece.substr(0, eq + 1) + "*" + piece.substr(std::max(valueEnd, eq + 1));
      break;
    }
    out += piece;
    if (end < text.size()) out += text[end];
    at = end + 1;
  }
  return out;
}

void WriteReportContents(const std::string& fileName, const std::string& information, const std::string& comments,
                         const std::string& report, const std::string& email, const std::string& name) {
  std::string body = report;
  while (!body.empty() && (body.back() == '\r' || body.back() == '\n')) body.pop_back();
  const std::string text = WithoutCrLfPairs(information) + "\r\n--- User Report ---\r\n" + comments + "\r\n" +
                           std::string(19, '-') + "\r\nVersion " + GetFullBuild() + "\r\nproduct name      : " +
                           GetProductName() + "\r\nuser full name    : " + name + "\r\nuser email        : " + email +
                           "\r\n" + body;
  std::string error;
  // Masking the finished text covers secrets typed into the comments or the name as well as those
  // in the report.
  if (!ReplaceFileAtomically(fileName, Utf8ToAnsi(MaskSecretParameters(text)), kPrivateFileMode, error))
    throw EFCreateError("The report file cannot be written: " + error);
}

std::string BugReportEndpoint() {
  std::string value;
  TProductInfo* info = GetProductInfo();
  if (!info || !info->TryGetValue("URLs", "BugReports", value) || value.empty())
    throw Exception("No bug-report address: the product descriptor has no value \"BugReports\" in section \"URLs\"");
  TCurlUrlParts parts;
  try {
    // The splitting error is raised again with the configured value in its text, so that the retry
    // question shows which address is wrong.
    parts = CurlSplitUrl(value, false);
  } catch (const ECurlSessionError& e) {
    throw Exception("The bug-report address \"" + value + "\" is not a usable web address: " + e.Message());
  }
  const bool loopback = IsLoopbackName(parts.Host);
  if (parts.Scheme != "https" && !(parts.Scheme == "http" && loopback))
    throw Exception("The bug-report address \"" + value + "\" is refused: reports go only over https");
  std::string host = parts.Host;
  // Without brackets the colons of an IPv6 host would run into the port: "::1" with port 8080 has
  // to become "[::1]:8080".
  if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
  // Scheme, host and port are all that is taken over; a path in the descriptor's value is dropped
  // in favour of the fixed one.
  return parts.Scheme + "://" + host + ":" + std::to_string(parts.Port) + kUploadPath;
}

bool SendBugReportFile(const std::string& fileName, const TBugReportRetryQuestion& retry,
                       const TBugReportProgress& progress, void* /*progressOwner*/) {
  auto report = [&](int kind, int64_t value) {
    if (progress) progress(kind, value);
  };
  TMsMultiPartFormDataStream body;
  TMemoryStream answer;
  std::unique_ptr<http::TAbstractHttp> client = http::THttpFactory::CreateHttp({});
  // The callback refers to the local `report`, which outlives the client because the client is
  // declared after it and destroyed before it.
  client->FOnWork = [&](http::TAbstractHttp*, http::TWorkMode, int64_t count) { report(1, count); };
  client->FMaxAnswerSize = kBugReportAnswerLimit;
  client->FRequest.FUserAgent = "Korvan Designer";
  // The header must name the very boundary that separates the parts, so it is taken from the body.
  client->FRequest.FContentType = body.FRequestContentType;
  body.AddFormField("FileName", ExtractFileName(fileName));
  // This stands outside the retry loop: a file that cannot be opened raises to the caller and asks
  // no question.
  body.AddFile("N/A", fileName, BugReportMediaType(fileName));
  body.PrepareStreamForDispatch();
  bool result = false;
  for (;;) {
    report(0, body.Size());
    try {
      const std::string endpoint = BugReportEndpoint();
      // What a failed attempt may have received must not count as the answer of the next one.
      answer.Clear();
      client->Post(endpoint, &body, &answer);
      result = answer.Size() > 0;
      break;
    } catch (const std::exception& e) {
      const std::string question = "Error encountered during sending bug report: \r\n" + MakeTidy(e.what()) +
                                   "\r\n\r\nWould you like to try again?";
      // Without a retry function the first failure is final.
      if (!retry || !retry(question)) {
        result = false;
        break;
      }
    }
  }
  report(2, body.Size());
  return result;
}

std::string NewBugReportIdentifier() { return GUIDToString(CreateRandomGuid()); }

std::string BugReportFolder() { return GetTempFolder(); }
