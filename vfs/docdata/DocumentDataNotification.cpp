/*
 * Broadcasts one change notification through the application object, and returns quietly while
 * there is none.
 */
#include "vfs/docdata/DocumentDataNotification.h"

void SendDocumentDataNotification() {
  ComPtr<IClient> client = GetClient();
  if (!client) return;
  ComPtr<TDocumentDataNotification> notification(NewInstance<TDocumentDataNotification>());
  OleCheck(client->BroadcastNotification(notification->AsNotification()));
}

