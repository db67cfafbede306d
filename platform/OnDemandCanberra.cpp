// The sound library's functions that the runtime calls, each loading the library at its first use
// (see OnDemandLibrary.h).
#include <canberra.h>

#include <cstdarg>

#include "platform/OnDemandLibrary.h"

#ifndef ZEB_CANBERRA_LIBRARY
#error "ZEB_CANBERRA_LIBRARY names the sound library's file"
#endif

ZEB_ON_DEMAND_LIBRARY(CanberraLibrary, ZEB_CANBERRA_LIBRARY)

#define ZEB_CANBERRA(name) ZEB_ON_DEMAND(CanberraLibrary(), name)

extern "C" {

ZEB_FORWARDER int ca_context_create(ca_context** context) { return ZEB_CANBERRA(ca_context_create)(context); }
ZEB_FORWARDER int ca_context_destroy(ca_context* context) { return ZEB_CANBERRA(ca_context_destroy)(context); }

// The properties after the id are pairs of texts ended by a null key; they become a property list
// that the library plays with, as its own variadic call does.
ZEB_FORWARDER int ca_context_play(ca_context* context, uint32_t id, ...) {
  ca_proplist* properties = nullptr;
  int result = ZEB_CANBERRA(ca_proplist_create)(&properties);
  if (result < 0) return result;
  va_list arguments;
  va_start(arguments, id);
  while (const char* key = va_arg(arguments, const char*)) {
    const char* value = va_arg(arguments, const char*);
    result = ZEB_CANBERRA(ca_proplist_sets)(properties, key, value);
    if (result < 0) break;
  }
  va_end(arguments);
  if (result >= 0) result = ZEB_CANBERRA(ca_context_play_full)(context, id, properties, nullptr, nullptr);
  ZEB_CANBERRA(ca_proplist_destroy)(properties);
  return result;
}

}  // extern "C"
