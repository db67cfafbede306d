#include "preferences/CloudPreferences.h"

#include <mutex>

namespace {

std::mutex gLock;
std::function<void()> gRoutine;

}  // namespace

void SavePreferencesToCloud() {
  std::function<void()> routine;
  {
    std::lock_guard<std::mutex> guard(gLock);
    routine = gRoutine;
  }
  if (routine) routine();
}

void SetSavePreferencesToCloudRoutine(std::function<void()> routine) {
  std::lock_guard<std::mutex> guard(gLock);
  gRoutine = std::move(routine);
}
