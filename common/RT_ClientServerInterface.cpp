/*
 * Turns option values into display texts and back, wraps and unwraps feature server names, keeps
 * the process-wide client pointer, names documents for display, and implements the notification
 * objects. SetClient stores the pointer that GetClient hands out; GetWorkspace and
 * GetDocumentDisplayName both go through GetClient, so they take their no-client path until it has
 * been set. Each notification gets its code and payload in its constructor, and its getters copy
 * those fields out through three small helpers. The kinds built on TNotificationWithCode share its
 * code field and type text, while TTypedNotification keeps its own.
 */
#include "common/RT_ClientServerInterface.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <new>
#include <utility>

#include "platform/SafeCall.h"
#include "base/RT_Text.h"

// ---------------------------------------------------------------------------------------------
// Enumerations

namespace {
// Indexed by the enumerator's value, so the order must stay that of TDocumentsBarGrouping: 0
// dbgNone, 1 dbgByDocKind, 2 dbgByProject.
constexpr std::array<const char*, 3> kDocumentsBarGroupingTexts = {"None", "By Document Kind", "By Project"};
// Same order as TConfirmationOption, from coNever at 0 to coAlways at 3. A new enumerator needs
// its text at the matching position.
constexpr std::array<const char*, 4> kConfirmationOptionTexts = {"Never", "AskFirst", "AskIfModified", "Always"};

// N is deduced from the table, so the range check follows the table's length by itself.
template <size_t N>
std::string OrdinalText(const std::array<const char*, N>& texts, int32_t value, const char* typeName) {
  // An int32_t enumeration can carry a number that has no enumerator. With the three grouping
  // texts, 2 gives "By Project" and 3 raises EConvertError.
  if (value < 0 || static_cast<size_t>(value) >= N)
    throw EConvertError(std::to_string(value) + " is not a valid " + typeName + " value");
  return texts[static_cast<size_t>(value)];
}

// Index of the first text equal to the given one without regard to case; -1 when none.
template <size_t N>
int IndexOfText(const std::array<const char*, N>& texts, const std::string& text) {
  for (size_t i = 0; i < N; ++i)
    if (SameText(texts[i], text)) return static_cast<int>(i);
  return -1;
}
}  // namespace

std::string DocumentsBarGroupingToText(TDocumentsBarGrouping value) {
  return OrdinalText(kDocumentsBarGroupingTexts, value, "TDocumentsBarGrouping");
}

std::string ConfirmationOptionToText(TConfirmationOption value) {
  return OrdinalText(kConfirmationOptionTexts, value, "TConfirmationOption");
}

TDocumentsBarGrouping TextToDocumentsBarGrouping(const std::string& text) {
  // The Boolean spellings are not in the table, so they must be handled before the lookup;
  // otherwise "True" would end as unknown text and give dbgNone.
  if (text == "1" || SameText(text, "True")) return dbgByDocKind;
  if (text == "0" || SameText(text, "False")) return dbgNone;
  int index = IndexOfText(kDocumentsBarGroupingTexts, text);
  // The table position is the enumerator: "by project" is found at 2 and becomes dbgByProject.
  return index < 0 ? dbgNone : static_cast<TDocumentsBarGrouping>(index);
}

TConfirmationOption TextToConfirmationOption(const std::string& text) {
  int index = IndexOfText(kConfirmationOptionTexts, text);
  // "askfirst" is found at 1 and gives coAskFirst; the -1 for unknown text must not reach the
  // cast.
  return index < 0 ? coAskIfModified : static_cast<TConfirmationOption>(index);
}

// ---------------------------------------------------------------------------------------------
// Feature server names

std::string MakeFeatureServerName(const std::string& feature) { return "%" + feature + "%"; }

// The empty test comes first because front() and back() need at least one character.
bool IsFeatureServerName(const std::string& name) {
  return !name.empty() && name.front() == '%' && name.back() == '%';
}

// Emptiness is tested again after the trailing sign is gone: a lone "%" is already empty by then.
// "%Sim%" gives "Sim", and "%%Sim%%" gives "%Sim%", as one sign goes from each end.
std::string ExtractFeatureName(const std::string& name) {
  std::string result = name;
  if (!result.empty() && result.back() == '%') result.pop_back();
  if (!result.empty() && result.front() == '%') result.erase(0, 1);
  return result;
}

// ---------------------------------------------------------------------------------------------
// The process-wide client

namespace {
// A plain pointer that holds no reference, so it does not keep the client alive; whoever set it
// must store nil before the client goes.
std::atomic<IClient*> gClient{nullptr};
}

// The acquire load pairs with the release store in SetClient: a thread that sees the pointer also
// sees what was written before it was stored.
ComPtr<IClient> GetClient() { return ComPtr<IClient>(gClient.load(std::memory_order_acquire)); }

void SetClient(IClient* client) { gClient.store(client, std::memory_order_release); }

// The out-parameter is cleared before the client is looked up, so the E_FAIL return also leaves
// nil behind.
HRESULT GetWorkspace(IZebWorkSpace** workspace) {
  if (!workspace) return E_POINTER;
  *workspace = nullptr;
  ComPtr<IClient> client = GetClient();
  if (!client) return E_FAIL;
  HRESULT status = client->GetWorkspace(workspace);
  if (Failed(status)) *workspace = nullptr;  // a failing call owns nothing it may have left there
  return status;
}

// ---------------------------------------------------------------------------------------------
// Display name of a document

namespace {
// Both separators count, whichever comes last: "C:\work/main.sch" gives "main.sch". A path that
// ends in a separator gives an empty text.
std::string FileNameWithoutFolders(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

std::string GetDocumentDisplayName(IServerDocument* document) {
  if (!document) return {};

  ComPtr<IDocumentLinkInfo> linkInfo;
  if (Supports(document, linkInfo)) {
    std::string caption;
    OleCheck(linkInfo->GetCaption(caption));
    // An empty caption is no answer; the name is then derived from the file name.
    if (!caption.empty()) return caption;
  }

  std::string fileName;
  OleCheck(document->GetFileName(fileName));

  // Without a client or a navigation system the address cannot be parsed, and the name falls back
  // to the last part of the file name.
  if (ComPtr<IClient> client = GetClient()) {
    ComPtr<INavigationSystem> navigation;
    OleCheck(client->GetNavigationSystem(navigation.Put()));
    if (navigation) {
      std::string protocol, path, parameters;
      OleCheck(navigation->ParseAddress(fileName, protocol, path, parameters));
      if (SameText(protocol, "ZEB")) return path;
    }
  }
  return FileNameWithoutFolders(fileName);
}

// ---------------------------------------------------------------------------------------------
// Notifications

namespace {
// The lambda returns a second counted reference, so the notification keeps its own while the
// caller receives one.
template <class T>
HRESULT CopyInterface(const ComPtr<T>& source, T** out) {
  return SafeCallInterface(out, [&] { return source; });
}

// Copying a string can run out of memory and throw, so it runs inside SafeCallText to keep the
// exception from crossing the interface.
HRESULT CopyText(const std::string& source, std::string& out) {
  return SafeCallText(out, [&] { return source; });
}

// Copying an integer cannot throw, so no wrapper is needed.
HRESULT CopyValue(int32_t source, int32_t& out) {
  out = source;
  return S_OK;
}
}  // namespace

TNotificationWithCode::TNotificationWithCode(int32_t code) : FCode(code) {}

HRESULT TNotificationWithCode::GetNotificationType(std::string& type) {
  return SafeCallText(type, [&] {
    if (!FType.empty()) return FType;
    // Walks from the object's own class towards its ancestors and stops at the first class that
    // lists interfaces, so a derived kind's interface wins over those of its base.
    for (const TClassDescriptor* cls = &ClassDescriptor(); cls; cls = cls->Parent)
      if (cls->InterfaceCount > 0) return GUIDToString(cls->Interfaces[cls->InterfaceCount - 1].IID);
    return GUIDToString(INotification::IID);
  });
}

HRESULT TNotificationWithCode::GetNotificationCode(int32_t& code) { return CopyValue(FCode, code); }

HRESULT TNotificationWithCode::GetNotificationData(IInterface** data) { return CopyInterface(FData, data); }

// Holds a counted reference, so the document object outlives the notification. The old file name
// stays empty.
TDocumentNotification::TDocumentNotification(int32_t code, IServerDocument* document)
    : TNotificationWithCode(code), FServerDocument(document) {
  SetNotificationType("korvan.zeb.document");
}

// The generated file's name is stored where GetOldFileName reads it, and there is no server
// document to hand out.
TDocumentNotification::TDocumentNotification(int32_t code, const std::string& fileName)
    : TNotificationWithCode(code), FFileName(fileName) {
  SetNotificationType("korvan.zeb.document");
}

TDocumentNotification::TDocumentNotification(int32_t code, const std::string& oldFileName,
                                             IServerDocument* document)
    : TNotificationWithCode(code), FServerDocument(document), FFileName(oldFileName) {
  SetNotificationType("korvan.zeb.document");
}

// Answers the same field as GetNotificationCode, so receivers get one code through either
// interface.
HRESULT TDocumentNotification::GetCode(int32_t& code) { return CopyValue(FCode, code); }

HRESULT TDocumentNotification::GetServerDocument(IServerDocument** document) {
  return CopyInterface(FServerDocument, document);
}

HRESULT TDocumentNotification::GetOldFileName(std::string& fileName) { return CopyText(FFileName, fileName); }

TViewNotification::TViewNotification(int32_t code) : TNotificationWithCode(code) {
  SetNotificationType("korvan.zeb.view");
}

HRESULT TViewNotification::GetCode(int32_t& code) { return CopyValue(FCode, code); }

// The window handle is stored as a plain value; the notification neither owns nor closes it.
TDocumentFormNotification::TDocumentFormNotification(int32_t code, HWND handle)
    : TNotificationWithCode(code), FHandle(handle) {
  SetNotificationType("korvan.zeb.documentform");
}

HRESULT TDocumentFormNotification::GetCode(int32_t& code) { return CopyValue(FCode, code); }

HRESULT TDocumentFormNotification::GetHandle(HWND& handle) {
  handle = FHandle;
  return S_OK;
}

// The name comes before the code here, the reverse of the other kinds derived from
// TNotificationWithCode.
TModuleNotification::TModuleNotification(const std::string& moduleName, int32_t code)
    : TNotificationWithCode(code), FModuleName(moduleName) {
  SetNotificationType("korvan.zeb.module");
}

HRESULT TModuleNotification::GetCode(int32_t& code) { return CopyValue(FCode, code); }

HRESULT TModuleNotification::GetModuleName(std::string& name) { return CopyText(FModuleName, name); }

TSystemNotification::TSystemNotification(int32_t code) : TNotificationWithCode(code) {
  SetNotificationType("korvan.zeb.system");
}

HRESULT TSystemNotification::GetCode(int32_t& code) { return CopyValue(FCode, code); }

TKorvanPortalNotification::TKorvanPortalNotification(int32_t code, const std::string& applicationName)
    : TNotificationWithCode(code), FApplicationName(applicationName) {
  SetNotificationType("korvan.zeb.portal");
}

HRESULT TKorvanPortalNotification::GetCode(int32_t& code) { return CopyValue(FCode, code); }

HRESULT TKorvanPortalNotification::GetApplicationName(std::string& name) {
  return CopyText(FApplicationName, name);
}

TTypedNotification::TTypedNotification(const std::string& type, IInterface* data, int32_t code)
    : FType(type), FData(data), FCode(code) {}

// Gives the constructor's text as it stands, even when empty; there is no GUID fallback as in
// TNotificationWithCode.
HRESULT TTypedNotification::GetNotificationType(std::string& type) { return CopyText(FType, type); }

HRESULT TTypedNotification::GetNotificationCode(int32_t& code) { return CopyValue(FCode, code); }

HRESULT TTypedNotification::GetNotificationData(IInterface** data) { return CopyInterface(FData, data); }
