// The portal library as the cloud preferences' address service: whether the account has cloud
// preferences switched on, and the upload and download addresses it hands out per request.
#pragma once

// Installs the service (preferences/CloudPreferences.h). The application object calls it once.
void InstallPortalCloudAddressService();
