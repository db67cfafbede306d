#include "common/ThreadManager.h"

TThreadManager& TThreadManager::Instance() {
  static TThreadManager manager;
  return manager;
}

void TThreadManager::Shutdown() { FShutDown = true; }
