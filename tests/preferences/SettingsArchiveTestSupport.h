// A server for the settings-archive tests: pages whose data managers keep their values in the
// registry (server key + "\" + form name) and save and load them as files of "name<TAB>kind<TAB>value"
// lines; a client that runs such servers and records view notifications; page-record trees
// installed as the host's; and a scripted page chooser in place of the import dialogs.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "base/RT_Text.h"
#include "preferences/PreferenceImportDialogs.h"
#include "preferences/PreferencePageTrees.h"
#include "tests/preferences/PreferencesTestSupport.h"
#include "tests/support/NullServerModule.h"

class TFakePage : public IOptionsPage, public IOptionsFormDataManager {
 public:
  // The constructor only stores its arguments. The folder is created by the first save, and the
  // registry key is first written by a load, so a page that was built but never used leaves no
  // trace.
  TFakePage(std::string server, std::string form, std::vector<std::string> files, std::string folder)
      : Server(std::move(server)), Form(std::move(form)), FileNames(std::move(files)), Folder(std::move(folder)) {}

  // This is the one place where the page's registry location is built. Saving and both ways of
  // loading go through it, so server "Srv" with form "PageA" reads and writes the same key in each
  // direction.
  std::string Key() const { return GetPreferencesKeyPath() + Server + "\\" + Form; }

  // The object has two interface bases, each with its own pointer value, so the data manager is
  // answered with its own cast before the page interfaces are looked up.
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    if (iid == IOptionsFormDataManager::IID) {
      *obj = static_cast<IOptionsFormDataManager*>(this);
      return S_OK;
    }
    return AnswerInterface(static_cast<IOptionsPage*>(this), iid, obj, {IInterface::IID, IOptionsPage::IID});
  }
  // The count is constant because the page is owned by the unique_ptr in its server's Pages.
  // Releasing an interface pointer must not destroy it.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT GetModified(bool& modified) override { modified = false; return S_OK; }
  HRESULT SetModified(bool) override { return S_OK; }
  HRESULT GetStateControls() override { return S_OK; }
  HRESULT SetStateControls() override { return S_OK; }
  HRESULT GetNotificationCode(int32_t& code) override { code = -1; return S_OK; }
  HRESULT SetDefaultState() override { return S_OK; }
  HRESULT PostEditControls() override { return S_OK; }
  HRESULT OptionsFormDataManager(IOptionsFormDataManager** manager) override {
    *manager = this;
    return S_OK;
  }
  HRESULT TryApplyFormOptions(bool&) override { return S_OK; }

  // Every file holds all the page's values.
  HRESULT SaveSettingsToFiles(IInterface* files) override {
    ComPtr<IStrings> list;
    if (!Supports(files, list)) return E_NOINTERFACE;
    std::filesystem::create_directories(Folder);
    for (const std::string& name : FileNames) {
      // The temporary stream is closed at the end of this statement, so the file is complete on
      // disk before its path is handed to the caller's list.
      std::ofstream(Folder + "/" + name, std::ios::binary) << Serialize();
      int32_t index = 0;
      list->Add(Folder + "/" + name, index);
    }
    return S_OK;
  }
  // Reads the files in list order into the page's key. Values are merged: a name found in a later
  // file overwrites the earlier one, and registry values that no file mentions stay. LoadedFiles
  // describes the latest call only, while Loads counts all calls.
  HRESULT LoadSettingsFromFiles(IInterface* files, const std::string& documents) override {
    ComPtr<IStrings> list;
    if (!Supports(files, list)) return E_NOINTERFACE;
    int32_t count = 0;
    list->GetCount(count);
    LoadedFiles.clear();
    for (int32_t i = 0; i < count; ++i) {
      std::string path;
      list->GetItem(i, path);
      LoadedFiles.push_back(path);
      std::ifstream in(path, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      // A file that can't be opened gives empty text here. It then adds no values, and the load
      // still reports S_OK.
      Deserialize(Key(), text.str());
    }
    LoadedDocuments = documents;
    ++Loads;
    return S_OK;
  }
  HRESULT LoadSettingsFromPreviousVersion(int32_t version) override {
    PreviousVersions.push_back(version);
    return S_OK;
  }
  // Copies the values of <key>\<server>\<form> (the older archive's layout) into the page's key.
  HRESULT LoadSettingsFromPreR10ZebPrefs(const std::string& key, const std::string& folder) override {
    PreR10Calls.push_back({key, folder});
    // Noted during the call because the caller may remove the key afterwards, when a test could no
    // longer tell whether it was there.
    TemporaryKeyExisted = TRegistry(HKEY_CURRENT_USER).KeyExists(key);
    TRegistry reg(HKEY_CURRENT_USER);
    // An archive without values for this page is not an error, and the page's own key is then left
    // as it was.
    if (!reg.OpenKeyReadOnly(key + "\\" + Server + "\\" + Form)) return S_OK;
    TRegistry out(HKEY_CURRENT_USER);
    out.OpenKey(Key(), true);
    // Each value is read and written as a string; the kind is not carried over here as it is in
    // the file format.
    for (const std::string& name : reg.GetValueNames()) out.WriteString(name, reg.ReadString(name));
    return S_OK;
  }

  std::string Server, Form;
  std::vector<std::string> FileNames;
  std::string Folder;
  std::vector<std::string> LoadedFiles;
  std::string LoadedDocuments;
  int Loads = 0;
  std::vector<int32_t> PreviousVersions;
  std::vector<std::pair<std::string, std::string>> PreR10Calls;
  bool TemporaryKeyExisted = false;

 private:
  // Turns the values of the page's key into text, one line each, so a string Name holding "abc"
  // becomes "Name<TAB>s<TAB>abc". A missing key gives empty text, and the save then writes empty
  // files. Strings must not contain line breaks, since a line is one value.
  std::string Serialize() const {
    std::string text;
    TRegistry reg(HKEY_CURRENT_USER);
    if (!reg.OpenKeyReadOnly(Key())) return text;
    for (const std::string& name : reg.GetValueNames()) {
      if (reg.GetDataType(name) == TRegDataType::rdInteger)
        text += name + "\tn\t" + std::to_string(reg.ReadInteger(name)) + "\n";
      else
        text += name + "\ts\t" + reg.ReadString(name) + "\n";
    }
    return text;
  }
  // The inverse of Serialize. In "Left<TAB>n<TAB>10" the tabs are at a = 4 and b = 6, so the name
  // is "Left", the kind is the one character between them and the value is "10". Later tabs belong
  // to the value, but a tab in a name would shift the fields.
  static void Deserialize(const std::string& key, const std::string& text) {
    TRegistry reg(HKEY_CURRENT_USER);
    reg.OpenKey(key, true);
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      const size_t a = line.find('\t'), b = line.find('\t', a + 1);
      // Lines with fewer than two tabs, such as blank ones, are skipped rather than treated as
      // errors.
      if (a == std::string::npos || b == std::string::npos) continue;
      const std::string name = line.substr(0, a), value = line.substr(b + 1);
      if (line.substr(a + 1, b - a - 1) == "n")
        reg.WriteInteger(name, std::stoi(value));
      else
        reg.WriteString(name, value);
    }
  }
};

class TFakeServer : public TNullServerModule, public IServerOptions {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    if (iid == IServerOptions::IID) {
      *obj = static_cast<IServerOptions*>(this);
      return S_OK;
    }
    return TNullServerModule::QueryInterface(iid, obj);
  }
  // As with the pages, the lifetime is held elsewhere: the client's Servers map owns the server,
  // so reference counting must not delete it.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  // Hands out a pointer to a page that stays owned by Pages. An unknown form gives null together
  // with S_OK, so callers have to check the pointer and not just the result. If two pages share a
  // form name, the last one wins.
  HRESULT CreateOptionsPageByName(const std::string& name, IOptionsPage** page) override {
    *page = nullptr;
    for (auto& p : Pages)
      if (SameText(p->Form, name)) *page = p.get();
    return S_OK;
  }
  HRESULT FlushOptions() override { return S_OK; }
  HRESULT ReloadOptions() override { return S_OK; }

  std::vector<std::unique_ptr<TFakePage>> Pages;
};

class TArchiveClient : public TPreferencesClient {
 public:
  // Nothing is started: a server counts as running exactly when the test has put it into Servers.
  HRESULT StartServer(const std::string& name, bool& running) override {
    running = Find(name) != nullptr;
    return S_OK;
  }
  // An unregistered name gives a null module and still S_OK, matching the answer of StartServer.
  HRESULT GetServerModuleByName(const std::string& name, IServerModule** module) override {
    *module = Find(name);
    return S_OK;
  }
  HRESULT BroadcastNotification(INotification* notification) override {
    ComPtr<IViewNotification> view;
    int32_t code = 0;
    // Notifications of other kinds are dropped without an error, so ViewCodes holds view codes
    // alone, in the order they were broadcast.
    if (Supports(notification, view) && Succeeded(view->GetCode(code))) ViewCodes.push_back(code);
    return S_OK;
  }
  // Walks the map and compares with SameText instead of using the map's own lookup, which would
  // demand the exact spelling of the key.
  TFakeServer* Find(const std::string& name) {
    for (auto& [n, s] : Servers)
      if (SameText(n, name)) return s.get();
    return nullptr;
  }

  std::map<std::string, std::unique_ptr<TFakeServer>> Servers;
  std::vector<int32_t> ViewCodes;
};

// Records which variant ran and chooses the page IDs it was given (that are among the installed
// records), in the given order.
class TScriptedDialogs : public TPreferenceImportDialogs {
 public:
  // Returned by each variant whether or not a page was chosen; set it to false to play a user who
  // cancels.
  bool Answer = true;
  std::vector<std::string> Choose;
  std::vector<std::string> Calls;
  std::vector<std::string> AvailableSeen;

  bool ImportPreferences_Cloud(TPageRecordList& pages, const std::vector<std::string>& available) override {
    AvailableSeen = available;
    return Run("Cloud", pages);
  }
  bool ImportPreferences_PreferencesFile(TPageRecordList& pages) override { return Run("File", pages); }
  bool ImportPreferences_RecentVersionAtStartup(TPageRecordList& pages, int) override { return Run("Startup", pages); }
  bool ImportPreferences_PreviousVersion(TPageRecordList& pages, int) override { return Run("Previous", pages); }
  bool ExportPreferences_PreferencesFileVault(TPageRecordList& pages) override { return Run("Vault", pages); }
  bool ImportPreferences_PreferencesFileSilent(TPageRecordList& pages) override { return Run("Silent", pages); }

 private:
  // The outer loop runs over Choose, so the result follows the test's order and not the order of
  // the trees. The list is appended to, not cleared, and receives pointers to the installed
  // records, which must therefore outlive it. An ID without a matching record adds nothing.
  bool Run(const std::string& call, TPageRecordList& pages) {
    Calls.push_back(call);
    for (const std::string& id : Choose)
      ForEachInstalledPageRecord([&](TOptionsPageRecord& r) {
        if (SameText(r.GetID(), id)) pages.push_back(&r);
      });
    return Answer;
  }
};

// A page record (the caller owns it until it is added below another).
inline TOptionsPageRecord* NewPageRecord(const std::string& caption, const std::string& form,
                                         const std::string& server = {}) {
  auto* r = new TOptionsPageRecord;
  r->FCaption = caption;
  r->FFormName = form;
  r->FServerName = server;
  return r;
}
