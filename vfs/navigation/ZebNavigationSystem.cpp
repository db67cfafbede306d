/*
 * Carries an address from its written form to a provider, a document or a command. NavigateEx
 * clears its outputs and runs DoNavigateEx, which maps the whole address first, then lets
 * DoParseAddress expand macros, look up help files and split the result, and then fills in server
 * names for feature parameters. With a protocol, the address goes to the provider registered for
 * it; without one, the file's existence and its extension choose between opening a document,
 * sending a command and asking the providers. Providers and special strings sit in two vectors
 * whose registration order decides which entry is found or asked first. Most public methods run
 * their work inside SafeCall and return its status, while the private ones raise failures through
 * OleCheck.
 */
#include "vfs/navigation/ZebNavigationSystem.h"

#include <algorithm>
#include <string_view>

#include "catalog/ServerRecords.h"
#include "common/RT_ApiImports.h"
#include "platform/SafeCall.h"
#include "common/RT_PDFViewer.h"
#include "base/RT_Text.h"
#include "common/RT_TextBuffer.h"
#include "common/Rt_Locations.h"
#include "common/Rt_Param.h"
#include "common/rt_FileUtil.h"
#include "vfs/VFSRoutines.h"

namespace {

// ---- Text helpers ---------------------------------------------------------------------------------

// Position of an ASCII pattern in the text, letters compared without regard to case (the bytes of
// other characters never match an ASCII letter).
size_t FindAsciiNoCase(std::string_view text, std::string_view pattern, size_t from = 0) {
  // An empty pattern counts as not found; otherwise it would match at every position and
  // ReplaceAllAsciiNoCase would never finish.
  if (pattern.empty() || pattern.size() > text.size()) return std::string_view::npos;
  for (size_t i = from; i + pattern.size() <= text.size(); ++i)
    if (AsciiSameText(text.substr(i, pattern.size()), pattern)) return i;
  return std::string_view::npos;
}

// The search resumes behind the inserted value, so a value that contains the pattern is not
// expanded again. Replacing "%a%" with "x%A%" in "%a%b" gives "x%A%b" and stops there.
void ReplaceAllAsciiNoCase(std::string& text, std::string_view pattern, const std::string& value) {
  size_t at = FindAsciiNoCase(text, pattern);
  while (at != std::string::npos) {
    text.replace(at, pattern.size(), value);
    at = FindAsciiNoCase(text, pattern, at + value.size());
  }
}

bool EndsWithAsciiNoCase(std::string_view text, std::string_view suffix) {
  // The size test must come first: with a longer suffix the unsigned subtraction would wrap
  // around.
  return text.size() >= suffix.size() && AsciiSameText(text.substr(text.size() - suffix.size()), suffix);
}

// An empty folder stays empty, since a lone "/" would turn a relative name into one at the root.
std::string WithTrailingSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder;
}

// ---- Macros ----------------------------------------------------------------------------------------

struct TMacro {
  const char* Name;
  std::string (*Folder)();
};

// ExpandMacros works through this table from top to bottom on the same text, so a folder that
// itself contains a later macro gets that one expanded too. The closing "%" belongs to the name,
// which keeps "%Library%" from matching inside "%LibraryEDIF%". The folder function is called only
// for a macro that occurs in the text.
const TMacro kMacros[] = {
    {"%Examples%", SpecialFolder_DesignExamples},
    {"%Help%", SpecialFolder_KorvanHelp},
    {"%MyDesigns%", SpecialFolder_MyDesigns},
    {"%DesignTemplates%", SpecialFolder_DesignTemplates},
    {"%DesignExamples%", SpecialFolder_DesignExamples},
    {"%LocalApplicationData%", SpecialFolder_KorvanLocalApplicationData},
    {"%AllUserApplicationData%", SpecialFolder_KorvanAllUserApplicationData},
    {"%ApplicationData%", SpecialFolder_KorvanApplicationData},
    {"%QuilletApplicationData%", SpecialFolder_KorvanQuilletApplicationData},
    {"%BenchPilot%", GetProgramFolder},
    {"%System%", SpecialFolder_KorvanSystem},
    {"%SystemButtons%", SpecialFolder_KorvanSystemButtons},
    {"%SystemDocumentImages%", SpecialFolder_KorvanSystemDocumentImages},
    {"%SystemNavImages%", SpecialFolder_SystemNavImages},
    {"%SystemNavPages%", SpecialFolder_SystemNavPages},
    {"%SystemTemplates%", SpecialFolder_KorvanSystemTemplates},
    {"%Scripts%", SpecialFolder_Scripts},
    {"%Library%", SpecialFolder_KorvanLibrary},
    {"%LibraryIntegrated%", SpecialFolder_LibraryIntegrated},
    {"%LibraryEDIF%", SpecialFolder_KorvanLibraryEDIF},
    {"%LibraryVHDL%", SpecialFolder_LibraryVHDL},
    {"%LibraryVHDLModels%", SpecialFolder_LibraryVHDLModels},
    {"%ConstraintFiles%", SpecialFolder_KorvanConstraintFiles},
    {"%DeviceImages%", SpecialFolder_DeviceImages},
    {"%MyDocuments%", SpecialFolder_MyDocuments},
};

// A callback's replacements per special string are bounded, so that no callback can keep the
// expansion going for ever.
constexpr int kMaxSpecialStringReplacements = 10000;

// ---- Commands --------------------------------------------------------------------------------------

constexpr int32_t kOpenObjectAnswerCapacity = 256;

// Sends "Workfield:OpenObject" at once with the "Filename" parameter. The value goes in through the
// parameter-string writer; a "|" in it first takes the value escape, so that the value can never add
// a parameter.
void SendOpenObject(const std::string& fileName) {
  ComPtr<IClient> client = GetClient();
  if (!client) return;
  std::string parameters;
  SetParameterValueInString(parameters, "Filename",
                            fileName.find('|') != std::string::npos ? EscapeParameterValue(fileName) : fileName);
  // The answer has room for 256 characters; longer parameters get room for themselves, never a cut.
  const int32_t length = static_cast<int32_t>(Utf8Length(parameters));
  // The capacity is the larger of 256 and the length plus one: 20 characters of parameters get
  // 256, 300 characters get 301.
  TTextBuffer buffer(std::max(kOpenObjectAnswerCapacity, length + 1), parameters);
  ComPtr<IServerDocumentView> view;
  OleCheck(client->GetCurrentView(view.Put()));
  RunServerProcess("Workfield:OpenObject", buffer, view.Get());
}

// Paths of these kinds are opened with the "Workfield:OpenObject" command in OpenFilePath; other
// kinds are opened as documents.
bool IsProjectKind(const std::string& kind) {
  for (const char* project : {"FPGAPROJECT", "COREPROJECT", "EMBEDDEDPROJECT", "PCBPROJECT", "SCRIPTPROJECT"})
    if (SameText(kind, project)) return true;
  return false;
}

bool FileExistsOnDisk(const std::string& path) { return !path.empty() && FileExists(path); }

}  // namespace

// ---------------------------------------------------------------------------------------------

bool MayRunFromAddress(const std::string& protocol, const std::string& path) {
  if (!SameText(protocol, "ZebProcess")) return true;
  std::string process;
  // The separators go before the ending is tested, so "Demo:Show_URL/" is judged as
  // "Demo:Show_URL" and may run, while "Demo:Show" may not.
  for (char c : path)
    if (c != '/' && c != '?') process += c;
  return !process.empty() && EndsWithAsciiNoCase(process, "_URL");
}

ComPtr<INavigationSystem> CreateNavigationSystem() {
  ComPtr<TZebNavigationSystem> system(NewInstance<TZebNavigationSystem>());
  return ComPtr<INavigationSystem>(system.Get());
}

TZebNavigationSystem::~TZebNavigationSystem() {
  // Providers get no release call: their servers may be gone by now.
  for (auto& entry : FProtocolHandlers) entry.second->Provider.Detach();
}

// The handle is the address of the TProtocolInfo, which the list owns. It stays the same while the
// vector grows, because only the unique_ptr moves, and it ends with UnregisterProtocolHandler or
// with this object. A protocol may be registered more than once; FindHandler then returns the
// earliest entry.
HRESULT TZebNavigationSystem::RegisterProtocolHandler(const std::string& protocol, INavigationProvider* provider,
                                                      void*& info) {
  info = nullptr;
  return SafeCall([&] {
    FProtocolHandlers.emplace_back(protocol, std::make_unique<TProtocolInfo>(provider));
    info = FProtocolHandlers.back().second.get();
  });
}

// The handle is only compared, not dereferenced, so one that matches no entry changes nothing. The
// protocol must also equal the registered text exactly, including case, although FindHandler
// ignores case; on a mismatch the registration stays.
HRESULT TZebNavigationSystem::UnregisterProtocolHandler(const std::string& protocol, void* info) {
  return SafeCall([&] {
    for (auto it = FProtocolHandlers.begin(); it != FProtocolHandlers.end(); ++it) {
      if (it->second.get() == info) {
        if (it->first == protocol) FProtocolHandlers.erase(it);
        return;
      }
    }
  });
}

HRESULT TZebNavigationSystem::RegisterSpecialURLString(const std::string& text, TSpecialURLStringCallback callback) {
  return SafeCall([&] { FSpecialURLStrings.push_back({text, callback}); });
}

// Only the first entry whose text matches, in any case, is considered, and it goes only if its
// callback is the same one. Otherwise the list stays as it is.
HRESULT TZebNavigationSystem::UnregisterSpecialURLString(const std::string& text,
                                                         TSpecialURLStringCallback callback) {
  return SafeCall([&] {
    for (auto it = FSpecialURLStrings.begin(); it != FSpecialURLStrings.end(); ++it) {
      if (SameText(it->Text, text)) {
        if (it->Callback == callback) FSpecialURLStrings.erase(it);
        return;
      }
    }
  });
}

std::string TZebNavigationSystem::ExpandMacros(const std::string& address) const {
  std::string text = address;
  for (const TMacro& macro : kMacros)
    if (FindAsciiNoCase(text, macro.Name) != std::string::npos) {
      const std::string folder = macro.Folder();
      // The added separator lets an address continue directly after the macro: with the folder
      // "/k/Help", "%Help%index.htm" becomes "/k/Help/index.htm". A macro whose folder is empty
      // simply disappears from the text.
      ReplaceAllAsciiNoCase(text, macro.Name, folder.empty() ? folder : WithTrailingSeparator(folder));
    }

  if (text.find("%BuildVersion%") != std::string::npos) {
    std::string version = GetClientVersion();
    const size_t blank = version.find(' ');
    // Drops everything up to and including the first blank, so "Name 1.2.3" yields "1.2.3"; a
    // version without a blank is used whole.
    if (blank != std::string::npos) version.erase(0, blank + 1);
    ReplaceAllAsciiNoCase(text, "%BuildVersion%", version);
  }

  // Strings are handled in registration order, so a later one also sees what earlier callbacks
  // inserted. The loop walks FSpecialURLStrings itself, so a callback must not register or
  // unregister strings.
  for (const TSpecialURLString& special : FSpecialURLStrings) {
    // An empty text would be found at position 0 on every pass.
    if (special.Text.empty() || !special.Callback) continue;
    for (int replaced = 0; replaced < kMaxSpecialStringReplacements; ++replaced) {
      // The match is case-sensitive and starts from the front each time. The callback runs once
      // per occurrence, so two occurrences may receive different values.
      const size_t at = text.find(special.Text);
      if (at == std::string::npos) break;
      std::string value;
      special.Callback(value);
      text.replace(at, special.Text.size(), value);
      // A value holding its own string is taken as it is: replacing again would never end.
      if (value.find(special.Text) != std::string::npos) break;
    }
  }
  return text;
}

void TZebNavigationSystem::DoExpandAddress(std::string& address) const {
  // What follows the first "::" is the topic inside a help file. If "guide.chm" is found only in a
  // help folder "/k/Help/", then "guide.chm::/intro.htm" becomes
  // "mk:@MSITStore:/k/Help/guide.chm::/intro.htm".
  const size_t separator = address.find("::");
  std::string file = separator == std::string::npos ? address : address.substr(0, separator);
  const std::string topic = separator == std::string::npos ? std::string() : address.substr(separator + 2);
  const std::string extension = VFS_ExtractFileExt(file);

  // The name alone (relative to the current folder) when it exists, else the help folder's file.
  auto locate = [](const std::string& path) {
    // The folder part of the path is dropped for both lookups; the path as given comes back only
    // when neither place has the file.
    const std::string name = VFS_ExtractFileName(path);
    if (FileExistsOnDisk(name)) return name;
    const std::string helpFile = SpecialFolder_KorvanHelp() + name;
    if (FileExistsOnDisk(helpFile)) return helpFile;
    return path;
  };

  if (AsciiSameText(extension, ".chm")) {
    file = locate(file);
    // When the file is not found the address stays as written.
    if (FileExistsOnDisk(file)) address = "mk:@MSITStore:" + file + "::" + topic;
  } else if (AsciiSameText(extension, ".pdf") && FindAsciiNoCase(address, "http:") != 0 &&
             FindAsciiNoCase(address, "https:") != 0 && FindAsciiNoCase(address, "ftp:") != 0) {
    // Web and FTP addresses are excluded above because a local file that merely shares the name
    // would otherwise replace them.
    const std::string located = locate(address);
    if (FileExistsOnDisk(located)) address = located;
  }
}

void TZebNavigationSystem::DoParseAddress(const std::string& address, std::string& protocol, std::string& path,
                                          std::string& parameters) const {
  // Expansion comes before the split, so a macro or special string may supply the protocol, the
  // "?" or the parameters as well as a part of the path.
  std::string text = ExpandMacros(address);
  DoExpandAddress(text);
  protocol.clear();
  const size_t scheme = text.find("://");
  std::string rest = text;
  if (scheme != std::string::npos) {
    protocol = text.substr(0, scheme);
    rest = text.substr(scheme + 3);
  }
  const size_t question = rest.find('?');
  path = rest.substr(0, question);
  parameters = question == std::string::npos ? std::string() : rest.substr(question + 1);
  if (!path.empty() && path.back() == '/') path.pop_back();
}

// The outputs are cleared before the address is read, so the address must not be the same string
// as one of them.
HRESULT TZebNavigationSystem::ParseAddress(const std::string& address, std::string& protocol, std::string& path,
                                           std::string& parameters) {
  protocol.clear();
  path.clear();
  parameters.clear();
  return SafeCall([&] { DoParseAddress(address, protocol, path, parameters); });
}

// For callers that want one form: a second form that the provider hands out is released when this
// returns.
HRESULT TZebNavigationSystem::Navigate(IInterface* context, std::string& address, IExternalForm** form,
                                       bool& handled) {
  ComPtr<IExternalForm> second;
  return NavigateEx(context, address, form, second.Put(), handled);
}

HRESULT TZebNavigationSystem::ExpandAddress(std::string& address) {
  return SafeCall([&] { DoExpandAddress(address); });
}

// The lookup key is the address exactly as given, before macros are expanded, and a mapped address
// is not mapped again. Without a client, product information or a value, the address comes back
// unchanged.
std::string TZebNavigationSystem::DoMapAddress(const std::string& address) const {
  ComPtr<IClient> client = GetClient();
  if (!client) return address;
  ComPtr<IProductInfo> info;
  OleCheck(client->GetProductInfo(info.Put()));
  if (!info) return address;
  std::string mapped;
  OleCheck(info->ProductInfoGetValue("URLMapping", address, mapped));
  return mapped.empty() ? address : mapped;
}

HRESULT TZebNavigationSystem::MapAddress(const std::string& address, std::string& mapped) {
  mapped.clear();
  return SafeCall([&] { mapped = DoMapAddress(address); });
}

// Calls nest: after two calls, history is enabled again only after two calls of EnableHistory.
// GetHistoryEnabled tests for exactly zero, so the calls must be paired.
HRESULT TZebNavigationSystem::DisableHistory() {
  ++FDisableHistoryCount;
  return S_OK;
}

HRESULT TZebNavigationSystem::EnableHistory() {
  --FDisableHistoryCount;
  return S_OK;
}

HRESULT TZebNavigationSystem::GetHistoryEnabled(bool& enabled) {
  enabled = FDisableHistoryCount == 0;
  return S_OK;
}

std::string TZebNavigationSystem::SubstituteFeatures(const std::string& parameters) {
  TParameterList list;
  list.SetState_FromString(parameters);
  ComPtr<IClient> client = GetClient();
  for (int i = 0; i < list.Count(); ++i) {
    TParameter* parameter = list.Items(i);
    const std::string& value = parameter->Value();
    // The length test keeps a lone "%" from counting as both the opening and the closing mark.
    if (!client || value.size() < 2 || value.front() != '%' || value.back() != '%') continue;
    ComPtr<IServerRecord> record;
    // A feature that no server answers for keeps its written value, for example "%Feature%".
    if (Failed(client->GetServerRecordByFeature(value.substr(1, value.size() - 2), record.Put())) || !record)
      continue;
    std::string name;
    OleCheck(record->GetName(name));
    parameter->SetValue(name);
  }
  std::string text;
  list.GetState_ToString(text);
  return text;
}

// The name may also be a file extension with its dot: DoNavigateEx looks up the extension here
// when the address has no protocol.
TProtocolInfo* TZebNavigationSystem::FindHandler(const std::string& protocol) const {
  for (const auto& entry : FProtocolHandlers)
    if (SameText(entry.first, protocol)) return entry.second.get();
  return nullptr;
}

void TZebNavigationSystem::CallHandler(TProtocolInfo* info, const std::string& protocol, const std::string& path,
                                       const std::string& parameters, IInterface* context, IExternalForm** form,
                                       IExternalForm** secondForm, bool& handled) {
  // Reset on each call, so an answer from an earlier provider cannot pass for this one's.
  handled = false;
  if (!info || !info->Provider) return;
  // DoNavigateEx may ask several providers in turn with the same form pointers. A form left by one
  // that declined is released here, before the next could overwrite the pointer and lose the
  // reference.
  if (form && *form) {
    (*form)->Release();
    *form = nullptr;
  }
  if (secondForm && *secondForm) {
    (*secondForm)->Release();
    *secondForm = nullptr;
  }
  OleCheck(info->Provider->NavigateTo(protocol, path, parameters, context, form, secondForm, handled));
}

void TZebNavigationSystem::OpenFilePath(const std::string& path, const std::string& parameters) {
  ComPtr<IClient> client = GetClient();
  if (!client) return;
  std::string kind;
  OleCheck(client->GetDocumentKindOfPath(path, kind));
  if (IsProjectKind(kind)) {
    SendOpenObject(path);
    return;
  }
  ComPtr<IServerDocument> document;
  OleCheck(client->OpenAndShowDocument(kind, path, document.Put()));
  if (!document) return;
  ComPtr<IServerDocumentView> view;
  std::string viewName;
  // A "ViewName" parameter selects the view; without it the first view is used, if the document
  // has one. The whole parameter string, "ViewName" included, then goes to that view as its state.
  if (GetParameterValueFromString(parameters, "ViewName", viewName)) {
    OleCheck(document->GetViewByName(viewName, view.Put()));
  } else {
    int32_t count = 0;
    OleCheck(document->GetCount(count));
    if (count > 0) OleCheck(document->GetView(0, view.Put()));
  }
  if (view) OleCheck(view->SetViewState(parameters));
}

void TZebNavigationSystem::DoNavigateEx(IInterface* context, std::string& address, IExternalForm** form,
                                        IExternalForm** secondForm, bool& handled) {
  if (address.empty()) return;
  // The mapped address is written back, so the caller sees the mapping but not the expanded
  // macros.
  address = DoMapAddress(address);

  std::string protocol, path, written;
  DoParseAddress(address, protocol, path, written);
  // Both forms are kept: providers and the parameter receiver get the substituted text, while
  // opened files and the raw receiver get it as written.
  const std::string parameters = SubstituteFeatures(written);

  if (!protocol.empty()) {
    // Stays false without a context, or when the context does not offer ITypedAddressContext, so
    // such addresses must pass MayRunFromAddress.
    bool typedByUser = false;
    if (context) {
      ComPtr<ITypedAddressContext> typed;
      if (Succeeded(context->QueryInterface(ITypedAddressContext::IID, typed.PutVoid())) && typed)
        typed->GetTypedByUser(typedByUser);
    }
    if (!typedByUser && !MayRunFromAddress(protocol, path)) return;
    CallHandler(FindHandler(protocol), protocol, path, parameters, context, form, secondForm, handled);
  } else {
    const std::string extension = VFS_ExtractFileExt(path);
    auto extensionIs = [&](const char* candidate) { return AsciiSameText(extension, candidate); };
    // Existing files of these five types are left to the branches below instead of being opened as
    // documents.
    if (VFS_FileExists(path) && !extensionIs(".PDF") && !extensionIs(".HTM") && !extensionIs(".HTML") &&
        !extensionIs(".DOC") && !extensionIs(".DOCX")) {
      // OpenFilePath expects "|" between parameters, so "ViewName=Main;Zoom=2" becomes
      // "ViewName=Main|Zoom=2".
      std::string fileParameters = written;
      for (char& c : fileParameters)
        if (c == ';') c = '|';
      OpenFilePath(path, fileParameters);
      handled = true;
    } else if (extensionIs(".pdf")) {
      OpenPDFAtPage(path, 1);
      return;
    } else if (extensionIs(".doc") || extensionIs(".docx")) {
      SendOpenObject(TrimText(address));
      // The check for an empty extension keeps a provider registered under an empty name from
      // taking every path without an extension.
      return;
    } else if (TProtocolInfo* info = FindHandler(extension); info && !extension.empty()) {
      CallHandler(info, protocol, path, parameters, context, form, secondForm, handled);
    } else {
      // Providers are asked in registration order until one reports the address as handled. One
      // that declines must not have changed the registrations meanwhile, since the loop continues
      // over the same vector.
      for (const auto& entry : FProtocolHandlers) {
        // MayRunFromAddress is asked only in the protocol branch, so an address without a protocol
        // is not offered to "ZebProcess".
        if (SameText(entry.first, "ZebProcess")) continue;
        CallHandler(entry.second.get(), protocol, path, parameters, context, form, secondForm, handled);
        if (handled) break;
      }
    }
  }

  // A form may implement either receiver, both or neither; the substituted parameters are
  // delivered before the raw ones.
  if (handled && form && *form) {
    ComPtr<INavigationParameterReceiver> receiver;
    if (Succeeded((*form)->QueryInterface(INavigationParameterReceiver::IID, receiver.PutVoid())) && receiver)
      OleCheck(receiver->SetParameters(parameters));
    ComPtr<INavigationRawParameterReceiver> rawReceiver;
    if (Succeeded((*form)->QueryInterface(INavigationRawParameterReceiver::IID, rawReceiver.PutVoid())) &&
        rawReceiver)
      OleCheck(rawReceiver->SetRawParameters(written));
  }
}

HRESULT TZebNavigationSystem::NavigateEx(IInterface* context, std::string& address, IExternalForm** form,
                                         IExternalForm** secondForm, bool& handled) {
  // The outputs must be cleared before any provider is called, because CallHandler releases
  // whatever non-null form it finds. A form the caller already holds in these pointers is
  // overwritten without a release.
  handled = false;
  if (form) *form = nullptr;
  if (secondForm) *secondForm = nullptr;
  return SafeCall([&] { DoNavigateEx(context, address, form, secondForm, handled); });
}
