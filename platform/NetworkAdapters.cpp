/*
 * Walks the system's interface list once and collects hardware addresses from its AF_PACKET
 * entries, in list order.
 */
#include "platform/NetworkAdapters.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

std::vector<TMacAddress> ListNetworkAdapterAddresses() {
  std::vector<TMacAddress> addresses;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return addresses;
  for (const ifaddrs* a = list; a; a = a->ifa_next) {
    // An entry may come without an address, so the null test must precede the look at its family.
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_PACKET || (a->ifa_flags & IFF_LOOPBACK)) continue;
    const auto* link = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
    // Some link types use other lengths, which do not fit TMacAddress.
    if (link->sll_halen != 6) continue;
    TMacAddress mac;
    std::memcpy(mac.data(), link->sll_addr, 6);
    if (std::all_of(mac.begin(), mac.end(), [](uint8_t b) { return b == 0; })) continue;
    if (std::find(addresses.begin(), addresses.end(), mac) == addresses.end()) addresses.push_back(mac);
  }
  freeifaddrs(list);
  return addresses;
}
