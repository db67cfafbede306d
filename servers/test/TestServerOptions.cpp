// A plug-in server for the tests of the settings archive: a module named after its library file
// that offers two preference pages through IServerOptions. Each page keeps its values in the
// server's options (section = the page's form name) and its data manager saves them into files of
// "<kind> <name>=<value>" lines (kind "s" text, "i" integer, "b" Boolean) in the user's temporary
// folder, loads them back from such files, and reads them from an older archive's registry key
// ("#" + key + "\" + server name through the options manager).
//   "PageA": "Title" (text), "Layers" (integer), "Snap" (Boolean); saves "a.xml" (the title) and
//            "b.xml" (the rest).
//   "PageB": "Grid" (integer), "Visible" (Boolean); saves "pageb.xml" only while it holds a stored
//            value, else nothing.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/RT_Text.h"
#include "common/RT_AbstractObject.h"
#include "common/RT_ClientServerInterface.h"
#include "common/RT_CommonInterfaces.h"
#include "platform/DynamicLibrary.h"

namespace {

// Does nothing; only its address matters. It lies inside this library, so LibraryName can ask
// which file that address was loaded from.
void LibraryMarker() {}

// stem() drops the folder and the last extension, so "/tests/Prefs.so" gives "Prefs". A copy under
// another file name therefore gets its own options and its own save folder.
std::string LibraryName() {
  return std::filesystem::path(GetModuleFilePathOf(reinterpret_cast<const void*>(&LibraryMarker))).stem().string();
}

// Kind chooses the reader or writer call and is also the first character of the value's line in a
// file. Name is a bare pointer, so it must point to text that outlives the page, as the string
// literals below do.
struct TValue {
  char Kind;  // 's', 'i', 'b'
  const char* Name;
};

struct TPageFile {
  const char* FileName;
  std::vector<TValue> Values;
};

// The result is empty without a client or when the client hands out no manager, so callers test it
// before use and answer E_FAIL.
ComPtr<IOptionsManager> Options(IClient* client) {
  ComPtr<IOptionsManager> manager;
  if (client) client->GetOptionsManager(manager.Put());
  return manager;
}

// One object is both the page and its data manager, so both interfaces share one reference count.
// It has no controls and caches no values: the calls about controls and modification just succeed,
// and each save or load goes straight to the options manager.
class TTestOptionsPage : public TReferencedObject, public IOptionsPage, public IOptionsFormDataManager {
  ZEB_CLASS(TTestOptionsPage, TReferencedObject, IOptionsPage, IOptionsFormDataManager)

 public:
  // The files list is the page's layout: saving and the import from the older archive walk it,
  // while loading from files takes the names from the lines it reads.
  TTestOptionsPage(IClient* client, std::string server, std::string form, std::vector<TPageFile> files,
                   bool onlyWhenStored)
      : FClient(client), FServer(std::move(server)), FForm(std::move(form)), FFiles(std::move(files)),
        FOnlyWhenStored(onlyWhenStored) {}

  HRESULT GetModified(bool& modified) override { return modified = false, S_OK; }
  HRESULT SetModified(bool) override { return S_OK; }
  HRESULT GetStateControls() override { return S_OK; }
  HRESULT SetStateControls() override { return S_OK; }
  HRESULT GetNotificationCode(int32_t& code) override { return code = -1, S_OK; }
  HRESULT SetDefaultState() override { return S_OK; }
  HRESULT PostEditControls() override { return S_OK; }
  // The caller gets this same object with a reference of its own, which it must release.
  HRESULT OptionsFormDataManager(IOptionsFormDataManager** manager) override {
    *manager = static_cast<IOptionsFormDataManager*>(this);
    AddRef();
    return S_OK;
  }
  HRESULT TryApplyFormOptions(bool&) override { return S_OK; }

  // The files argument must be a string list; the path of each file written is added to it, which
  // is how the caller learns what to archive.
  HRESULT SaveSettingsToFiles(IInterface* files) override {
    ComPtr<IStrings> list;
    if (!Supports(files, list)) return E_NOINTERFACE;
    ComPtr<IOptionsManager> manager = Options(FClient);
    ComPtr<IOptionsReader> reader;
    if (!manager || Failed(manager->GetOptionsReader(FServer, "", reader.Put())) || !reader) return E_FAIL;
    // A page without a stored section succeeds here with the list untouched, before any folder or
    // file is created.
    if (FOnlyWhenStored) {
      int32_t exists = 0;
      if (Failed(reader->SectionExists(FForm, exists))) return E_FAIL;
      if (!exists) return S_OK;
    }
    // An unset or empty TMPDIR falls back to "/tmp", so server "Prefs" and page "PageA" use
    // "/tmp/Prefs-PageA". Server and form in the name keep pages apart; a later save of the same
    // page reuses the same paths.
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + FServer + "-" + FForm;
    std::filesystem::create_directories(folder);
    for (const TPageFile& file : FFiles) {
      std::string text;
      for (const TValue& v : file.Values) {
        std::string value;
        if (v.Kind == 's') {
          reader->ReadString(FForm, v.Name, "", value);
        } else {
          int32_t number = 0;
          if (v.Kind == 'i')
            reader->ReadInteger(FForm, v.Name, 0, number);
          else
            reader->ReadBoolean(FForm, v.Name, 0, number);
          value = std::to_string(number);
        }
        // A "Layers" value of 4 becomes the line "i Layers=4", the form LoadSettingsFromFiles
        // splits again.
        text += std::string(1, v.Kind) + " " + v.Name + "=" + value + "\n";
      }
      const std::string path = folder + "/" + file.FileName;
      // The temporary stream closes at the end of this statement, so the text is written out
      // before the path is put on the list.
      std::ofstream(path, std::ios::binary) << text;
      int32_t index = 0;
      list->Add(path, index);
    }
    return S_OK;
  }
  // Only values named in the files are written; others keep what the options hold. A file that
  // cannot be opened yields no lines and is passed over without an error.
  HRESULT LoadSettingsFromFiles(IInterface* files, const std::string&) override {
    ComPtr<IStrings> list;
    if (!Supports(files, list)) return E_NOINTERFACE;
    ComPtr<IOptionsManager> manager = Options(FClient);
    ComPtr<IOptionsWriter> writer;
    if (!manager || Failed(manager->GetOptionsWriter(FServer, writer.Put())) || !writer) return E_FAIL;
    int32_t count = 0;
    list->GetCount(count);
    for (int32_t i = 0; i < count; ++i) {
      std::string path;
      list->GetItem(i, path);
      std::ifstream in(path, std::ios::binary);
      std::string line;
      while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (line.size() < 3 || eq == std::string::npos) continue;
        // The split is at the first "=", so the value may contain more of them: in "s Title=a=b"
        // it is at index 7, giving the name "Title" (5 characters from index 2) and the value
        // "a=b".
        const std::string name = line.substr(2, eq - 2), value = line.substr(eq + 1);
        if (line[0] == 's')
          writer->WriteString(FForm, name, value);
        else if (line[0] == 'i')
          writer->WriteInteger(FForm, name, std::atoi(value.c_str()));
        else if (line[0] == 'b')
          writer->WriteBoolean(FForm, name, Bool32(std::atoi(value.c_str()) != 0));
      }
    }
    return S_OK;
  }
  HRESULT LoadSettingsFromPreviousVersion(int32_t) override { return S_OK; }
  // Copies straight from the old key into the server's options, with no files between. Unlike the
  // load from files, it writes every value of the layout, passing "" or 0 as the default for the
  // read.
  HRESULT LoadSettingsFromPreR10ZebPrefs(const std::string& key, const std::string&) override {
    ComPtr<IOptionsManager> manager = Options(FClient);
    ComPtr<IOptionsReader> reader;
    ComPtr<IOptionsWriter> writer;
    if (!manager || Failed(manager->GetOptionsReader("#", "#" + key + "\\" + FServer, reader.Put())) || !reader ||
        Failed(manager->GetOptionsWriter(FServer, writer.Put())) || !writer)
      return E_FAIL;
    for (const TPageFile& file : FFiles)
      for (const TValue& v : file.Values) {
        if (v.Kind == 's') {
          std::string value;
          reader->ReadString(FForm, v.Name, "", value);
          writer->WriteString(FForm, v.Name, value);
        } else {
          // Booleans are read as integers here too, and any number but 0 becomes true.
          int32_t number = 0;
          reader->ReadInteger(FForm, v.Name, 0, number);
          if (v.Kind == 'i')
            writer->WriteInteger(FForm, v.Name, number);
          else
            writer->WriteBoolean(FForm, v.Name, Bool32(number != 0));
        }
      }
    return S_OK;
  }

 private:
  // Held without a reference, so the client must outlive the page.
  IClient* FClient;
  std::string FServer, FForm;
  std::vector<TPageFile> FFiles;
  bool FOnlyWhenStored;
};

// Only the preference pages have substance here. Commands, documents, views and process control
// are answered with null or 0 and S_OK, so a caller must test the pointer and not just the status.
class TOptionsServerModule : public TDispatchObject, public IServerModule, public IServerOptions {
  ZEB_CLASS(TOptionsServerModule, TDispatchObject, IServerModule, IServerOptions)

 public:
  explicit TOptionsServerModule(IClient* client) : FClient(client), FName(LibraryName()) {}

  // Each call makes a new page. An unknown name also answers S_OK, with the page left null. PageB
  // alone passes true, which makes its save depend on a stored section.
  HRESULT CreateOptionsPageByName(const std::string& name, IOptionsPage** page) override {
    *page = nullptr;
    ComPtr<TTestOptionsPage> made;
    if (SameText(name, "PageA"))
      made = NewInstance<TTestOptionsPage>(
          FClient, FName, "PageA",
          std::vector<TPageFile>{{"a.xml", {{'s', "Title"}}}, {"b.xml", {{'i', "Layers"}, {'b', "Snap"}}}}, false);
    else if (SameText(name, "PageB"))
      made = NewInstance<TTestOptionsPage>(FClient, FName, "PageB",
                                           std::vector<TPageFile>{{"pageb.xml", {{'i', "Grid"}, {'b', "Visible"}}}}, true);
    // Detach passes the reference held by "made" to the caller instead of releasing it on return.
    if (made) *page = static_cast<IOptionsPage*>(made.Detach());
    return S_OK;
  }
  HRESULT FlushOptions() override { return S_OK; }
  HRESULT ReloadOptions() override { return S_OK; }

  HRESULT ApplicationIdle() override { return S_OK; }
  HRESULT ReceiveNotification(INotification*) override { return S_OK; }
  HRESULT CreateDocument(const std::string&, const std::string&, IServerDocument** document) override {
    return *document = nullptr, S_OK;
  }
  HRESULT DestroyDocument(IServerDocument*) override { return S_OK; }
  HRESULT GetClient(IClient** client) override {
    *client = FClient;
    if (FClient) FClient->AddRef();
    return S_OK;
  }
  HRESULT GetCommandLauncher(ICommandLauncher** launcher) override { return *launcher = nullptr, S_OK; }
  HRESULT GetDocumentCount(int32_t& count) override { return count = 0, S_OK; }
  HRESULT GetDocuments(int32_t, IServerDocument** document) override { return *document = nullptr, S_OK; }
  HRESULT GetHandle(HMODULE& handle) override { return handle = 0, S_OK; }
  HRESULT GetModuleName(std::string& name) override { return name = FName, S_OK; }
  HRESULT GetProcessControl(IProcessControl** control) override { return *control = nullptr, S_OK; }
  HRESULT GetViewCount(int32_t& count) override { return count = 0, S_OK; }
  HRESULT GetViews(int32_t, IServerView** view) override { return *view = nullptr, S_OK; }
  HRESULT CreateOptionsView(const std::string&, IDocumentOptionsView** view) override { return *view = nullptr, S_OK; }
  HRESULT CreateServerView(const std::string&, IServerView** view) override { return *view = nullptr, S_OK; }
  HRESULT CreateServerDocView(const std::string&, IServerDocument*, IServerDocumentView** view) override {
    return *view = nullptr, S_OK;
  }
  HRESULT RemoveServerView(IServerView*) override { return S_OK; }
  HRESULT AddServerView(IServerView*) override { return S_OK; }
  HRESULT CreateDocumentShowOrHide(const std::string&, const std::string&, bool, IServerDocument** document) override {
    return *document = nullptr, S_OK;
  }

 private:
  IClient* FClient;
  std::string FName;
};

}  // namespace

// The client is set for this library's runtime before the module is created. Detach leaves the
// caller with the one reference; without it the module would be released on return.
extern "C" ZEB_EXPORT IServerModule* ServerFactory(IClient* client) {
  SetClient(client);
  ComPtr<TOptionsServerModule> module(NewInstance<TOptionsServerModule>(client));
  return static_cast<IServerModule*>(module.Detach());
}
