// The change notification of the favourites and snippets model: one TDocumentDataNotification,
// broadcast through the application object to every running server and then to every registered
// notification handler. It carries nothing; receivers test for IDocumentDataNotification and read
// again what they show.
#pragma once

#include "common/RT_AbstractObject.h"
#include "common/RT_ClientServerInterface.h"

class TDocumentDataNotification : public TDispatchObject, public IDocumentDataNotification {
  ZEB_CLASS(TDocumentDataNotification, TDispatchObject, IDocumentDataNotification, INotification)

 public:
  INotification* AsNotification() { return static_cast<INotification*>(this); }
};

// Creates a notification and broadcasts it; nothing without an application object. A failing
// broadcast raises EOleError.
void SendDocumentDataNotification();
