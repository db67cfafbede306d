// The HTTP library's functions that the runtime calls, each loading the library at its first use
// (see OnDemandLibrary.h).
#define CURL_DISABLE_TYPECHECK  // the checking macros would stand in for the definitions below
#include <curl/curl.h>

#include <cstdarg>

#include "platform/OnDemandLibrary.h"

#ifndef ZEB_CURL_LIBRARY
#error "ZEB_CURL_LIBRARY names the HTTP library's file"
#endif

// The forwarders below reach the real library through CurlLibrary().
ZEB_ON_DEMAND_LIBRARY(CurlLibrary, ZEB_CURL_LIBRARY)

extern "C" {

// Each forwarder has the name and signature that curl.h declares, so callers use the ordinary
// header and their calls arrive here. A signature that differs from the header's would not
// compile.
ZEB_FORWARDER CURLcode curl_global_init(long flags) {
  return ZEB_ON_DEMAND(CurlLibrary(), curl_global_init)(flags);
}
ZEB_FORWARDER CURL* curl_easy_init(void) { return ZEB_ON_DEMAND(CurlLibrary(), curl_easy_init)(); }
// Takes a handle from curl_easy_init, which is not to be used afterwards.
ZEB_FORWARDER void curl_easy_cleanup(CURL* curl) {
  ZEB_ON_DEMAND(CurlLibrary(), curl_easy_cleanup)(curl);
}
ZEB_FORWARDER void curl_easy_reset(CURL* curl) { ZEB_ON_DEMAND(CurlLibrary(), curl_easy_reset)(curl); }
// Blocks until the transfer ends; the callbacks set on the handle run inside this call.
ZEB_FORWARDER CURLcode curl_easy_perform(CURL* curl) {
  return ZEB_ON_DEMAND(CurlLibrary(), curl_easy_perform)(curl);
}
ZEB_FORWARDER CURLcode curl_easy_pause(CURL* handle, int bitmask) {
  return ZEB_ON_DEMAND(CurlLibrary(), curl_easy_pause)(handle, bitmask);
}

// The one argument after the option is a long, an object or function pointer, or a curl_off_t, as
// the option's number range tells; it is passed on as that type.
ZEB_FORWARDER CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
  // The looked-up function is variadic as well, so the type of the value passed to it below
  // matters just as it does for the caller.
  const auto setopt = ZEB_ON_DEMAND(CurlLibrary(), curl_easy_setopt);
  va_list arguments;
  va_start(arguments, option);
  CURLcode result;
  // Integer division strips the option's own number and leaves its range: CURLOPT_TIMEOUT (13)
  // gives 0, a long; CURLOPT_URL (10002) gives 10000, an object pointer; CURLOPT_WRITEFUNCTION
  // (20011) gives 20000, a function pointer.
  const int type = static_cast<int>(option) / 10000 * 10000;
  if (type == CURLOPTTYPE_LONG) {
    // The caller must really pass a long, as in 1L; reading a plain int as a long is undefined.
    const long value = va_arg(arguments, long);
    result = setopt(curl, option, value);
  } else if (type == CURLOPTTYPE_OFF_T) {
    // Read apart from long, since curl_off_t has 64 bits even where long has 32.
    const curl_off_t value = va_arg(arguments, curl_off_t);
    result = setopt(curl, option, value);
  } else if (type == CURLOPTTYPE_FUNCTIONPOINT) {
    using TAnyFunction = void (*)();
    // One function pointer type stands for all callback signatures, as only the address is handed
    // on.
    const TAnyFunction value = va_arg(arguments, TAnyFunction);
    result = setopt(curl, option, value);
  } else {
    // Takes object pointers and also the blob options from 40000 up, whose argument is a pointer
    // too.
    void* const value = va_arg(arguments, void*);
    result = setopt(curl, option, value);
  }
  va_end(arguments);
  return result;
}

// Every information item is answered through a pointer.
ZEB_FORWARDER CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
  va_list arguments;
  va_start(arguments, info);
  // The pointer's target type depends on the item, a long* for CURLINFO_RESPONSE_CODE or a char**
  // for CURLINFO_EFFECTIVE_URL; only its address is passed on, so void* serves for both.
  void* const answer = va_arg(arguments, void*);
  va_end(arguments);
  return ZEB_ON_DEMAND(CurlLibrary(), curl_easy_getinfo)(curl, info, answer);
}

ZEB_FORWARDER const char* curl_easy_strerror(CURLcode code) {
  return ZEB_ON_DEMAND(CurlLibrary(), curl_easy_strerror)(code);
}
// Memory that the library allocated has to go back through this function, so that the library's
// own allocator frees it.
ZEB_FORWARDER void curl_free(void* p) { ZEB_ON_DEMAND(CurlLibrary(), curl_free)(p); }
ZEB_FORWARDER time_t curl_getdate(const char* p, const time_t* unused) {
  return ZEB_ON_DEMAND(CurlLibrary(), curl_getdate)(p, unused);
}

ZEB_FORWARDER CURLM* curl_multi_init(void) { return ZEB_ON_DEMAND(CurlLibrary(), curl_multi_init)(); }
ZEB_FORWARDER CURLMcode curl_multi_cleanup(CURLM* multi) {
  return ZEB_ON_DEMAND(CurlLibrary(), curl_multi_cleanup)(multi);
}
// The multi handle does not take ownership: the easy handle still needs its own cleanup, after
// curl_multi_remove_handle.
ZEB_FORWARDER CURLMcode curl_multi_add_handle(CURLM* multi, CURL* curl) {
  return ZEB_ON_DEMAND(CurlLibrary(), curl_multi_add_handle)(multi, curl);
}
ZEB_FORWARDER CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* curl) {
  return ZEB_ON_DEMAND(CurlLibrary(), curl_multi_remove_handle)(multi, curl);
}
// Does what can be done without waiting and returns; running receives the number of transfers
// still going on.
ZEB_FORWARDER CURLMcode curl_multi_perform(CURLM* multi, int* running) {
  return ZEB_ON_DEMAND(CurlLibrary(), curl_multi_perform)(multi, running);
}
ZEB_FORWARDER CURLMcode curl_multi_poll(CURLM* multi, struct curl_waitfd extraFds[],
                                                                unsigned int extraCount, int timeoutMs, int* ready) {
  return ZEB_ON_DEMAND(CurlLibrary(), curl_multi_poll)(multi, extraFds, extraCount, timeoutMs, ready);
}
// The message belongs to the library and does not outlast the removal of its easy handle, so
// callers copy what they need before that.
ZEB_FORWARDER CURLMsg* curl_multi_info_read(CURLM* multi, int* left) {
  return ZEB_ON_DEMAND(CurlLibrary(), curl_multi_info_read)(multi, left);
}
ZEB_FORWARDER const char* curl_multi_strerror(CURLMcode code) {
  return ZEB_ON_DEMAND(CurlLibrary(), curl_multi_strerror)(code);
}

// Answers the list's head, or null on failure with the old list still intact; a caller that
// overwrites its only pointer with null loses that list.
ZEB_FORWARDER struct curl_slist* curl_slist_append(struct curl_slist* list, const char* data) {
  return ZEB_ON_DEMAND(CurlLibrary(), curl_slist_append)(list, data);
}
ZEB_FORWARDER void curl_slist_free_all(struct curl_slist* list) {
  ZEB_ON_DEMAND(CurlLibrary(), curl_slist_free_all)(list);
}

ZEB_FORWARDER CURLU* curl_url(void) { return ZEB_ON_DEMAND(CurlLibrary(), curl_url)(); }
ZEB_FORWARDER void curl_url_cleanup(CURLU* handle) { ZEB_ON_DEMAND(CurlLibrary(), curl_url_cleanup)(handle); }
// A text returned through part belongs to the caller, who frees it with curl_free.
ZEB_FORWARDER CURLUcode curl_url_get(CURLU* handle, CURLUPart what, char** part,
                                                             unsigned int flags) {
  return ZEB_ON_DEMAND(CurlLibrary(), curl_url_get)(handle, what, part, flags);
}
// A null part clears that piece of the URL.
ZEB_FORWARDER CURLUcode curl_url_set(CURLU* handle, CURLUPart what, const char* part,
                                                             unsigned int flags) {
  return ZEB_ON_DEMAND(CurlLibrary(), curl_url_set)(handle, what, part, flags);
}
ZEB_FORWARDER const char* curl_url_strerror(CURLUcode code) {
  return ZEB_ON_DEMAND(CurlLibrary(), curl_url_strerror)(code);
}

}  // extern "C"
