// The demonstration product server "DemoText": it implements the product (the descriptor's
// "ImplementedBy" and the feature "Workfield" of its installation file), so the host's
// "%Workfield%" commands reach it, and it edits plain-text files as documents of the window kind
// "TEXT".
//
// Commands:
//   "OpenObject"  "ObjectKind=LastWorkspace": there is no workspace to restore; nothing happens.
//                 "FileName=<path>" (the path escaped as a parameter value): the file is opened
//                 through the host (OpenAndShowDocument with the kind "TEXT"), so the host's
//                 FindOpenDocument finds it; a file already open is shown again. Only regular files
//                 of at most 64 MiB (kMaxDocumentBytes) are read: for anything else (a folder, a
//                 pipe or a device, refused at once without waiting for a writer) and for a file
//                 that cannot be read, one error box names the file and why, nothing is opened and
//                 the command fails with the same text.
//   "CloseObject" "ObjectKind=All" (with or without "Quit=True"): closes every document of the
//                 server through the host and answers "Result=True"; while a document holds changes
//                 not saved, nothing is closed and the answer is "Result=False".
//                 "ObjectKind=DocumentList|Document1=<path>|Document2=..." (each path escaped as a
//                 parameter value): closes the listed documents through the host, with the same
//                 answers; a path that names no open document fails the command with a message
//                 naming it, and nothing is closed.
//   "HideObject"  "ObjectKind=DocumentList" with the same list: hides the listed documents through
//                 the host (they stay open) and answers "Result=True"; a path that names no open
//                 document fails as above. "ObjectKind=All" hides every document of the server.
//   "ConfirmReloadDocuments" "Document1=<path>|Document2=..." (each path escaped as a parameter
//                 value): asks for each document whether it is to be read again, and answers
//                 "Reload1=True" or "Reload1=False" and so on.
// Any other command or object kind does nothing (the host's own "Result" rules then apply).
//
// The panel "Text Files" (TDemoTextPanel) lists the open documents. CreateServerView makes it (one
// per server; asked again, it gives the same one), and when the host has windows the server hands
// it to the host as soon as it starts, so that the windows can show it where their layout puts it.
//
// A document records its file's date when it reads or writes the file, so that the host can tell
// when another program changed it. A document keeps the file's bytes; saving writes them back through a temporary file that
// replaces the target, so a failed save leaves the old file whole.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "common/RT_AbstractObject.h"
#include "common/RT_ClientServerInterface.h"
#include "platform/SafeCall.h"
#include "common/RT_ServerImplementation.h"
#include "base/RT_Text.h"
#include "common/Rt_Param.h"
#include "platform/AtomicFile.h"
#include "platform/DynamicLibrary.h"
#include "platform/NativeFiles.h"
#include "common/RT_DateTime.h"
#include "common/Rt_RuntimeUtils.h"
#include "platform/gui/Memo.h"
#include "servers/demo/DemoTextPanel.h"
#include "servers/demo/DemoTextView.h"

namespace {

constexpr const char* kServerName = "DemoText";
constexpr const char* kDocumentKind = "TEXT";
// The largest text file opened as a document.
constexpr uint64_t kMaxDocumentBytes = 64ull * 1024 * 1024;

void LibraryMarker() {}

// The file's date as the host's file system reports it (local time); 0 when it is not there.
TDateTime FileDateOf(const std::string& path) {
  platform_files::TFileInfo info;
  if (!platform_files::GetFileInfo(path, info) || info.IsFolder) return 0;
  return UtcToLocalDateTime(UnixTimeToDateTime(info.Modified.Seconds, info.Modified.Nanoseconds));
}

template <class T>
HRESULT NilOut(T** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return S_OK;
}

template <class T>
HRESULT Answer(T& out, T value) {
  out = std::move(value);
  return S_OK;
}

class TDemoTextModule;

class TTextDocument : public TReferencedObject, public IServerDocument {
  ZEB_CLASS(TTextDocument, TReferencedObject, IServerDocument)

 public:
  TTextDocument(TDemoTextModule* module, std::string fileName) : FModule(module), FFileName(std::move(fileName)) {}

  const std::string& Text() const { return FText; }
  const std::string& FileName() const { return FFileName; }
  bool Modified() const { return FModified; }
  void Detach() {
    FModule = nullptr;
    if (FView) FView->Detach();
  }

  HRESULT AddView(IServerDocumentView*) override { return S_OK; }
  HRESULT SetModified(bool modified) override { return Answer(FModified, modified); }
  HRESULT SetIsShown(bool shown) override { return Answer(FShown, shown); }
  HRESULT SetBeingClosed(bool beingClosed) override { return Answer(FBeingClosed, beingClosed); }
  HRESULT Focus() override { return S_OK; }
  // Reads the whole file; a file that cannot be read loads nothing and fails with its reason.
  HRESULT DoFileLoad(bool& loaded) override {
    loaded = false;
    return SafeCall([&] {
      std::string bytes, error;
      // Taken before reading: a change made while the file is read is seen as a change.
      const TDateTime date = FileDateOf(FFileName);
      if (!ReadWholeFile(FFileName, bytes, error, nullptr, kMaxDocumentBytes)) throw Exception(error);
      FText = std::move(bytes);
      if (FView) FView->Memo()->SetText(FText);
      FFileDate = date;
      FModified = false;
      loaded = true;
    });
  }
  // Writes the text to the file (this document's own when the name is empty).
  HRESULT DoFileSave(const std::string& fileName, bool& saved) override {
    saved = false;
    return SafeCall([&] {
      const std::string target = fileName.empty() ? FFileName : fileName;
      std::string error;
      if (!ReplaceFileAtomically(target, FText, 0644, error)) throw Exception(error);
      if (target == FFileName) {
        FModified = false;
        FFileDate = FileDateOf(FFileName);
      }
      saved = true;
    });
  }
  HRESULT SupportsReload(bool& supported) override { return Answer(supported, true); }
  HRESULT GetCanClose(bool& canClose) override { return Answer(canClose, !FModified); }
  // One view: the text, read-only.
  HRESULT GetCount(int32_t& viewCount) override { return Answer(viewCount, 1); }
  HRESULT GetFileName(std::string& fileName) override { return Answer(fileName, FFileName); }
  HRESULT SetFileName(const std::string& fileName, std::string& answer) override;
  HRESULT GetKind(std::string& kind) override { return Answer(kind, std::string(kDocumentKind)); }
  HRESULT GetModified(bool& modified) override { return Answer(modified, FModified); }
  HRESULT GetIsShown(bool& shown) override { return Answer(shown, FShown); }
  HRESULT GetBeingClosed(bool& beingClosed) override { return Answer(beingClosed, FBeingClosed); }
  HRESULT GetFileModifiedDate(TDateTime& date) override { return Answer(date, FFileDate); }
  HRESULT UpdateModifiedDate() override { return Answer(FFileDate, FileDateOf(FFileName)); }
  HRESULT GetServerModule(IServerModule** module) override;
  // The view is made on first request.
  HRESULT GetView(int32_t index, IServerDocumentView** view) override {
    if (Failed(NilOut(view)) || index != 0) return NilOut(view);
    return SafeCall([&] {
      if (!FView) FView = ComPtr<TDemoTextView>(new TDemoTextView(this, FText));
      *view = FView.Get();
      FView->AddRef();
    });
  }
  HRESULT GetViewByName(const std::string& name, IServerDocumentView** view) override {
    if (SameText(name, "TextView")) return GetView(0, view);
    return NilOut(view);
  }
  HRESULT NotifyViews(INotification*) override { return S_OK; }
  HRESULT GetSupportsOwnSave(bool& supported) override { return Answer(supported, false); }
  HRESULT GetContextHelpTopicName(std::string& topic) override { return Answer(topic, std::string()); }
  HRESULT SetFileModifiedDate(TDateTime) override { return S_OK; }
  HRESULT WarnIfOwnedByOther(int32_t, bool& owned) override { return Answer(owned, false); }
  HRESULT AcquireFileOwnership() override { return S_OK; }
  HRESULT ReleaseFileOwnership() override { return S_OK; }
  HRESULT ReleaseDataFileHandle() override { return S_OK; }
  HRESULT AcquireDataFileHandle() override { return S_OK; }
  HRESULT OwnsFile(bool& owns) override { return Answer(owns, true); }
  HRESULT DoSafeFileSave(const std::string& fileName, bool& saved) override { return DoFileSave(fileName, saved); }
  HRESULT DoSafeChangeFileNameAndSave(const std::string& newName, const std::string&, bool& saved) override {
    std::string answer;
    SetFileName(newName, answer);
    return DoFileSave(newName, saved);
  }
  // Plain text offers no snippets.
  HRESULT CreateSnippetFile(IServerDocumentView*, const std::string&, int32_t, bool, bool& created) override {
    return Answer(created, false);
  }
  HRESULT ZoomSnippetContents() override { return S_OK; }
  HRESULT GetSnippetView(IServerDocumentView** view) override { return NilOut(view); }
  HRESULT PlaceSnippet(const std::string&, IServerDocumentView*) override { return S_OK; }
  HRESULT CanPlaceSnippet(const std::string&, bool& canPlace) override { return Answer(canPlace, false); }
  HRESULT CanCreateSnippet(IServerDocumentView*, int32_t, bool, bool& canCreate) override {
    return Answer(canCreate, false);
  }
  HRESULT DocumentDirectoryChanged() override { return S_OK; }
  HRESULT GetDocumentModifiedDate(TDateTime& date) override { return Answer(date, TDateTime(0)); }

 private:
  TDemoTextModule* FModule;  // the module owns its documents
  std::string FFileName;
  std::string FText;
  bool FModified = false;
  bool FShown = false;
  bool FBeingClosed = false;
  TDateTime FFileDate = 0;
  ComPtr<TDemoTextView> FView;
};

class TDemoTextModule : public TDispatchObject, public IServerModule {
  ZEB_CLASS(TDemoTextModule, TDispatchObject, IServerModule)

 public:
  explicit TDemoTextModule(IClient* client) : FClient(client), FLauncher(kServerName) {
    FLauncher.RegisterCommand("OpenObject", [this](IServerDocumentView*, TTextBuffer& p) { OpenObject(p); }, {});
    FLauncher.RegisterCommand("CloseObject", [this](IServerDocumentView*, TTextBuffer& p) { CloseObject(p); }, {});
    FLauncher.RegisterCommand("HideObject", [this](IServerDocumentView*, TTextBuffer& p) { HideObject(p); }, {});
    FLauncher.RegisterCommand("ConfirmReloadDocuments",
                              [](IServerDocumentView*, TTextBuffer& p) { ConfirmReloadDocuments(p); }, {});
  }
  ~TDemoTextModule() override {
    for (const ComPtr<TTextDocument>& document : FDocuments) document->Detach();
  }

  HRESULT ApplicationIdle() override { return S_OK; }
  HRESULT ReceiveNotification(INotification*) override { return S_OK; }
  HRESULT CreateDocument(const std::string& kind, const std::string& fileName, IServerDocument** document) override {
    return CreateDocumentShowOrHide(kind, fileName, true, document);
  }
  HRESULT DestroyDocument(IServerDocument* document) override {
    return SafeCall([&] {
      std::erase_if(FDocuments, [&](const ComPtr<TTextDocument>& d) {
        if (static_cast<IServerDocument*>(d.Get()) != document) return false;
        d->Detach();
        return true;
      });
      DocumentsChanged();
    });
  }
  HRESULT GetClient(IClient** client) override {
    FClient.CopyTo(client);
    return S_OK;
  }
  HRESULT GetCommandLauncher(ICommandLauncher** launcher) override {
    *launcher = &FLauncher;
    return S_OK;
  }
  HRESULT GetDocumentCount(int32_t& count) override { return Answer(count, static_cast<int32_t>(FDocuments.size())); }
  HRESULT GetDocuments(int32_t index, IServerDocument** document) override {
    if (NilOut(document) != S_OK) return E_POINTER;
    if (index < 0 || index >= static_cast<int32_t>(FDocuments.size())) return E_INVALIDARG;
    *document = FDocuments[static_cast<size_t>(index)].Get();
    (*document)->AddRef();
    return S_OK;
  }
  HRESULT GetHandle(HMODULE& handle) override {
    return Answer(handle, GetModuleHandleOf(reinterpret_cast<const void*>(&LibraryMarker)));
  }
  HRESULT GetModuleName(std::string& name) override { return Answer(name, std::string(kServerName)); }
  HRESULT GetProcessControl(IProcessControl** control) override {
    *control = &FControl;
    return S_OK;
  }
  // The panel, once it is made.
  HRESULT GetViewCount(int32_t& count) override { return Answer(count, FPanel ? 1 : 0); }
  HRESULT GetViews(int32_t index, IServerView** view) override {
    if (NilOut(view) != S_OK) return E_POINTER;
    if (!FPanel || index != 0) return E_INVALIDARG;
    *view = FPanel.Get();
    (*view)->AddRef();
    return S_OK;
  }
  HRESULT CreateOptionsView(const std::string&, IDocumentOptionsView** view) override { return NilOut(view); }
  // The panel "Text Files" (any case); any other name gives none.
  HRESULT CreateServerView(const std::string& name, IServerView** view) override {
    if (NilOut(view) != S_OK) return E_POINTER;
    if (!SameText(name, kDemoTextPanelName)) return S_OK;
    return SafeCall([&] {
      if (!FPanel) {
        FPanel = ComPtr<TDemoTextPanel>(NewInstance<TDemoTextPanel>());
        DocumentsChanged();
      }
      *view = FPanel.Get();
      (*view)->AddRef();
    });
  }
  HRESULT CreateServerDocView(const std::string&, IServerDocument*, IServerDocumentView** view) override {
    return NilOut(view);
  }
  // The host lets the panel go: a later CreateServerView makes a new one.
  HRESULT RemoveServerView(IServerView* view) override {
    if (FPanel && view == static_cast<IServerView*>(FPanel.Get())) FPanel.Reset();
    return S_OK;
  }
  HRESULT AddServerView(IServerView*) override { return S_OK; }
  // Documents of the kind "TEXT" only; any other kind gives none.
  HRESULT CreateDocumentShowOrHide(const std::string& kind, const std::string& fileName, bool,
                                   IServerDocument** document) override {
    if (NilOut(document) != S_OK) return E_POINTER;
    if (!AsciiSameText(kind, kDocumentKind)) return S_OK;
    return SafeCall([&] {
      ComPtr<TTextDocument> created(NewInstance<TTextDocument>(this, fileName));
      FDocuments.push_back(created);
      *document = created.Get();
      (*document)->AddRef();
      DocumentsChanged();
    });
  }

  // With a host that has windows, the panel is made and handed to the host.
  void RegisterPanel() {
    ComPtr<IGUIManager> gui;
    OleCheck(FClient->GetGUIManager(gui.Put()));
    if (!gui) return;
    ComPtr<IServerView> panel;
    OleCheck(CreateServerView(kDemoTextPanelName, panel.Put()));
    OleCheck(FClient->AddServerView(panel.Get()));
  }

  // The panel follows the documents: their paths in the order they were opened.
  void DocumentsChanged() {
    if (!FPanel) return;
    std::vector<std::string> paths;
    for (const ComPtr<TTextDocument>& document : FDocuments) paths.push_back(document->FileName());
    FPanel->ShowDocuments(paths);
  }

 private:
  void OpenObject(TTextBuffer& parameters) {
    std::string escaped;
    if (!GetParameterValueFromString(parameters.Text(), "FileName", escaped)) return;  // LastWorkspace and others
    const std::string path = UnescapeParameterValue(escaped);
    if (path.empty()) throw Exception("OpenObject was given an empty file name");
    std::string bytes, error;
    if (!ReadWholeFile(path, bytes, error, nullptr, kMaxDocumentBytes)) {
      // The one word the user gets; the command's failure then goes to its caller without a box.
      if (!error.empty()) error[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(error[0])));
      ShowErrorBox(error + ".");
      throw Exception(error);
    }
    ComPtr<IServerDocument> document;
    OleCheck(FClient->OpenAndShowDocument(kDocumentKind, path, document.Put()));
    if (!document) throw Exception("The host opened no document for " + path);
    OleCheck(FClient->ShowDocument(document.Get()));
  }

  static void ConfirmReloadDocuments(TTextBuffer& parameters) {
    std::string answer, escaped;
    for (int n = 1; GetParameterValueFromString(parameters.Text(), "Document" + std::to_string(n), escaped); ++n) {
      const bool reload = ConfirmNoYes("The file " + UnescapeParameterValue(escaped) +
                                       " was changed by another program. Read it again?");
      SetParameterValueInString(answer, "Reload" + std::to_string(n), reload ? "True" : "False");
    }
    parameters.SetText(answer);
  }

  // The documents a command names: every document of the server for "ObjectKind=All", the listed
  // ones for "ObjectKind=DocumentList" (each once); false for any other object kind.
  bool CommandDocuments(const std::string& command, const std::string& parameters,
                        std::vector<ComPtr<IServerDocument>>& documents) {
    std::string kind;
    GetParameterValueFromString(parameters, "ObjectKind", kind);
    if (AsciiSameText(kind, "All")) {
      for (const ComPtr<TTextDocument>& document : FDocuments) documents.emplace_back(document.Get());
      return true;
    }
    if (!AsciiSameText(kind, "DocumentList")) return false;
    std::string escaped;
    for (int n = 1; GetParameterValueFromString(parameters, "Document" + std::to_string(n), escaped); ++n) {
      const std::string path = UnescapeParameterValue(escaped);
      // A document of this server under exactly that name first (Linux names differ by case),
      // else whichever open document the host finds under it.
      ComPtr<IServerDocument> document;
      for (const ComPtr<TTextDocument>& own : FDocuments)
        if (own->FileName() == path) document = ComPtr<IServerDocument>(own.Get());
      if (!document) OleCheck(FClient->FindOpenDocument(path, document.Put()));
      if (!document) throw Exception(command + " was given " + path + ", which is not an open document");
      // A document listed twice is acted on once.
      if (std::find(documents.begin(), documents.end(), document) == documents.end()) documents.push_back(document);
    }
    return true;
  }

  void CloseObject(TTextBuffer& parameters) {
    std::vector<ComPtr<IServerDocument>> documents;
    if (!CommandDocuments("CloseObject", parameters.Text(), documents)) return;
    for (const ComPtr<IServerDocument>& document : documents) {
      bool modified = false;
      OleCheck(document->GetModified(modified));
      if (modified) {
        parameters.SetText("Result=False");
        return;
      }
    }
    for (const ComPtr<IServerDocument>& document : documents) OleCheck(FClient->CloseDocument(document.Get()));
    parameters.SetText("Result=True");
  }

  void HideObject(TTextBuffer& parameters) {
    std::vector<ComPtr<IServerDocument>> documents;
    if (!CommandDocuments("HideObject", parameters.Text(), documents)) return;
    for (const ComPtr<IServerDocument>& document : documents) OleCheck(FClient->HideDocument(document.Get()));
    parameters.SetText("Result=True");
  }

  ComPtr<IClient> FClient;
  TCommandLauncher FLauncher;
  TProcessControl FControl;
  std::vector<ComPtr<TTextDocument>> FDocuments;
  ComPtr<TDemoTextPanel> FPanel;
};

HRESULT TTextDocument::SetFileName(const std::string& fileName, std::string& answer) {
  return SafeCall([&] {
    FFileName = fileName;
    answer = fileName;
    if (FModule) FModule->DocumentsChanged();
  });
}

HRESULT TTextDocument::GetServerModule(IServerModule** module) {
  if (NilOut(module) != S_OK) return E_POINTER;
  *module = FModule;
  if (FModule) FModule->AddRef();
  return S_OK;
}

}  // namespace

extern "C" ZEB_EXPORT IServerModule* ServerFactory(IClient* client) {
  if (!client) return nullptr;
  // This library's copy of the runtime reaches the host through the client it was given.
  SetClient(client);
  ComPtr<TDemoTextModule> module(NewInstance<TDemoTextModule>(client));
  if (Failed(SafeCall([&] { module->RegisterPanel(); }))) return nullptr;
  return static_cast<IServerModule*>(module.Detach());
}
