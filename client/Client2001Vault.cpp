// The application object's preferences through the vault: releasing the user's preferences as a
// new revision of a vault item, loading them back from a revision, and following the environment
// configuration that the vault library's server manager applies.
#include "client/Client2001.h"

#include "platform/SafeCall.h"
#include "common/Rt_EDMS.h"
#include "common/Rt_RuntimeUtils.h"
#include "common/rt_FileUtil.h"
#include "platform/AtomicFile.h"
#include "platform/IniFiles.h"
#include "preferences/SettingsArchive.h"
#include "preferences/VaultRelease.h"

namespace {

constexpr const char* kPreferencesArchive = "preferences.zip";

// What the current environment configuration says about preferences: the revision in force, its
// vault connection and the vault manager that takes them.
struct TConfigurationPreferences {
  ComPtr<IEDMS_VaultManager> VaultManager;
  ComPtr<IEDMS_VaultConnection> Connection;
  std::string VaultId;
  std::string RevisionId;
};

// Follows the chain: the server manager's configuration, the vault manager, the configuration's
// preferences part, the part's revision, the server manager's vault connection. False as soon as
// one of them answers none.
bool FindConfigurationPreferences(TConfigurationPreferences& found) {
  ComPtr<IEDMS_ZebServerManager> servers;
  OleCheck(GetEDMSZebServerManager(servers.Put()));
  if (!servers) return false;
  ComPtr<IEDMS_EnvironmentConfiguration> configuration;
  OleCheck(servers->Slot11(configuration.Put()));
  if (!configuration) return false;
  OleCheck(GetEDMSVaultManager(found.VaultManager.Put()));
  if (!found.VaultManager) return false;
  ComPtr<IEDMS_ConfigurationPart> part;
  OleCheck(configuration->Slot4(part.Put()));
  if (!part) return false;
  ComPtr<IULB_ItemRevision> revision;
  OleCheck(part->Slot6(revision.Put()));
  if (!revision) return false;
  OleCheck(servers->Slot13(found.Connection.Put()));
  if (!found.Connection) return false;
  OleCheck(revision->GetGUID(found.RevisionId));
  OleCheck(found.Connection->Slot5(found.VaultId));
  return true;
}

}  // namespace

std::string TClient2001::PreferencesReleaseFolder() { return IncludeTrailingPathDelimiter(GetTempFolder()) + "PreferencesData/"; }

HRESULT TClient2001::ReleasePreferencesToVault(const std::string& vaultId, const std::string& revisionId) {
  return SafeCall([&] {
    const std::string folder = PreferencesReleaseFolder();
    std::string error;
    if (!ForceFolders(folder, 0700, error)) throw Exception(error);
    if (!ExportPreferencesForVault(folder + kPreferencesArchive)) return;
    if (ReleaseToVaultItem(vaultId, revisionId, folder, error))
      ShowInformationBox("Preferences have been released to Vault");
    else
      ShowErrorBox(error);
  });
}

HRESULT TClient2001::LoadPreferencesFromVault(const std::string& vaultId, const std::string& revisionId) {
  return SafeCall([&] {
    ComPtr<IEDMS_VaultFileCache> cache;
    OleCheck(GetEDMSVaultFileCache(cache.Put()));
    if (!cache) return;
    ComPtr<IEDMS_Vault> vault = GetEDMSVault(vaultId);
    if (!vault) return;
    ComPtr<IEDMS_CacheItem> item;
    OleCheck(cache->Slot6(vault.Get(), revisionId, 1, 0, 0, item.Put()));
    if (!item) return;
    ComPtr<IEDMS_CacheFolder> folder;
    OleCheck(item->Slot9(folder.Put()));
    if (!folder) return;
    std::string path;
    OleCheck(folder->Slot12(path));
    const std::string archive =
        path.empty() ? std::string() : IncludeTrailingPathDelimiter(path) + "released/" + kPreferencesArchive;
    if (archive.empty() || !FileExists(archive) || DirectoryExists(archive)) {
      ShowErrorBox("Failed to load revision data");
      return;
    }
    const std::string included = ImportPreferencesFromFile(archive);
    FLoadedPrefList.Clear();
    if (!included.empty() && FileExists(included))
      for (const std::string& section : TIniFile(included).ReadSections()) FLoadedPrefList.Add(section);
    ComPtr<TSystemNotification> loaded(NewInstance<TSystemNotification>(22));
    OleCheck(BroadcastNotification(loaded->AsNotification()));
  });
}

HRESULT TClient2001::ImportPreferencesFromConfiguration(bool& imported) {
  imported = false;
  return SafeCall([&] {
    TConfigurationPreferences found;
    if (!FindConfigurationPreferences(found)) return;
    imported = true;
    OleCheck(LoadPreferencesFromVault(found.VaultId, found.RevisionId));
  });
}

void TClient2001::ApplyConfigurationPreferences() {
  TConfigurationPreferences found;
  if (!FindConfigurationPreferences(found)) return;
  // A load that fails has shown or recorded its error; the configuration is still followed.
  LoadPreferencesFromVault(found.VaultId, found.RevisionId);
  FGlobalPrefsVaultGUID = found.VaultId;
  FGlobalPrefsRevisionGUID = found.RevisionId;
  ComPtr<IEDMS_Vault> vault;
  OleCheck(found.VaultManager->Slot7(found.VaultId, vault.Put()));
  if (vault) OleCheck(found.VaultManager->Slot9(vault.Get()));
  OleCheck(found.VaultManager->Slot4(found.Connection.Get()));
}
