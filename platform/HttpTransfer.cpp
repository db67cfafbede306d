/*
 * Runs blocking libcurl transfers with the request and answer bodies held whole in memory. The two
 * public functions fill a TTransfer and hand it to Perform, which registers it with the callbacks;
 * these move the body bytes and note the status line while curl_easy_perform runs. Transport and
 * file failures leave as EHttpError, while an HTTP status such as 404 counts as a completed
 * transfer, so callers have to look at StatusCode.
 */
#include "platform/HttpTransfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

#include "platform/AtomicFile.h"

namespace {

void InitializeCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TTransfer {
  std::string Body;
  uint64_t MaxBytes = 0;
  bool TooLarge = false;
  std::string StatusLine;
  const std::string* Upload = nullptr;
  size_t UploadAt = 0;
};

// Returning less than n makes libcurl abort the transfer, and TooLarge lets Perform name the
// cause. With MaxBytes 10 and 8 bytes held, a chunk of 2 fits and a chunk of 3 stops it.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<TTransfer*>(user);
  const size_t n = size * count;
  if (t->Body.size() + n > t->MaxBytes) {
    t->TooLarge = true;
    return 0;
  }
  t->Body.append(data, n);
  return n;
}

size_t ReadBody(char* buffer, size_t size, size_t count, void* user) {
  auto* t = static_cast<TTransfer*>(user);
  const size_t n = std::min(size * count, t->Upload->size() - t->UploadAt);
  std::copy_n(t->Upload->data() + t->UploadAt, n, buffer);
  t->UploadAt += n;
  return n;
}

// Keeps the last status line ("HTTP/1.1 200 OK"); an interim 100 answer is followed by the real one.
size_t ReadHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<TTransfer*>(user);
  const std::string line(data, size * count);
  if (line.rfind("HTTP/", 0) == 0) t->StatusLine = line;
  return size * count;
}

// For "HTTP/1.1 404 Not Found" the blanks found are at 8 and 12, so the phrase is the text from 13
// on. A line without a second blank gives an empty phrase.
std::string ReasonPhrase(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  const size_t a = line.find(' ');
  if (a == std::string::npos) return {};
  const size_t b = line.find(' ', a + 1);
  return b == std::string::npos ? std::string() : line.substr(b + 1);
}

THttpResponse Perform(const char* verb, const std::string& url, TTransfer& t, const std::string& extraHeader) {
  InitializeCurl();
  CURL* curl = curl_easy_init();
  if (!curl) throw EHttpError(std::string(verb) + " failed: the HTTP library could not start");
  curl_slist* headers = nullptr;
  if (!extraHeader.empty()) headers = curl_slist_append(headers, extraHeader.c_str());
  if (t.Upload) headers = curl_slist_append(headers, "Expect:");  // the body goes at once
  char errorText[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
  // No limit is set on the total time, so a large file may take long; a rate below 1 byte a second
  // for 120 seconds ends the transfer.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 120L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, ReadHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
  if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  if (t.Upload) {
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadBody);
    curl_easy_setopt(curl, CURLOPT_READDATA, &t);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(t.Upload->size()));
  }
  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  // libcurl does not copy the list, so it has to live until the transfer is over.
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  if (code != CURLE_OK) {
    // The size limit is tested first because libcurl itself would report just a failed write.
    const std::string why = t.TooLarge ? "the answer is too large" : (errorText[0] ? errorText : curl_easy_strerror(code));
    throw EHttpError(std::string(verb) + " failed: " + why);
  }
  THttpResponse response;
  response.StatusCode = static_cast<int32_t>(status);
  response.StatusText = ReasonPhrase(t.StatusLine);
  return response;
}

}  // namespace

THttpResponse HttpPutFile(const std::string& url, const std::string& fileName, const std::string& extraHeader) {
  std::string bytes, error;
  if (!ReadWholeFile(fileName, bytes, error)) throw EHttpError("PUT failed: " + error);
  TTransfer t;
  t.MaxBytes = 1 << 20;  // the answer to a PUT is short
  // A borrowed pointer: bytes has to outlive the call of Perform.
  t.Upload = &bytes;
  return Perform("PUT", url, t, extraHeader);
}

THttpResponse HttpGetToFile(const std::string& url, const std::string& fileName, uint64_t maxBytes) {
  TTransfer t;
  t.MaxBytes = maxBytes;
  THttpResponse response = Perform("GET", url, t, {});
  // 204 / 100 is 2 but 304 / 100 is 3: the body of a redirect or an error is dropped and the file
  // stays untouched.
  if (response.StatusCode / 100 == 2) {
    std::string error;
    if (!ReplaceFileAtomically(fileName, t.Body, kPrivateFileMode, error)) throw EHttpError("GET failed: " + error);
  }
  return response;
}
