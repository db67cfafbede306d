/*
 * Draws sixteen bytes from the kernel, stamps the version and variant bits over them and packs
 * them into a GUID.
 */
#include "platform/RandomGuid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/RT_Exceptions.h"

GUID CreateRandomGuid() {
  uint8_t bytes[16];
  size_t got = 0;
  // getrandom may deliver fewer bytes than asked, so each round continues behind those already
  // received.
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Exception(std::string("No random bytes for a new identifier: ") + std::strerror(errno));
    }
    got += static_cast<size_t>(n);
  }
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // the standard variant
  GUID g;
  // Most significant byte first: 12 34 56 78 gives 0x12345678 on any processor.
  g.Data1 = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
  g.Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
  g.Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
  std::memcpy(g.Data4, bytes + 8, 8);
  return g;
}
