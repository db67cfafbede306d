// A plug-in server for the tests of server start and command routing, built several times with
// compile switches. Its module is named after its library file ("Echo.so" runs as "Echo"), so one
// build copied under several names makes several servers.
//
// Every build except ZEB_TEST_SERVER_NO_FACTORY creates one module with these commands:
//   "Answer" and "OpenObject": the buffer becomes "Server=" + name + "|Received=" + the parameters;
//     state: checked, caption "Answer of " + name, image "answer.bmp", extra state "State=Extra".
//   "Raise": raises "Raised by " + name.
//   "Capacity": the buffer becomes "Capacity=" + its capacity + "|Length=" + its text's length.
//   "FactoryStart": "Started=True" or "Started=False": what the factory's own start of the server
//     answered (ZEB_TEST_SERVER_SELF_START; "Started=None" otherwise).
//   "ReleaseExtra": drops the module's extra reference to itself (ZEB_TEST_SERVER_EXTRA_REFERENCE).
//   "OpenObject" also posts the command named by the environment variable "ZEB_TEST_POST_ON_OPEN"
//     when it is set.
//   "FlowAction", "CompileAbort", "CloseObject": the buffer becomes the environment variable
//     "ZEB_TEST_ANSWER_" + name + "_" + command when it is set.
//   "AskExecuting": the buffer becomes (and "Client:Trace" gets) "Executing=" + what the GUI
//     manager's IsProcessLauncherExecuting answers (-1 or 0); "Notify": the GUI manager's ShowNotification
//     with the parameter "Text", the buffer "Result=" + its status; "DragFavorite": the GUI
//     manager's DoDragDrop with a favourites item of the parameter "Address" (named "Favourite " +
//     the address), the buffer "Result=" + its status.
//   "FindControl", "CreatePanel", "StartTimer": windows of the shared runtime (TestServerWindows.h;
//     the timer reports "Timer=" + name).
//   "InstallExtension": adds an extension to the host's extensions registry ("Folder", "HRID",
//     "Guid", "Title"; active, the platform table naming "Zeb" from build 0) and saves it;
//     "SetExtensionStatus": gives the extension of "HRID" the state "Status" and saves. Both answer
//     "Result=OK" or "Result=" + the failure.
// It reports its idle calls, notifications and document events through the host command
// "Client:Trace" (parameters "Idle=", "Notified=", "Released=" or "Renamed=" with its name or the
// file name), and edits documents of any kind (created on request, loaded at once).
//
// Switches: ZEB_TEST_SERVER_OTHER_NAME (the module reports its name + "Renamed"),
// ZEB_TEST_SERVER_SELF_START (the factory starts its own server), ZEB_TEST_SERVER_EXTRA_REFERENCE,
// ZEB_TEST_SERVER_PLUGIN ("PluginFactory" instead of "ServerFactory"), ZEB_TEST_SERVER_NO_FACTORY
// (neither), ZEB_TEST_SERVER_PRODUCT (also the seven exports of the product server).
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// ZEB_TEST_SERVER_RECORDER makes the recording server: it notes every command it is sent, in
// arrival order, as the process name, "(", the parameters and ")": through "Client:Trace" with
// "Recorded=" + that text and, when the environment variable ZEB_RECORDER_FILE names a file, as
// one line appended to that file (so that a test sees what another process ran). Then the command
// runs as above, except:
//   "OpenObject" with "FileName=" + path (the value unescaped: "{}" is "=", "[]" is "|"): an
//     existing file whose name does not end in ".Refused" opens as a document of that file name,
//     unless one is open already; other parameters open nothing;
//   "Queue": the buffer becomes "Result=AddToQueue|Queue=AfterLoggedIn".
#include <cstdlib>
#include <fstream>

#include "common/RT_AbstractObject.h"
#include "common/RT_ApiImports.h"
#include "common/RT_ClientServerInterface.h"
#include "common/RT_DragDrop.h"
#include "platform/SafeCall.h"
#include "base/RT_Text.h"
#include "common/RT_ServerImplementation.h"
#include "common/Rt_Param.h"
#include "platform/DynamicLibrary.h"
#include "servers/test/TestServerWindows.h"

namespace {

void LibraryMarker() {}

// The file name of this library without its folder and extension.
std::string LibraryName() {
  return std::filesystem::path(GetModuleFilePathOf(reinterpret_cast<const void*>(&LibraryMarker))).stem().string();
}

#ifndef ZEB_TEST_SERVER_NO_FACTORY

// A favourites item being dragged: the drag's state and the item's address and name.
class TFavouriteDragItem : public TDragDropInfo, public IDocDataItemDragDropInfo {
  ZEB_CLASS(TFavouriteDragItem, TDragDropInfo, IDocDataItemDragDropInfo)

 public:
  explicit TFavouriteDragItem(std::string address) : FAddress(std::move(address)) {}
  HRESULT GetDataAddress(std::string& address) override { return address = FAddress, S_OK; }
  HRESULT GetItemName(std::string& name) override { return name = "Favourite " + FAddress, S_OK; }
  HRESULT GetItemHandle(HANDLE& item) override { return item = 0, S_OK; }

 private:
  std::string FAddress;
};

// Sends "Client:Trace" with the parameters to the host; failures are the test's to see in its trace.
void Trace(IClient* client, const std::string& parameters) {
  if (!client) return;
  ComPtr<IProcessLauncher> router = ComPtr<IClient>(client).As<IProcessLauncher>();
  if (!router) return;
  TTextBuffer buffer(static_cast<int32_t>(Utf8Length(parameters)) + 1, parameters);
  router->SendCommand("Client:Trace", buffer, nullptr);
}

class TTestServerModule;

class TTestDocument : public TReferencedObject, public IServerDocument {
  ZEB_CLASS(TTestDocument, TReferencedObject, IServerDocument)

 public:
  TTestDocument(TTestServerModule* module, std::string kind, std::string fileName)
      : FModule(module), FKind(std::move(kind)), FFileName(std::move(fileName)) {}

  HRESULT AddView(IServerDocumentView*) override { return S_OK; }
  HRESULT SetModified(bool modified) override {
    FModified = modified;
    return S_OK;
  }
  HRESULT SetIsShown(bool shown) override {
    FShown = shown;
    return S_OK;
  }
  HRESULT SetBeingClosed(bool beingClosed) override {
    FBeingClosed = beingClosed;
    return S_OK;
  }
  HRESULT Focus() override { return S_OK; }
  HRESULT DoFileLoad(bool& loaded) override {
    loaded = true;
    return S_OK;
  }
  HRESULT DoFileSave(const std::string&, bool& saved) override {
    saved = false;
    return S_OK;
  }
  HRESULT SupportsReload(bool& supported) override {
    supported = false;
    return S_OK;
  }
  HRESULT GetCanClose(bool& canClose) override {
    canClose = true;
    return S_OK;
  }
  HRESULT GetCount(int32_t& viewCount) override {
    viewCount = 0;
    return S_OK;
  }
  HRESULT GetFileName(std::string& fileName) override {
    fileName = FFileName;
    return S_OK;
  }
  HRESULT SetFileName(const std::string& fileName, std::string& answer) override;
  HRESULT GetKind(std::string& kind) override {
    kind = FKind;
    return S_OK;
  }
  HRESULT GetModified(bool& modified) override {
    modified = FModified;
    return S_OK;
  }
  HRESULT GetIsShown(bool& shown) override {
    shown = FShown;
    return S_OK;
  }
  HRESULT GetBeingClosed(bool& beingClosed) override {
    beingClosed = FBeingClosed;
    return S_OK;
  }
  HRESULT GetFileModifiedDate(TDateTime& date) override {
    date = 0;
    return S_OK;
  }
  HRESULT UpdateModifiedDate() override { return S_OK; }
  HRESULT GetServerModule(IServerModule** module) override;
  HRESULT GetView(int32_t, IServerDocumentView** view) override { return Nil(view); }
  HRESULT GetViewByName(const std::string&, IServerDocumentView** view) override { return Nil(view); }
  HRESULT NotifyViews(INotification*) override { return S_OK; }
  HRESULT GetSupportsOwnSave(bool& supported) override {
    supported = false;
    return S_OK;
  }
  HRESULT GetContextHelpTopicName(std::string& topic) override {
    topic.clear();
    return S_OK;
  }
  HRESULT SetFileModifiedDate(TDateTime) override { return S_OK; }
  HRESULT WarnIfOwnedByOther(int32_t, bool& owned) override {
    owned = false;
    return S_OK;
  }
  HRESULT AcquireFileOwnership() override { return S_OK; }
  HRESULT ReleaseFileOwnership() override;
  HRESULT ReleaseDataFileHandle() override { return S_OK; }
  HRESULT AcquireDataFileHandle() override { return S_OK; }
  HRESULT OwnsFile(bool& owns) override {
    owns = true;
    return S_OK;
  }
  HRESULT DoSafeFileSave(const std::string&, bool& saved) override {
    saved = false;
    return S_OK;
  }
  HRESULT DoSafeChangeFileNameAndSave(const std::string&, const std::string&, bool& saved) override {
    saved = false;
    return S_OK;
  }
  HRESULT CreateSnippetFile(IServerDocumentView*, const std::string&, int32_t, bool, bool& created) override {
    created = false;
    return S_OK;
  }
  HRESULT ZoomSnippetContents() override { return S_OK; }
  HRESULT GetSnippetView(IServerDocumentView** view) override { return Nil(view); }
  HRESULT PlaceSnippet(const std::string&, IServerDocumentView*) override { return S_OK; }
  HRESULT CanPlaceSnippet(const std::string&, bool& canPlace) override {
    canPlace = false;
    return S_OK;
  }
  HRESULT CanCreateSnippet(IServerDocumentView*, int32_t, bool, bool& canCreate) override {
    canCreate = false;
    return S_OK;
  }
  HRESULT DocumentDirectoryChanged() override { return S_OK; }
  HRESULT GetDocumentModifiedDate(TDateTime& date) override {
    date = 0;
    return S_OK;
  }

  void Detach() { FModule = nullptr; }

 private:
  template <class T>
  static HRESULT Nil(T** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return S_OK;
  }

  TTestServerModule* FModule;  // the module owns its documents
  std::string FKind;
  std::string FFileName;
  bool FModified = false;
  bool FShown = false;
  bool FBeingClosed = false;
};

namespace test_server_faults {
// Kept out of line so that a crash report names them.
[[gnu::noinline]] int DereferenceNull() {
  volatile int* nothing = nullptr;
  return *nothing;
}
[[gnu::noinline]] int DivideByZero(int divisor) {
  volatile int d = divisor;
  volatile int n = 7;
  return n / d;
}
}  // namespace test_server_faults

#ifdef ZEB_TEST_SERVER_RECORDER
// Notes every command, then has the module's own launcher run it.
class TRecordingLauncher : public TDispatchObjectNoRef, public ICommandLauncher {
  ZEB_CLASS(TRecordingLauncher, TDispatchObjectNoRef, ICommandLauncher)

 public:
  TRecordingLauncher(TTestServerModule& module, ICommandLauncher& inner) : FModule(module), FInner(inner) {}

  HRESULT LaunchCommand(const std::string& commandId, TTextBuffer& parameters, IServerDocumentView* context) override;
  HRESULT GetCommandState(const std::string& commandId, TTextBuffer& parameters, IServerDocumentView* context,
                          int32_t& enabled, int32_t& checked, int32_t& visible, TTextBuffer& caption,
                          TTextBuffer& imageFile) override {
    return FInner.GetCommandState(commandId, parameters, context, enabled, checked, visible, caption, imageFile);
  }

 private:
  TTestServerModule& FModule;
  ICommandLauncher& FInner;
};
#endif

class TTestServerModule : public TDispatchObject, public IServerModule {
  ZEB_CLASS(TTestServerModule, TDispatchObject, IServerModule)

 public:
  explicit TTestServerModule(IClient* client) : FClient(client), FName(LibraryName()), FLauncher(FName) {
#ifdef ZEB_TEST_SERVER_OTHER_NAME
    FName += "Renamed";
#endif
    FWindows.RegisterCommands(FLauncher);
    FLauncher.RegisterCommand("Answer", [this](IServerDocumentView*, TTextBuffer& p) { AnswerCommand(p); },
                              [this](IServerDocumentView*, TTextBuffer& p, int32_t&, int32_t& checked, int32_t&,
                                     TTextBuffer& caption, TTextBuffer& image) {
                                checked = -1;
                                caption.SetText("Answer of " + FName);
                                image.SetText("answer.bmp");
                                p.SetText("State=Extra");
                              });
#ifdef ZEB_TEST_SERVER_RECORDER
    FLauncher.RegisterCommand("OpenObject", [this](IServerDocumentView*, TTextBuffer& p) { OpenFileCommand(p); }, {});
    FLauncher.RegisterCommand("Queue", [](IServerDocumentView*, TTextBuffer& p) {
      p.SetText("Result=AddToQueue|Queue=AfterLoggedIn");
    }, {});
#else
    FLauncher.RegisterCommand("OpenObject", [this](IServerDocumentView*, TTextBuffer& p) {
      // A benchmark's product server ends the run it was started for.
      if (const char* command = std::getenv("ZEB_TEST_POST_ON_OPEN"))
        if (ComPtr<IProcessLauncher> router = FClient.As<IProcessLauncher>()) router->PostCommand(command, "", 0, nullptr);
      AnswerCommand(p);
    }, {});
#endif
    FLauncher.RegisterCommand("Raise", [this](IServerDocumentView*, TTextBuffer&) {
      throw Exception("Raised by " + FName);
    }, {});
    // Faults for the crash reports: a null pointer read and an integer division by zero.
    FLauncher.RegisterCommand("CrashNull", [](IServerDocumentView*, TTextBuffer& p) {
      p.SetText(std::to_string(test_server_faults::DereferenceNull()));
    }, {});
    FLauncher.RegisterCommand("CrashDivide", [](IServerDocumentView*, TTextBuffer& p) {
      p.SetText(std::to_string(test_server_faults::DivideByZero(0)));
    }, {});
    FLauncher.RegisterCommand("Capacity", [](IServerDocumentView*, TTextBuffer& p) {
      p.SetText("Capacity=" + std::to_string(p.Capacity()) + "|Length=" + std::to_string(Utf8Length(p.Text())));
    }, {});
    FLauncher.RegisterCommand("AskExecuting", [this](IServerDocumentView*, TTextBuffer& p) {
      ComPtr<IGUIManager> gui;
      int32_t executing = 0;
      if (Succeeded(FClient->GetGUIManager(gui.Put())) && gui) OleCheck(gui->IsProcessLauncherExecuting(executing));
      p.SetText("Executing=" + std::to_string(executing));
      Trace(FClient.Get(), p.Text());
    }, {});
    FLauncher.RegisterCommand("Notify", [this](IServerDocumentView*, TTextBuffer& p) {
      ComPtr<IGUIManager> gui;
      OleCheck(FClient->GetGUIManager(gui.Put()));
      if (!gui) throw Exception("No GUI manager");
      const HRESULT status = gui->ShowNotification(Parameter(p.Text(), "Text"), 0, 0, nullptr, nullptr);
      p.SetText("Result=" + std::to_string(status));
    }, {});
    FLauncher.RegisterCommand("DragFavorite", [this](IServerDocumentView*, TTextBuffer& p) {
      ComPtr<IGUIManager> gui;
      OleCheck(FClient->GetGUIManager(gui.Put()));
      if (!gui) throw Exception("No GUI manager");
      ComPtr<IDragDropObject> item(NewInstance<TFavouriteDragItem>(Parameter(p.Text(), "Address")));
      p.SetText("Result=" + std::to_string(gui->DoDragDrop(item.Get())));
    }, {});
    FLauncher.RegisterCommand("FactoryStart", [this](IServerDocumentView*, TTextBuffer& p) {
      p.SetText(std::string("Started=") + FFactoryStart);
    }, {});
    FLauncher.RegisterCommand("ReleaseExtra", [this](IServerDocumentView*, TTextBuffer&) { FSelf.Reset(); }, {});
    FLauncher.RegisterCommand("InstallExtension", [this](IServerDocumentView*, TTextBuffer& p) {
      ExtensionCommand(p, [&](IPluginsRegistry& registry, const std::string& parameters) {
        ComPtr<IPluginsRegistryItem> item;
        OleCheck(registry.CreateItem(item.Put()));
        OleCheck(item->SetHRID(Parameter(parameters, "HRID")));
        OleCheck(item->SetGuid(Parameter(parameters, "Guid")));
        OleCheck(item->SetPath(Parameter(parameters, "Folder")));
        OleCheck(item->SetTitle(Parameter(parameters, "Title")));
        ComPtr<IPluginsPlatformVersions> versions;
        OleCheck(item->GetPlatformVersions(versions.Put()));
        OleCheck(versions->SetPlatformVersion("Zeb", "0"));
        OleCheck(registry.Add(item.Get()));
      });
    }, {});
    FLauncher.RegisterCommand("SetExtensionStatus", [this](IServerDocumentView*, TTextBuffer& p) {
      ExtensionCommand(p, [&](IPluginsRegistry& registry, const std::string& parameters) {
        ComPtr<IPluginsRegistryItem> item;
        OleCheck(registry.FindByHRID(Parameter(parameters, "HRID"), item.Put()));
        if (!item) throw Exception("No extension " + Parameter(parameters, "HRID"));
        OleCheck(item->SetStatus(static_cast<TPluginsStatus>(std::stoi(Parameter(parameters, "Status")))));
        OleCheck(registry.AddOrReplace(item.Get()));
      });
    }, {});
    // The quit's questions: the answer is the environment's "ZEB_TEST_ANSWER_" + name + "_" + command
    // when it is set; the buffer is left alone otherwise.
    for (const char* command : {"FlowAction", "CompileAbort", "CloseObject"})
      FLauncher.RegisterCommand(command, [this, command](IServerDocumentView*, TTextBuffer& p) {
        const std::string key = "ZEB_TEST_ANSWER_" + FName + "_" + command;
        if (const char* answer = std::getenv(key.c_str())) p.SetText(answer);
      }, {});
  }
  ~TTestServerModule() override {
    for (const ComPtr<TTestDocument>& document : FDocuments) document->Detach();
  }

  HRESULT ApplicationIdle() override {
    Trace(FClient.Get(), "Idle=" + FName);
    return S_OK;
  }
  HRESULT ReceiveNotification(INotification*) override {
    Trace(FClient.Get(), "Notified=" + FName);
    return S_OK;
  }
  HRESULT CreateDocument(const std::string& kind, const std::string& fileName, IServerDocument** document) override {
    return CreateDocumentShowOrHide(kind, fileName, true, document);
  }
  HRESULT DestroyDocument(IServerDocument* document) override {
    std::erase_if(FDocuments, [&](const ComPtr<TTestDocument>& d) {
      return static_cast<IServerDocument*>(d.Get()) == document;
    });
    return S_OK;
  }
  HRESULT GetClient(IClient** client) override {
    FClient.CopyTo(client);
    return S_OK;
  }
  HRESULT GetCommandLauncher(ICommandLauncher** launcher) override {
#ifdef ZEB_TEST_SERVER_RECORDER
    *launcher = &FRecorder;
#else
    *launcher = &FLauncher;
#endif
    return S_OK;
  }
  HRESULT GetDocumentCount(int32_t& count) override {
    count = static_cast<int32_t>(FDocuments.size());
    return S_OK;
  }
  HRESULT GetDocuments(int32_t index, IServerDocument** document) override {
    *document = nullptr;
    if (index < 0 || index >= static_cast<int32_t>(FDocuments.size())) return E_INVALIDARG;
    *document = FDocuments[static_cast<size_t>(index)].Get();
    (*document)->AddRef();
    return S_OK;
  }
  HRESULT GetHandle(HMODULE& handle) override {
    handle = GetModuleHandleOf(reinterpret_cast<const void*>(&LibraryMarker));
    return S_OK;
  }
  HRESULT GetModuleName(std::string& name) override {
    name = FName;
    return S_OK;
  }
  HRESULT GetProcessControl(IProcessControl** control) override {
    *control = &FControl;
    return S_OK;
  }
  HRESULT GetViewCount(int32_t& count) override {
    count = 0;
    return S_OK;
  }
  HRESULT GetViews(int32_t, IServerView** view) override {
    *view = nullptr;
    return E_INVALIDARG;
  }
  HRESULT CreateOptionsView(const std::string&, IDocumentOptionsView** view) override {
    *view = nullptr;
    return S_OK;
  }
  HRESULT CreateServerView(const std::string&, IServerView** view) override {
    *view = nullptr;
    return S_OK;
  }
  HRESULT CreateServerDocView(const std::string&, IServerDocument*, IServerDocumentView** view) override {
    *view = nullptr;
    return S_OK;
  }
  HRESULT RemoveServerView(IServerView*) override { return S_OK; }
  HRESULT AddServerView(IServerView*) override { return S_OK; }
  HRESULT CreateDocumentShowOrHide(const std::string& kind, const std::string& fileName, bool,
                                   IServerDocument** document) override {
    ComPtr<TTestDocument> created(NewInstance<TTestDocument>(this, kind, fileName));
    FDocuments.push_back(created);
    *document = created.Get();
    (*document)->AddRef();
    return S_OK;
  }

  IClient* Client() const { return FClient.Get(); }
  void KeepExtraReference() { FSelf = ComPtr<IServerModule>(this); }
  void SetFactoryStart(bool started) { FFactoryStart = started ? "True" : "False"; }

 private:
  static std::string Parameter(const std::string& parameters, const char* name) {
    std::string value;
    GetParameterValueFromString(parameters, name, value);
    return value;
  }
  // Runs the change on the host's extensions registry, saves it and answers the result.
  template <class Change>
  void ExtensionCommand(TTextBuffer& parameters, Change change) {
    try {
      ComPtr<IPluginsRegistry> registry;
      OleCheck(FClient->GetPluginsRegistry(registry.Put()));
      if (!registry) throw Exception("The host has no extensions registry");
      change(*registry, parameters.Text());
      OleCheck(registry->Save());
      parameters.SetText("Result=OK");
    } catch (const std::exception& e) {
      parameters.SetText(std::string("Result=") + e.what());
    }
  }
  void AnswerCommand(TTextBuffer& parameters) {
    parameters.SetText("Server=" + FName + "|Received=" + parameters.Text());
  }
#ifdef ZEB_TEST_SERVER_RECORDER
  void OpenFileCommand(TTextBuffer& parameters) {
    std::string escaped;
    if (!GetParameterValueFromString(parameters.Text(), "FileName", escaped)) return;
    const std::string file = UnescapeParameterValue(escaped);
    constexpr std::string_view kRefused = ".Refused";
    if (!std::filesystem::is_regular_file(file) ||
        (file.size() >= kRefused.size() && AsciiSameText(std::string_view(file).substr(file.size() - kRefused.size()), kRefused)))
      return;
    for (const ComPtr<TTestDocument>& document : FDocuments) {
      std::string name;
      document->GetFileName(name);
      if (name == file) return;
    }
    FDocuments.push_back(ComPtr<TTestDocument>(NewInstance<TTestDocument>(this, "Text", file)));
  }
#endif

  ComPtr<IClient> FClient;
  std::string FName;
  TCommandLauncher FLauncher;
#ifdef ZEB_TEST_SERVER_RECORDER
  TRecordingLauncher FRecorder{*this, FLauncher};
#endif
  TProcessControl FControl;
  TTestServerWindows FWindows{FName, [this](const std::string& parameters) { Trace(FClient.Get(), parameters); }};
  std::vector<ComPtr<TTestDocument>> FDocuments;
  ComPtr<IServerModule> FSelf;
  const char* FFactoryStart = "None";
};

HRESULT TTestDocument::SetFileName(const std::string& fileName, std::string& answer) {
  if (FModule) Trace(FModule->Client(), "Renamed=" + fileName);
  FFileName = fileName;
  answer = fileName;
  return S_OK;
}

HRESULT TTestDocument::ReleaseFileOwnership() {
  if (FModule) Trace(FModule->Client(), "Released=" + FFileName);
  return S_OK;
}

#ifdef ZEB_TEST_SERVER_RECORDER
HRESULT TRecordingLauncher::LaunchCommand(const std::string& commandId, TTextBuffer& parameters,
                                          IServerDocumentView* context) {
  const std::string line = commandId + "(" + parameters.Text() + ")";
  if (const char* file = std::getenv("ZEB_RECORDER_FILE"); file && *file) {
    std::ofstream out(file, std::ios::app | std::ios::binary);
    out << line << "\n";
  }
  Trace(FModule.Client(), "Recorded=" + line);
  return FInner.LaunchCommand(commandId, parameters, context);
}
#endif

HRESULT TTestDocument::GetServerModule(IServerModule** module) {
  *module = FModule;
  if (FModule) FModule->AddRef();
  return S_OK;
}

// The module the factory answers: one counted reference for the caller.
TTestServerModule* CreateModule(IClient* client) {
  // This library's copy of the runtime reaches the host through the client it was given.
  SetClient(client);
  ComPtr<TTestServerModule> module(NewInstance<TTestServerModule>(client));
#ifdef ZEB_TEST_SERVER_SELF_START
  bool started = true;
  client->StartServer(LibraryName(), started);
  module->SetFactoryStart(started);
#endif
#ifdef ZEB_TEST_SERVER_EXTRA_REFERENCE
  module->KeepExtraReference();
#endif
  return module.Detach();
}

#endif  // ZEB_TEST_SERVER_NO_FACTORY

}  // namespace

#if !defined(ZEB_TEST_SERVER_NO_FACTORY) && !defined(ZEB_TEST_SERVER_PLUGIN)
extern "C" ZEB_EXPORT IServerModule* ServerFactory(IClient* client) {
  return static_cast<IServerModule*>(CreateModule(client));
}
#endif

#ifdef ZEB_TEST_SERVER_PLUGIN
extern "C" ZEB_EXPORT IDispatch* PluginFactory(IDispatch* client) {
  ComPtr<IClient> host = ComPtr<IDispatch>(client).As<IClient>();
  if (!host) return nullptr;
  return static_cast<IDispatch*>(CreateModule(host.Get()));
}
#endif

#ifdef ZEB_TEST_SERVER_NO_FACTORY
// A library with an export of its own but neither factory.
extern "C" ZEB_EXPORT const char* TestServerName() {
  static const std::string name = LibraryName();
  return name.c_str();
}
#endif

#ifdef ZEB_TEST_SERVER_PRODUCT
namespace {

// The product server's own product information: it knows the section "Provider" only.
class TTestProductProvider : public TReferencedObject, public IProductInfo {
  ZEB_CLASS(TTestProductProvider, TReferencedObject, IProductInfo)

 public:
  HRESULT ImplementingServerName(std::string& name) override {
    name = LibraryName();
    return S_OK;
  }
  HRESULT CustomSplash(IInterface** splash) override {
    *splash = nullptr;
    return S_OK;
  }
  HRESULT ProductInfoGetValue(const std::string& section, const std::string& name, std::string& value) override {
    int32_t found = 0;
    return ProductInfoTryGetValue(section, name, value, found);
  }
  HRESULT ProductInfoTryGetValue(const std::string& section, const std::string& name, std::string& value,
                                 int32_t& found) override {
    found = 0;
    if (AsciiSameText(section, "Provider")) {
      value = "From " + LibraryName() + ": " + name;
      found = -1;
    }
    return S_OK;
  }
  HRESULT SupportsUIFeature(const std::string&, int32_t defaultValue, int32_t& on) override {
    on = defaultValue;
    return S_OK;
  }
  HRESULT SupportsOptionsPage(const std::string&, int32_t defaultValue, int32_t& on) override {
    on = defaultValue;
    return S_OK;
  }
  HRESULT MainImageListHandle(HANDLE& handle) override {
    handle = 0;
    return S_OK;
  }
  HRESULT GetBrdDocumentKind(std::string& kind) override {
    kind = "PCB";
    return S_OK;
  }
};

class TTestWorkspace : public TReferencedObject, public IZebWorkSpace {
  ZEB_CLASS(TTestWorkspace, TReferencedObject, IZebWorkSpace)

 public:
  // The start-up's calls succeed; slot 15 has no item.
  HRESULT Slot12() override { return S_OK; }
  HRESULT Slot13(int32_t) override { return S_OK; }
  HRESULT Slot15(IZebWorkSpaceStartupItem** item) override {
    *item = nullptr;
    return S_OK;
  }
};

}  // namespace

extern "C" ZEB_EXPORT IProductInfo* GetProductInfo() { return ComPtr<IProductInfo>(NewInstance<TTestProductProvider>()).Detach(); }
extern "C" ZEB_EXPORT IZebWorkSpace* GetZebWorkspace() { return ComPtr<IZebWorkSpace>(NewInstance<TTestWorkspace>()).Detach(); }
extern "C" ZEB_EXPORT IInterface* SceneManager() {
  return ComPtr<IInterface>(static_cast<IZebWorkSpace*>(NewInstance<TTestWorkspace>())).Detach();
}
// Each web-server entry answers its argument plus its own number, so a test sees which one ran.
extern "C" ZEB_EXPORT intptr_t EntryProc(intptr_t argument) { return argument + 1; }
extern "C" ZEB_EXPORT intptr_t GetExtensionVersion(intptr_t argument) { return argument + 2; }
extern "C" ZEB_EXPORT intptr_t HttpExtensionProc(intptr_t argument) { return argument + 3; }
extern "C" ZEB_EXPORT intptr_t TerminateExtension(intptr_t argument) { return argument + 4; }
#endif
