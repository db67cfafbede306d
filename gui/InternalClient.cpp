/*
 * Keeps one unowned pointer and one flag for the whole process, without locking.
 */
#include "gui/InternalClient.h"

namespace {

IInternalClient* gInternalClient = nullptr;
bool gClientDestroying = false;

}  // namespace

IInternalClient* GetInternalClient() { return gInternalClient; }
bool IsClientDestroying() { return gClientDestroying; }

void SetInternalClient(IInternalClient* client) {
  gInternalClient = client;
  // Nil leaves the mark alone, so IsClientDestroying stays true after the object has gone.
  if (client) gClientDestroying = false;
}

void MarkClientDestroying() { gClientDestroying = true; }
