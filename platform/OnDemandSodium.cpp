// The encryption library's functions that the runtime calls, each loading the library at its first
// use (see OnDemandLibrary.h).
#define SODIUM_STATIC  // declared without the header's export mark: the forwarders are not exported
#include <sodium.h>

#include "platform/OnDemandLibrary.h"

#ifndef ZEB_SODIUM_LIBRARY
#error "ZEB_SODIUM_LIBRARY names the encryption library's file"
#endif

// One library object serves all the forwarders below, so the load runs once, whichever of them is
// called first; each forwarder then keeps its own pointer.
ZEB_ON_DEMAND_LIBRARY(SodiumLibrary, ZEB_SODIUM_LIBRARY)

#define ZEB_SODIUM(name) ZEB_ON_DEMAND(SodiumLibrary(), name)

extern "C" {

// The macro uses the name twice: decltype takes the pointer type from the header's declaration,
// and #name gives the text to look up. The call goes through the pointer found.
ZEB_FORWARDER int sodium_init(void) { return ZEB_SODIUM(sodium_init)(); }
ZEB_FORWARDER void randombytes_buf(void* const buffer, const size_t size) { ZEB_SODIUM(randombytes_buf)(buffer, size); }
// There is no result to report a failure with, so a library that cannot be had shows up as
// EOnDemandLibraryError.
ZEB_FORWARDER void sodium_memzero(void* const memory, const size_t length) {
  ZEB_SODIUM(sodium_memzero)(memory, length);
}
// The output needs crypto_secretbox_MACBYTES (16) more bytes than the message: 100 bytes become
// 116.
ZEB_FORWARDER int crypto_secretbox_easy(unsigned char* c, const unsigned char* m, unsigned long long mlen,
                                        const unsigned char* n, const unsigned char* k) {
  return ZEB_SODIUM(crypto_secretbox_easy)(c, m, mlen, n, k);
}
// A result of -1 means that authentication failed, so callers must check it before using the
// output.
ZEB_FORWARDER int crypto_secretbox_open_easy(unsigned char* m, const unsigned char* c, unsigned long long clen,
                                             const unsigned char* n, const unsigned char* k) {
  return ZEB_SODIUM(crypto_secretbox_open_easy)(m, c, clen, n, k);
}
ZEB_FORWARDER char* sodium_bin2base64(char* const b64, const size_t b64MaxLength, const unsigned char* const bin,
                                      const size_t binLength, const int variant) {
  return ZEB_SODIUM(sodium_bin2base64)(b64, b64MaxLength, bin, binLength, variant);
}
ZEB_FORWARDER int sodium_base642bin(unsigned char* const bin, const size_t binMaxLength, const char* const b64,
                                    const size_t b64Length, const char* const ignore, size_t* const binLength,
                                    const char** const b64End, const int variant) {
  return ZEB_SODIUM(sodium_base642bin)(bin, binMaxLength, b64, b64Length, ignore, binLength, b64End, variant);
}

}  // extern "C"
