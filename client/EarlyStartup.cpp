/*
 * Calls the set-up routines of the API, preferences and portal modules one after another; no
 * result is checked between the steps.
 */
#include "client/EarlyStartup.h"

#include "api/DispAdapterRegistration.h"
#include "client/PreferencesHandOver.h"
#include "common/RT_ApiImports.h"
#include "portal/PortalCloudAddresses.h"
#include "portal/PortalLibrary.h"
#include "portal/PortalStartup.h"
#include "preferences/SystemPreferences.h"

void RunEarlyStartup() {
  BindClientAPI();
  RegisterLateBoundAdapters();
  GetSystemPreferences();
  portal::PortalEarlyStart();
  CreatePortalTableCacheFolder();
  InstallPortalCloudAddressService();
  InstallPreferencesMainThreadHandOver();
}
