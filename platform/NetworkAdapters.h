// The hardware (MAC) addresses of the machine's network adapters.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

using TMacAddress = std::array<uint8_t, 6>;

// Every interface's six-byte link-layer address, as the system lists them, without the loopback
// interface and without all-zero addresses; each address once. Empty when the listing fails.
std::vector<TMacAddress> ListNetworkAdapterAddresses();
