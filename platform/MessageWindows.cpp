/*
 * Keeps one process-wide pointer to the installed windows in an atomic, without owning it.
 */
#include "platform/MessageWindows.h"

#include <atomic>

namespace {
std::atomic<IMessageWindows*> gMessageWindows{nullptr};
}  // namespace

IMessageWindows* GetMessageWindows() { return gMessageWindows.load(); }
void SetMessageWindows(IMessageWindows* windows) { gMessageWindows.store(windows); }
