/*
 * Keeps one process-wide flag in an atomic, so its setter and readers need no lock.
 */
#include "preferences/BarHideFloating.h"

#include <atomic>

namespace {
std::atomic<bool> gHideFloatingPanels{true};
}

void SetBarsHideFloatingPanels(bool on) { gHideFloatingPanels.store(on, std::memory_order_release); }

bool GetBarsHideFloatingPanels() { return gHideFloatingPanels.load(std::memory_order_acquire); }
