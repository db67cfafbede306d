#include "common/RT_OpenLink.h"

#include "common/RT_ClientServerInterface.h"
#include "common/rt_FileUtil.h"

bool OpenLink(const std::string& link) {
  ComPtr<IClient> client = GetClient();
  if (!client) return false;
  ComPtr<INavigationSystem> navigation;
  OleCheck(client->GetNavigationSystem(navigation.Put()));
  if (!navigation) return false;
  const std::string native = !link.empty() && link[0] == '/' ? ConvertSlashPath(link) : link;
  std::string mapped;
  OleCheck(navigation->MapAddress(native, mapped));
  ComPtr<IExternalForm> form;
  bool handled = false;
  OleCheck(navigation->Navigate(nullptr, mapped, form.Put(), handled));
  return handled;
}
