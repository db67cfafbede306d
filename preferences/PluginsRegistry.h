// The extensions registry: every extension installed for all users of the machine, with its
// identity, folder, state, descriptive texts and platform builds. It lives in "ExtensionsRegistry.xml"
// in the extensions folder and, for each system extension, in "KorvanSystemExtension.xml" inside
// that extension's folder. The registry stores, finds, adds, replaces, removes and saves records;
// the start-up (client/ClientRegistry.cpp), the finalisation actions and plug-ins act on their states.
//
// Files are written through the atomic replace of platform/AtomicFile.h: a failed save keeps the
// old file whole.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/RT_AbstractObject.h"
#include "common/RT_ClientServerInterface.h"
#include "platform/ComBase.h"
#include "preferences/PluginsRegistryItem.h"

class TXmlElement;

// Two identifiers are equal when both are empty, or both are not empty and equal once the letters A
// to Z are folded to one case.
bool SamePluginIdentifier(const std::string& a, const std::string& b);

class TPluginsRegistry : public TReferencedObject, public IPluginsRegistry {
  ZEB_CLASS(TPluginsRegistry, TReferencedObject, IPluginsRegistry)
 public:
  // Loads at once from the extensions folder (SpecialFolder_KorvanExtensions(), or the folder given,
  // with or without a trailing separator).
  explicit TPluginsRegistry(std::string extensionsFolder = {});

  // Fails "This extension already added" for an object already listed, "Extension with guid <g>
  // already added" or "Extension with HRID <h> already added" for a known identifier; the list is
  // then unchanged.
  HRESULT Add(IPluginsRegistryItem* item) override;
  // Removes the first entry that is that object; success also when there is none.
  HRESULT Remove(IPluginsRegistryItem* item) override;
  // Replaces, at its index, the first item with the same GUID; otherwise Add with its checks.
  HRESULT AddOrReplace(IPluginsRegistryItem* item) override;
  HRESULT CreateItem(IPluginsRegistryItem** item) override;
  HRESULT GetCount(int32_t& count) override;
  // An index outside 0 to count - 1 fails.
  HRESULT GetItem(int32_t index, IPluginsRegistryItem** item) override;
  // The first item in list order whose identifier is equal (SamePluginIdentifier); nil with success
  // when there is none.
  HRESULT FindByGuid(const std::string& guid, IPluginsRegistryItem** item) override;
  HRESULT FindByHRID(const std::string& hrid, IPluginsRegistryItem** item) override;
  // Writes "ExtensionsRegistry.xml" with the items that are not system items, then each system
  // extension's file with every system item of that folder. A failing write ends the save with its
  // message; files written before it stay written.
  HRESULT Save() override;
  // Re-entrant; every Lock is paired with one Unlock by the same thread. An Unlock by a thread that
  // does not hold the lock fails.
  HRESULT Lock() override;
  HRESULT Unlock() override;

  // The extensions folder with a trailing "/".
  const std::string& ExtensionsFolder() const { return FExtensionsFolder; }
  std::string GetRegistryFileName() const;

 private:
  void Load();
  // Reads the file's first top-level "Extensions" element and appends its "Item" elements. With a
  // path list, items whose path it already holds are skipped and the others' paths collected.
  void LoadFromXmlFile(const std::string& fileName, bool isSystem, std::vector<std::string>* pathSet);
  void LoadSystemExtensions(const std::vector<std::string>& pathSet);
  void SaveToXml();
  void SaveSystemExtensions();
  void WriteXmlFile(const std::string& fileName, const std::function<void(TXmlElement& root)>& addItems);
  void AddChecked(IPluginsRegistryItem* item);
  ComPtr<IPluginsRegistryItem> Find(const std::string& text, HRESULT (IPluginsRegistryItem::*get)(std::string&));

  std::string FExtensionsFolder;
  std::vector<ComPtr<IPluginsRegistryItem>> FItems;
  std::recursive_mutex FLock;
  std::atomic<std::thread::id> FLockOwner{};
  int FLockDepth = 0;
};

// A new registry loaded from the extensions folder.
ComPtr<IPluginsRegistry> CreatePluginsRegistry(const std::string& extensionsFolder = {});
