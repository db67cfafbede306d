/*
 * Keeps one flag in an atomic, so threads share it without a lock.
 */
#include "xp/XPLookSwitch.h"

#include <atomic>

namespace {
std::atomic<bool> gLookSwitch{true};
}

void SetXPLookSwitch(bool on) { gLookSwitch.store(on, std::memory_order_release); }

bool GetXPLookSwitch() { return gLookSwitch.load(std::memory_order_acquire); }
