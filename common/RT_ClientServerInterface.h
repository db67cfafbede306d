// The contract between the host and its servers: the GUID interfaces both sides talk through, the
// notification objects the application object broadcasts, the process-wide client reference, the
// option enumerations with their texts, feature server names and the display name of a document.
//
// Binary rules (every interface below keeps them):
// - pure virtual, single inheritance from IInterface or the named parent, no virtual destructor, so
//   the vtable order is the slot order (slots 0 to 2 are IInterface's; the own operations follow);
// - every operation answers an HRESULT and gives its results through out-parameters; no exception
//   leaves an implementation: it catches, clears its outputs and answers the failure;
// - texts are UTF-8: in as `const std::string&`, out through `std::string&`;
// - interfaces go out AddRef'ed through `T**` (the caller owns the reference);
// - "flag" Booleans are `bool`; "32-bit" Booleans are `int32_t` with -1 for true and 0 for false;
// - a text the callee may write back into (a command's parameters, caption or image file) crosses as
//   a TTextBuffer, which carries its capacity in characters; every write is cut to fit it;
// - a failing operation leaves its message as the calling thread's error information
//   (platform/SafeCall.h), and OleCheck (there too) raises it as the message of its EOleError.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/RT_AbstractObject.h"
#include "common/RT_ClientAPITable.h"
#include "common/RT_DateTime.h"
#include "base/RT_Exceptions.h"
#include "common/RT_TextBuffer.h"
#include "platform/ComBase.h"
#include "platform/Geometry.h"
#include "platform/Handles.h"
#include "platform/SafeCall.h"

struct IClient;
struct IProcessLauncher;
struct IServerModule;
struct ICommandLauncher;
struct IProcessControl;
struct IServerDocument;
struct IExternalForm;
struct IServerView;
struct ICategorizedServerView;
struct IServerDocumentView;
struct IDocumentOptionsView;
struct IExternalFormHolder;
struct IFloatingWindow;
struct IOptionsPage;
struct IOptionsFormDataManager;
struct IServerOptions;
struct INotification;
struct ITypedNotification;
struct IDocumentNotification;
struct IViewNotification;
struct IDocumentFormNotification;
struct IModuleNotification;
struct ISystemNotification;
struct IKorvanPortalNotification;
struct INotificationHandler;
struct ITimerHandler;
struct IThreadSynchronize;
struct ITimerManager;
struct IServerRecord;
struct IServerWindowKind;
struct IServerProcess;
struct IServerPanelInfo;
struct IDocumentOptionsSet;
struct IProcessLauncherInfo;
struct IProductInfo;
struct IGUIManager;
struct INavigationSystem;
struct INavigationProvider;
struct IEventNavigated;
struct IBackForwardNavigator;
struct IZebKorvanPortal;
struct IOptionsManager;
struct IOptionsReader;
struct IOptionsWriter;
struct ITranslationManager;
struct IDynamicHelpManager;
struct IGetImplementor;
struct IPreviewImage;
struct IDocumentPreviewManager;
struct IDocumentPreviewHint;
struct IUpdatesManager;
struct ISaveLoadLayout;
struct IClientAPI_Interface;
struct IPluginsRegistry;
struct IPluginsRegistryItem;
struct IPluginsPlatformVersions;
struct IZebWorkSpace;
struct IZebProject;
struct IZebDocument;
struct ISupportService;
struct IDCompWrapper;
struct IDocumentLinkInfo;
struct IDragDropObject;

// ---------------------------------------------------------------------------------------------
// Commands

// The application object's command router. A process string is "Server:Process".
struct IProcessLauncher : IInterface {
  static constexpr GUID IID = MakeGUID("{8452C443-703F-4881-B7AC-C33550794AA6}");
  // Queues the command for a later idle pass. The capacity is not used: the parameters are copied.
  virtual HRESULT PostCommand(const std::string& processString, const std::string& parameters, int32_t capacity,
                              IServerDocumentView* context) = 0;
  // Runs the command now; the server may write its answer into the parameter buffer.
  virtual HRESULT SendCommand(const std::string& processString, TTextBuffer& parameters,
                              IServerDocumentView* context) = 0;
  // The command's state. The parameter buffer carries the parameters in and the extra-state text
  // out, the caption buffer the current caption in and the caption to show out, the image buffer
  // an image file name out. The three flags are 32-bit Booleans.
  virtual HRESULT QueryCommandState(const std::string& processString, TTextBuffer& parameters,
                                    IServerDocumentView* context, int32_t& enabled, int32_t& checked,
                                    int32_t& visible, TTextBuffer& caption, TTextBuffer& imageFile) = 0;

 protected:
  ~IProcessLauncher() = default;
};

// A server's commands (and the host's own, for the server name "Client").
struct ICommandLauncher : IInterface {
  static constexpr GUID IID = MakeGUID("{B3F5F50A-C728-462B-8C35-0AF07AEFE6D5}");
  virtual HRESULT LaunchCommand(const std::string& commandId, TTextBuffer& parameters,
                                IServerDocumentView* context) = 0;
  // Buffers as for IProcessLauncher::QueryCommandState; the flags are 32-bit Booleans.
  virtual HRESULT GetCommandState(const std::string& commandId, TTextBuffer& parameters,
                                  IServerDocumentView* context, int32_t& enabled, int32_t& checked,
                                  int32_t& visible, TTextBuffer& caption, TTextBuffer& imageFile) = 0;

 protected:
  ~ICommandLauncher() = default;
};

// Brackets every command the host sends to a server.
struct IProcessControl : IInterface {
  static constexpr GUID IID = MakeGUID("{BAF46BDA-19A1-4848-BFAC-2BEC078C8911}");
  virtual HRESULT GetProcessDepth(int32_t& depth) = 0;
  virtual HRESULT PostProcess(IServerDocumentView* context, const std::string& parameters) = 0;
  virtual HRESULT PreProcess(IServerDocumentView* context, const std::string& parameters) = 0;
  virtual HRESULT SetProcessDepth(int32_t depth) = 0;

 protected:
  ~IProcessControl() = default;
};

// ---------------------------------------------------------------------------------------------
// Servers, documents and views

struct IServerModule : IInterface {
  static constexpr GUID IID = MakeGUID("{CF7702C4-5044-49E3-BE46-37B9F8FB8203}");
  virtual HRESULT ApplicationIdle() = 0;
  virtual HRESULT ReceiveNotification(INotification* notification) = 0;
  virtual HRESULT CreateDocument(const std::string& kind, const std::string& fileName,
                                 IServerDocument** document) = 0;
  virtual HRESULT DestroyDocument(IServerDocument* document) = 0;
  virtual HRESULT GetClient(IClient** client) = 0;
  virtual HRESULT GetCommandLauncher(ICommandLauncher** launcher) = 0;
  virtual HRESULT GetDocumentCount(int32_t& count) = 0;
  virtual HRESULT GetDocuments(int32_t index, IServerDocument** document) = 0;
  virtual HRESULT GetHandle(HMODULE& handle) = 0;
  virtual HRESULT GetModuleName(std::string& name) = 0;
  virtual HRESULT GetProcessControl(IProcessControl** control) = 0;
  virtual HRESULT GetViewCount(int32_t& count) = 0;
  virtual HRESULT GetViews(int32_t index, IServerView** view) = 0;
  virtual HRESULT CreateOptionsView(const std::string& name, IDocumentOptionsView** view) = 0;
  virtual HRESULT CreateServerView(const std::string& name, IServerView** view) = 0;
  virtual HRESULT CreateServerDocView(const std::string& name, IServerDocument* document,
                                      IServerDocumentView** view) = 0;
  virtual HRESULT RemoveServerView(IServerView* view) = 0;
  virtual HRESULT AddServerView(IServerView* view) = 0;
  virtual HRESULT CreateDocumentShowOrHide(const std::string& kind, const std::string& fileName, bool show,
                                           IServerDocument** document) = 0;

 protected:
  ~IServerModule() = default;
};

struct IServerDocument : IInterface {
  static constexpr GUID IID = MakeGUID("{AFC2251E-CC50-4C65-B58F-4C87F5F19584}");
  virtual HRESULT AddView(IServerDocumentView* view) = 0;
  virtual HRESULT SetModified(bool modified) = 0;
  virtual HRESULT SetIsShown(bool shown) = 0;
  virtual HRESULT SetBeingClosed(bool beingClosed) = 0;
  virtual HRESULT Focus() = 0;
  virtual HRESULT DoFileLoad(bool& loaded) = 0;
  virtual HRESULT DoFileSave(const std::string& kind, bool& saved) = 0;
  virtual HRESULT SupportsReload(bool& supported) = 0;
  virtual HRESULT GetCanClose(bool& canClose) = 0;
  virtual HRESULT GetCount(int32_t& viewCount) = 0;
  virtual HRESULT GetFileName(std::string& fileName) = 0;
  // The answer text is the server's own (the name it now holds).
  virtual HRESULT SetFileName(const std::string& fileName, std::string& answer) = 0;
  virtual HRESULT GetKind(std::string& kind) = 0;
  virtual HRESULT GetModified(bool& modified) = 0;
  virtual HRESULT GetIsShown(bool& shown) = 0;
  virtual HRESULT GetBeingClosed(bool& beingClosed) = 0;
  virtual HRESULT GetFileModifiedDate(TDateTime& date) = 0;
  virtual HRESULT UpdateModifiedDate() = 0;
  virtual HRESULT GetServerModule(IServerModule** module) = 0;
  virtual HRESULT GetView(int32_t index, IServerDocumentView** view) = 0;
  virtual HRESULT GetViewByName(const std::string& name, IServerDocumentView** view) = 0;
  virtual HRESULT NotifyViews(INotification* notification) = 0;
  virtual HRESULT GetSupportsOwnSave(bool& supported) = 0;
  virtual HRESULT GetContextHelpTopicName(std::string& topic) = 0;
  virtual HRESULT SetFileModifiedDate(TDateTime date) = 0;
  virtual HRESULT WarnIfOwnedByOther(int32_t mode, bool& owned) = 0;
  virtual HRESULT AcquireFileOwnership() = 0;
  virtual HRESULT ReleaseFileOwnership() = 0;
  virtual HRESULT ReleaseDataFileHandle() = 0;
  virtual HRESULT AcquireDataFileHandle() = 0;
  virtual HRESULT OwnsFile(bool& owns) = 0;
  virtual HRESULT DoSafeFileSave(const std::string& kind, bool& saved) = 0;
  virtual HRESULT DoSafeChangeFileNameAndSave(const std::string& newFileName, const std::string& kind,
                                              bool& saved) = 0;
  virtual HRESULT CreateSnippetFile(IServerDocumentView* view, const std::string& fileName, int32_t wholeDocument,
                                    bool contextSensitive, bool& created) = 0;
  virtual HRESULT ZoomSnippetContents() = 0;
  virtual HRESULT GetSnippetView(IServerDocumentView** view) = 0;
  virtual HRESULT PlaceSnippet(const std::string& snippetFile, IServerDocumentView* target) = 0;
  virtual HRESULT CanPlaceSnippet(const std::string& snippetDocument, bool& canPlace) = 0;
  virtual HRESULT CanCreateSnippet(IServerDocumentView* view, int32_t wholeDocument, bool contextSensitive,
                                   bool& canCreate) = 0;
  virtual HRESULT DocumentDirectoryChanged() = 0;
  virtual HRESULT GetDocumentModifiedDate(TDateTime& date) = 0;

 protected:
  ~IServerDocument() = default;
};

// A form a server shows inside a host window.
struct IExternalForm : IInterface {
  static constexpr GUID IID = MakeGUID("{85961389-4EF1-4825-837C-ACB084EAD26D}");
  virtual HRESULT SetParentWindow(IExternalFormHolder* holder) = 0;
  virtual HRESULT ParentWindowCreated() = 0;
  virtual HRESULT ParentWindowDestroyed() = 0;
  virtual HRESULT GetBounds(int32_t& left, int32_t& top, int32_t& width, int32_t& height) = 0;
  virtual HRESULT GetCaption(std::string& caption) = 0;
  virtual HRESULT GetHandle(HWND& handle) = 0;
  virtual HRESULT Hide() = 0;
  virtual HRESULT SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) = 0;
  virtual HRESULT SetFocus() = 0;
  virtual HRESULT Show() = 0;
  virtual HRESULT FocusFirstTabStop() = 0;

 protected:
  ~IExternalForm() = default;
};

struct IServerView : IExternalForm {
  static constexpr GUID IID = MakeGUID("{E41CD335-2DA9-45DA-84BB-7A2065F0E107}");
  virtual HRESULT GetIsPanel(int32_t& isPanel) = 0;  // 32-bit Boolean
  virtual HRESULT GetViewName(std::string& name) = 0;
  virtual HRESULT GetViewState(std::string& state) = 0;
  virtual HRESULT SetViewState(const std::string& state) = 0;
  virtual HRESULT ReceiveNotification(INotification* notification) = 0;
  virtual HRESULT GetFavoritesViewState(int32_t index, std::string& state) = 0;
  virtual HRESULT SetFavoritesViewState(const std::string& state) = 0;

 protected:
  ~IServerView() = default;
};

struct ICategorizedServerView : IServerView {
  static constexpr GUID IID = MakeGUID("{7273457F-C14D-4687-AAB0-7243C4884E38}");
  virtual HRESULT GetCategory(std::string& category) = 0;
  virtual HRESULT GetSubCategory(std::string& subCategory) = 0;

 protected:
  ~ICategorizedServerView() = default;
};

struct IServerDocumentView : IServerView {
  static constexpr GUID IID = MakeGUID("{CBB0773D-D227-45E6-8479-0C6BB13DC8D3}");
  virtual HRESULT GetOwnerDocument(IServerDocument** document) = 0;
  virtual HRESULT PerformAutoZoom() = 0;
  virtual HRESULT UpdateStatusBar() = 0;

 protected:
  ~IServerDocumentView() = default;
};

namespace gui {
struct HDC__;  // the windowing layer's device context (gui::HDC)
}

// Optional on server views: paints the view's picture into a device context (the thumbnail of a
// favourite or snippet is made from it). The host calls only slot 4.
struct IViewPaintTo : IInterface {
  static constexpr GUID IID = MakeGUID("{7DA685CE-423F-4B6F-AAFF-6E3D5C354E88}");
  virtual HRESULT Slot3() { return E_NOTIMPL; }                                                // 3
  // Paints the view's client area with its top-left corner at the context's origin; painted tells
  // whether it did.
  virtual HRESULT PaintTo(gui::HDC__* dc, bool& painted) = 0;                                  // 4

 protected:
  ~IViewPaintTo() = default;
};

struct IDocumentOptionsView : IExternalForm {
  static constexpr GUID IID = MakeGUID("{7786EE64-CE9F-4D1B-8CFB-69D04D529848}");
  virtual HRESULT Initialize(const std::string& text) = 0;
  virtual HRESULT CanClose(bool& canClose) = 0;
  virtual HRESULT Save() = 0;
  virtual HRESULT SetState_Default() = 0;
  virtual HRESULT SupportsDefaults(bool& supported) = 0;
  virtual HRESULT Enter() = 0;
  virtual HRESULT Leave() = 0;
  virtual HRESULT SetControlState(const std::string& name, const std::string& state) = 0;
  virtual HRESULT GetControlState(const std::string& name, std::string& state) = 0;

 protected:
  ~IDocumentOptionsView() = default;
};

// The host component that holds an external form.
struct IExternalFormHolder : IInterface {
  static constexpr GUID IID = MakeGUID("{4BAA917E-1FFF-4381-9A43-24952D1796B1}");
  virtual HRESULT GetParentWindow(HWND& window) = 0;
  virtual HRESULT SetDialogHandle(HWND handle) = 0;
  virtual HRESULT UpdateCaption() = 0;

 protected:
  ~IExternalFormHolder() = default;
};

struct IFloatingWindow : IInterface {
  static constexpr GUID IID = MakeGUID("{55D56B94-7268-4C10-812E-F34FB8455440}");
  virtual HRESULT GetHandle(HWND& handle) = 0;
  virtual HRESULT InitTransparent() = 0;
  virtual HRESULT DoneTransparent() = 0;
  virtual HRESULT SetTransparencyLevel(int32_t level) = 0;
  virtual HRESULT GetVisible(bool& visible) = 0;

 protected:
  ~IFloatingWindow() = default;
};

// ---------------------------------------------------------------------------------------------
// Preference pages

struct IOptionsPage : IInterface {
  static constexpr GUID IID = MakeGUID("{A3485CBA-742A-4E23-A4FC-DDE1923F7069}");
  virtual HRESULT GetModified(bool& modified) = 0;
  virtual HRESULT SetModified(bool modified) = 0;
  virtual HRESULT GetStateControls() = 0;
  virtual HRESULT SetStateControls() = 0;
  virtual HRESULT GetNotificationCode(int32_t& code) = 0;
  virtual HRESULT SetDefaultState() = 0;
  virtual HRESULT PostEditControls() = 0;
  virtual HRESULT OptionsFormDataManager(IOptionsFormDataManager** manager) = 0;
  // In/out: an implementation without a form leaves the value as the caller set it.
  virtual HRESULT TryApplyFormOptions(bool& applied) = 0;

 protected:
  ~IOptionsPage() = default;
};

struct IOptionsFormDataManager : IInterface {
  static constexpr GUID IID = MakeGUID("{EB638AD9-EE76-4D7A-B441-2D22BDA9C7B9}");
  virtual HRESULT SaveSettingsToFiles(IInterface* files) = 0;
  virtual HRESULT LoadSettingsFromFiles(IInterface* files, const std::string& text) = 0;
  virtual HRESULT LoadSettingsFromPreviousVersion(int32_t version) = 0;
  virtual HRESULT LoadSettingsFromPreR10ZebPrefs(const std::string& first, const std::string& second) = 0;

 protected:
  ~IOptionsFormDataManager() = default;
};

struct IServerOptions : IInterface {
  static constexpr GUID IID = MakeGUID("{37898B64-0BA4-498D-8C2F-9355A98BAA40}");
  virtual HRESULT CreateOptionsPageByName(const std::string& name, IOptionsPage** page) = 0;
  virtual HRESULT FlushOptions() = 0;
  virtual HRESULT ReloadOptions() = 0;

 protected:
  ~IServerOptions() = default;
};

// ---------------------------------------------------------------------------------------------
// Notifications

// The marker of every notification.
struct INotification : IInterface {
  static constexpr GUID IID = MakeGUID("{467DF16E-5433-43C2-8B16-7A64603811F2}");

 protected:
  ~INotification() = default;
};

// Answered by every notification.
struct ITypedNotification : IInterface {
  static constexpr GUID IID = MakeGUID("{99F0E16B-92D2-4FA9-8C31-13634E0C1326}");
  virtual HRESULT GetNotificationType(std::string& type) = 0;
  virtual HRESULT GetNotificationCode(int32_t& code) = 0;
  virtual HRESULT GetNotificationData(IInterface** data) = 0;

 protected:
  ~ITypedNotification() = default;
};

struct IDocumentNotification : INotification {
  static constexpr GUID IID = MakeGUID("{85857F06-B665-4EA4-915E-752F027C32B2}");
  virtual HRESULT GetCode(int32_t& code) = 0;
  virtual HRESULT GetServerDocument(IServerDocument** document) = 0;
  virtual HRESULT GetOldFileName(std::string& fileName) = 0;

 protected:
  ~IDocumentNotification() = default;
};

struct IViewNotification : INotification {
  static constexpr GUID IID = MakeGUID("{B307F273-F4D7-4CA8-8118-C4A50255A271}");
  virtual HRESULT GetCode(int32_t& code) = 0;

 protected:
  ~IViewNotification() = default;
};

struct IDocumentFormNotification : INotification {
  static constexpr GUID IID = MakeGUID("{D26A9078-E72F-464A-8F70-87D168868228}");
  virtual HRESULT GetCode(int32_t& code) = 0;
  virtual HRESULT GetHandle(HWND& handle) = 0;

 protected:
  ~IDocumentFormNotification() = default;
};

struct IModuleNotification : INotification {
  static constexpr GUID IID = MakeGUID("{39D66CD3-AC05-4E75-8C8D-07A916C48241}");
  virtual HRESULT GetCode(int32_t& code) = 0;
  virtual HRESULT GetModuleName(std::string& name) = 0;

 protected:
  ~IModuleNotification() = default;
};

struct ISystemNotification : INotification {
  static constexpr GUID IID = MakeGUID("{9E615A33-EEEE-4970-88BE-FE8F4EF54DB8}");
  virtual HRESULT GetCode(int32_t& code) = 0;

 protected:
  ~ISystemNotification() = default;
};

struct IKorvanPortalNotification : INotification {
  static constexpr GUID IID = MakeGUID("{D802A993-1DE1-4737-8E44-0FFF7A2FCE81}");
  virtual HRESULT GetCode(int32_t& code) = 0;
  virtual HRESULT GetApplicationName(std::string& name) = 0;

 protected:
  ~IKorvanPortalNotification() = default;
};

// The favourites and snippets changed (a link or folder was added, renamed, moved or deleted). It
// carries nothing: receivers test for the interface and read again what they show.
struct IDocumentDataNotification : INotification {
  static constexpr GUID IID = MakeGUID("{47D05647-E67B-43B7-B157-53C199B99839}");

 protected:
  ~IDocumentDataNotification() = default;
};

struct INotificationHandler : IInterface {
  static constexpr GUID IID = MakeGUID("{4A034642-D79F-4203-B159-9B53757CEEB6}");
  virtual HRESULT HandleNotification(INotification* notification) = 0;

 protected:
  ~INotificationHandler() = default;
};

// ---------------------------------------------------------------------------------------------
// Timers and the main-thread call queue

struct ITimerHandler : IInterface {
  static constexpr GUID IID = MakeGUID("{5B4D5A6D-FA00-4B8D-A515-D5EE859192DC}");
  virtual HRESULT HandleTimerEvent(int32_t handlerId) = 0;

 protected:
  ~ITimerHandler() = default;
};

// A call waiting for the main thread.
struct IThreadSynchronize : IInterface {
  static constexpr GUID IID = MakeGUID("{AB8ABE6D-3AFB-43AA-803D-1A9B1838D78D}");
  virtual HRESULT RunSynchronized() = 0;
  virtual HRESULT AfterRunSynchronized() = 0;
  virtual HRESULT GetSourceThreadID(uint32_t& threadId) = 0;
  // The event the waiting thread waits on.
  virtual HRESULT GetSignalHandle(HANDLE& handle) = 0;

 protected:
  ~IThreadSynchronize() = default;
};

// Handler identifiers: the timer's identifier in the upper 16 bits, the handler's in the lower 16.
struct ITimerManager : IInterface {
  static constexpr GUID IID = MakeGUID("{E7ED1E1E-CCE3-4A67-829D-479F1BF2B756}");
  virtual HRESULT AddHandler(ITimerHandler* handler, int32_t intervalMs, bool enabled, int32_t& handlerId) = 0;
  virtual HRESULT RemoveHandler(int32_t handlerId) = 0;
  virtual HRESULT GetHandlerEnabled(int32_t handlerId, bool& enabled) = 0;
  virtual HRESULT SetHandlerEnabled(int32_t handlerId, bool enabled) = 0;
  virtual HRESULT SetGlobalEnabled(bool enabled) = 0;

 protected:
  ~ITimerManager() = default;
};

// ---------------------------------------------------------------------------------------------
// Navigation

// Implemented by servers for the protocols they register.
struct INavigationProvider : IInterface {
  static constexpr GUID IID = MakeGUID("{6209D698-AE3F-4FD1-85B2-4ECA20C73E4E}");
  virtual HRESULT NavigateTo(const std::string& protocol, const std::string& path, const std::string& parameters,
                             IInterface* context, IExternalForm** form, IExternalForm** secondForm,
                             bool& handled) = 0;

 protected:
  ~INavigationProvider() = default;
};

struct IEventNavigated : IInterface {
  static constexpr GUID IID = MakeGUID("{B75F78B7-C95E-4489-9791-090ADECCCC16}");
  virtual HRESULT GetCode(int32_t& code) = 0;
  virtual HRESULT GetWnd(HWND& window) = 0;

 protected:
  ~IEventNavigated() = default;
};

// Writes the replacement text of a registered special string.
using TSpecialURLStringCallback = void (*)(std::string& value);

// Addresses are "Protocol://path?parameters"; an address without "://" has an empty protocol.
struct INavigationSystem : IInterface {
  static constexpr GUID IID = MakeGUID("{DFA8D5E7-B405-4EF1-988C-D65C94D8E794}");
  // The handle given out identifies the registration; it is what unregistration takes.
  virtual HRESULT RegisterProtocolHandler(const std::string& protocol, INavigationProvider* provider,
                                          void*& info) = 0;
  virtual HRESULT UnregisterProtocolHandler(const std::string& protocol, void* info) = 0;
  virtual HRESULT RegisterSpecialURLString(const std::string& text, TSpecialURLStringCallback callback) = 0;
  virtual HRESULT UnregisterSpecialURLString(const std::string& text, TSpecialURLStringCallback callback) = 0;
  virtual HRESULT ParseAddress(const std::string& address, std::string& protocol, std::string& path,
                               std::string& parameters) = 0;
  virtual HRESULT Navigate(IInterface* context, std::string& address, IExternalForm** form, bool& handled) = 0;
  virtual HRESULT ExpandAddress(std::string& address) = 0;
  virtual HRESULT MapAddress(const std::string& address, std::string& mapped) = 0;
  virtual HRESULT DisableHistory() = 0;
  virtual HRESULT EnableHistory() = 0;
  virtual HRESULT GetHistoryEnabled(bool& enabled) = 0;
  virtual HRESULT NavigateEx(IInterface* context, std::string& address, IExternalForm** form,
                             IExternalForm** secondForm, bool& handled) = 0;

 protected:
  ~INavigationSystem() = default;
};

// A form that a provider answers from NavigateTo may take the address's parameters: the parameter
// receiver gets them after feature substitution, the raw receiver as the address wrote them.
struct INavigationParameterReceiver : IInterface {
  static constexpr GUID IID = MakeGUID("{0EA7B5EA-7E01-4409-ABA6-4ABE2D8321D3}");
  virtual HRESULT SetParameters(const std::string& parameters) = 0;

 protected:
  ~INavigationParameterReceiver() = default;
};

struct INavigationRawParameterReceiver : IInterface {
  static constexpr GUID IID = MakeGUID("{59485F10-8CEE-478F-8D23-EDE24BEF718B}");
  virtual HRESULT SetRawParameters(const std::string& parameters) = 0;

 protected:
  ~INavigationRawParameterReceiver() = default;
};

// Answered by the navigation context of an address the user typed himself (the navigation bar):
// such an address runs as typed. Every other "ZebProcess" address (from the command line, another
// instance or process, a link inside a document, page or collection) reaches its handler only when
// it names a command that may be run from an address (its path ends in "_URL").
struct ITypedAddressContext : IInterface {
  static constexpr GUID IID = MakeGUID("{3C8E51A2-6F0B-4D7E-9A14-B25D7C03E9F6}");
  virtual HRESULT GetTypedByUser(bool& typed) = 0;

 protected:
  ~ITypedAddressContext() = default;
};

// A history of addresses that can be walked back and forward: document windows implement it over
// their navigation bar, and server documents that keep a history (start pages, browsers) may offer
// it. The current entry's texts are empty when there is none. Entry i back is the one i + 1 before
// the current one, entry i forward the one i + 1 after it; a text of an entry outside the history
// is empty, and going to one does nothing. Going back or forward makes the entry current without
// adding one. The operations after the first two answer E_NOTIMPL unless an implementer offers them.
struct IBackForwardNavigator : IInterface {
  static constexpr GUID IID = MakeGUID("{DE0E2618-F336-4E4A-A2A0-6543B94B92CF}");
  virtual HRESULT GetCurrentAddress(std::string& address) = 0;                                 // 3
  virtual HRESULT GetCurrentCaption(std::string& caption) = 0;                                 // 4
  virtual HRESULT GetBackCount(int32_t& /*count*/) { return E_NOTIMPL; }                       // 5
  virtual HRESULT GetBackAddress(int32_t /*index*/, std::string& /*address*/) { return E_NOTIMPL; }  // 6
  virtual HRESULT GetBackCaption(int32_t /*index*/, std::string& /*caption*/) { return E_NOTIMPL; }  // 7
  virtual HRESULT GoBack(int32_t /*index*/) { return E_NOTIMPL; }                              // 8
  virtual HRESULT GetForwardCount(int32_t& /*count*/) { return E_NOTIMPL; }                    // 9
  virtual HRESULT GetForwardAddress(int32_t /*index*/, std::string& /*address*/) { return E_NOTIMPL; }  // 10
  virtual HRESULT GetForwardCaption(int32_t /*index*/, std::string& /*caption*/) { return E_NOTIMPL; }  // 11
  virtual HRESULT GoForward(int32_t /*index*/) { return E_NOTIMPL; }                           // 12

 protected:
  ~IBackForwardNavigator() = default;
};

// Optional on server documents: their link and caption.
struct IDocumentLinkInfo : IInterface {
  static constexpr GUID IID = MakeGUID("{E9822C7C-165E-4346-BA0A-E51D92080C77}");
  virtual HRESULT GetCurrentLink(std::string& link) = 0;
  virtual HRESULT GetCaption(std::string& caption) = 0;
  virtual HRESULT ShowsLink(const std::string& link, bool& shows) = 0;
  virtual HRESULT HandlesProtocol(const std::string& protocol, bool& handles) = 0;

 protected:
  ~IDocumentLinkInfo() = default;
};

// Gives the object behind an interface; the caller knows which class to expect.
struct IGetImplementor : IInterface {
  static constexpr GUID IID = MakeGUID("{3DA32C2C-7EAB-4F5B-B284-A14FE315663C}");
  virtual HRESULT GetImplementor(void** implementor) = 0;

 protected:
  ~IGetImplementor() = default;
};

// ---------------------------------------------------------------------------------------------
// The portal session: signing in and out of the maker's portal, who is signed in, keeping the
// session valid. Without the portal library every operation does nothing and answers empty or false.

struct IZebKorvanPortal : IInterface {
  static constexpr GUID IID = MakeGUID("{E6BED41C-F91F-43CB-98F8-6C47F95D1623}");
  // The reason is 8 for the sign-in at start-up and 0 from the account window.
  virtual HRESULT SignIn(bool interactive, const std::string& userName, int16_t reason) = 0;  // 3
  virtual HRESULT ResetPassword() = 0;                                                        // 4
  // The out-parameter is left as it is.
  virtual HRESULT SignOut(int32_t& reserved) = 0;                                             // 5
  virtual HRESULT IsSignedIn(bool& signedIn) = 0;                                             // 6
  virtual HRESULT IsSigningIn(bool& signingIn) = 0;                                           // 7
  // The name shown as signed in.
  virtual HRESULT GetSignedInName(std::string& name) = 0;                                     // 8
  virtual HRESULT GetEmail(std::string& email) = 0;                                           // 9
  virtual HRESULT GetAccountDetailText(std::string& text) = 0;                                // 10
  // The signed-in user name, which callers compare with the user name they want.
  virtual HRESULT GetUserName(std::string& userName) = 0;                                     // 11
  virtual HRESULT IsBusy(bool& busy) = 0;                                                     // 12
  virtual HRESULT ReportActivity(const std::string& text) = 0;                                // 13
  // A request of the portal library whose completion is ignored.
  virtual HRESULT StartBackgroundRequest() = 0;                                               // 14
  virtual HRESULT SignInAs(bool interactive, const std::string& userName) = 0;                // 15
  virtual HRESULT GetSessionText(std::string& text) = 0;                                      // 16
  virtual HRESULT GetIndexedText(int32_t index, std::string& text) = 0;                       // 17

 protected:
  ~IZebKorvanPortal() = default;
};

// ---------------------------------------------------------------------------------------------
// The server registry as servers read it: installed servers, their commands, window kinds and
// panels, and the options sets. Every object behind these is host-owned. An index outside its list
// answers a failing status.

struct IServerProcess : IInterface {
  static constexpr GUID IID = MakeGUID("{610726A8-5331-4683-B72A-3D3E6A10B851}");
  virtual HRESULT GetOriginalId(std::string& id) = 0;                                          // 3
  virtual HRESULT GetLongSummary(std::string& summary) = 0;                                    // 4
  // The parameter's name.
  virtual HRESULT GetParameter(int32_t index, std::string& name) = 0;                          // 5
  virtual HRESULT GetParameterCount(int32_t& count) = 0;                                       // 6

 protected:
  ~IServerProcess() = default;
};

struct IServerWindowKind : IInterface {
  static constexpr GUID IID = MakeGUID("{71D65662-2FB4-4287-96AC-B6A859ADFDE6}");
  // The server that declared the kind; nil when none.
  virtual HRESULT GetServerRecord(IServerRecord** record) = 0;                                 // 3
  virtual HRESULT GetName(std::string& name) = 0;                                              // 4
  virtual HRESULT GetNewWindowCaption(std::string& caption) = 0;                               // 5
  virtual HRESULT GetNewWindowExtension(std::string& extension) = 0;                           // 6
  virtual HRESULT GetWindowKindDescription(std::string& description) = 0;                      // 7
  virtual HRESULT GetIconName(std::string& name) = 0;                                          // 8
  virtual HRESULT GetIsDomain(int32_t& isDomain) = 0;                                          // 9 (32-bit)
  // The kind has at least one save description.
  virtual HRESULT GetIsDocumentEditor(bool& isEditor) = 0;                                     // 10
  virtual HRESULT FileLoadDescriptionCount(int32_t& count) = 0;                                // 11
  virtual HRESULT FileSaveDescriptionCount(int32_t& count) = 0;                                // 12
  virtual HRESULT GetFileLoadDescription(int32_t index, std::string& description) = 0;         // 13
  virtual HRESULT GetFileSaveDescription(int32_t index, std::string& description) = 0;         // 14
  virtual HRESULT GetWindowKindClassCount(int32_t& count) = 0;                                 // 15
  virtual HRESULT GetWindowKindClass(int32_t index, std::string& name) = 0;                    // 16
  virtual HRESULT IsOfWindowKindClass(const std::string& name, bool& isOfClass) = 0;           // 17
  virtual HRESULT FileImportDescriptionCount(int32_t& count) = 0;                              // 18
  virtual HRESULT FileExportDescriptionCount(int32_t& count) = 0;                              // 19
  // Parameter strings of the names NAME, EXTENSION, GROUP and SERVER.
  virtual HRESULT GetFileImportDescription(int32_t index, std::string& description) = 0;       // 20
  virtual HRESULT GetFileExportDescription(int32_t index, std::string& description) = 0;       // 21

 protected:
  ~IServerWindowKind() = default;
};

struct IServerPanelInfo : IInterface {
  static constexpr GUID IID = MakeGUID("{45FA51AE-A99B-4A4D-BC89-E8B55C62946C}");
  virtual HRESULT GetName(std::string& name) = 0;                                              // 3
  virtual HRESULT GetCategory(std::string& category) = 0;                                      // 4
  virtual HRESULT GetBitmap(std::string& bitmap) = 0;                                          // 5
  virtual HRESULT GetHotkey(std::string& hotkey) = 0;                                          // 6
  virtual HRESULT GetButtonVisible(bool& visible) = 0;                                         // 7
  virtual HRESULT GetMultipleCreation(bool& multiple) = 0;                                     // 8
  virtual HRESULT GetCreationClassName(std::string& className) = 0;                            // 9
  virtual HRESULT GetCanDockVertical(bool& canDock) = 0;                                       // 10
  virtual HRESULT GetCanDockHorizontal(bool& canDock) = 0;                                     // 11
  // True when the panel lists no document (project) kinds or lists this one.
  virtual HRESULT SupportsDocumentKind(const std::string& kind, bool& supports) = 0;           // 12
  virtual HRESULT SupportsProjectKind(const std::string& kind, bool& supports) = 0;            // 13
  virtual HRESULT GetDocumentKindCount(int32_t& count) = 0;                                    // 14
  virtual HRESULT GetDocumentKind(int32_t index, std::string& kind) = 0;                       // 15
  virtual HRESULT GetProjectKindCount(int32_t& count) = 0;                                     // 16
  virtual HRESULT GetProjectKind(int32_t index, std::string& kind) = 0;                        // 17

 protected:
  ~IServerPanelInfo() = default;
};

// One installed server. Booleans are 32-bit unless said otherwise.
struct IServerRecord : IInterface {
  static constexpr GUID IID = MakeGUID("{E2619F21-3246-4D52-BA72-0C6DA04D9434}");
  virtual HRESULT GetVersion(std::string& version) = 0;                                        // 3
  virtual HRESULT GetCopyRight(std::string& copyRight) = 0;                                    // 4
  virtual HRESULT GetDate(std::string& date) = 0;                                              // 5
  virtual HRESULT GetGeneralInfo(std::string& info) = 0;                                       // 6
  virtual HRESULT GetSupportsDDBRead(int32_t& supports) = 0;                                   // 7
  virtual HRESULT GetSupportsDDBWrite(int32_t& supports) = 0;                                  // 8
  virtual HRESULT GetSystemExtension(int32_t& isExtension) = 0;                                // 9
  virtual HRESULT GetName(std::string& name) = 0;                                              // 10
  virtual HRESULT GetInsPath(std::string& path) = 0;                                           // 11
  virtual HRESULT GetExePath(std::string& path) = 0;                                           // 12
  // Answers the server's resource file path, the same text as GetRCSFilePath (kept so for the
  // servers that rely on it), not the description.
  virtual HRESULT GetDescription(std::string& text) = 0;                                       // 13
  virtual HRESULT GetServerFileExist(int32_t& exists) = 0;                                     // 14
  virtual HRESULT GetIsDocumentWizard(int32_t& isWizard) = 0;                                  // 15
  virtual HRESULT GetRCSFilePath(std::string& path) = 0;                                       // 16
  virtual HRESULT GetWindowKindCount(int32_t& count) = 0;                                      // 17
  virtual HRESULT GetCommandCount(int32_t& count) = 0;                                         // 18
  virtual HRESULT GetPanelInfoCount(int32_t& count) = 0;                                       // 19
  virtual HRESULT GetCommand(int32_t index, IServerProcess** command) = 0;                     // 20
  virtual HRESULT GetWindowKind(int32_t index, IServerWindowKind** kind) = 0;                  // 21
  // The server's own window kind of that name; nil when none.
  virtual HRESULT GetWindowKindByName(const std::string& name, IServerWindowKind** kind) = 0;  // 22
  virtual HRESULT GetPanelInfo(int32_t index, IServerPanelInfo** info) = 0;                    // 23
  virtual HRESULT GetPanelInfoByName(const std::string& name, IServerPanelInfo** info) = 0;    // 24
  virtual HRESULT GetDocumentFilterCount(int32_t& count) = 0;                                  // 25
  virtual HRESULT GetDocumentFilter(int32_t index, std::string& kind, std::string& filter) = 0;  // 26

 protected:
  ~IServerRecord() = default;
};

// A set of document kinds whose options one server hosts. Results of 6 to 8 are one byte.
struct IDocumentOptionsSet : IInterface {
  static constexpr GUID IID = MakeGUID("{35ABC8B8-AA6D-4A47-8EBD-118D2B2DCD6C}");
  virtual HRESULT GetSetName(std::string& name) = 0;                                           // 3
  virtual HRESULT GetHostServer(std::string& server) = 0;                                      // 4
  virtual HRESULT GetSortName(std::string& sortName) = 0;                                      // 5
  virtual HRESULT IsAllDocuments(bool& all) = 0;                                               // 6
  virtual HRESULT IsAllProjects(bool& all) = 0;                                                // 7
  virtual HRESULT IsForDocumentKind(const std::string& kind, bool& isFor) = 0;                 // 8

 protected:
  ~IDocumentOptionsSet() = default;
};

// ---------------------------------------------------------------------------------------------
// Options storage. Booleans are 32-bit (-1 true, 0 false; any non-zero value passed in is true).

// Readers read the storage of one server (the registry key of the server, or an INI file).
struct IOptionsReader : IInterface {
  static constexpr GUID IID = MakeGUID("{9BF6BDCA-E3A7-43F7-9068-CF5E90D5A15B}");
  virtual HRESULT ReadBoolean(const std::string& section, const std::string& name, int32_t defaultValue,
                              int32_t& value) = 0;                                              // 3
  virtual HRESULT ReadFloat(const std::string& section, const std::string& name, double defaultValue,
                            double& value) = 0;                                                 // 4
  virtual HRESULT ReadInteger(const std::string& section, const std::string& name, int32_t defaultValue,
                              int32_t& value) = 0;                                              // 5
  virtual HRESULT ReadString(const std::string& section, const std::string& name, const std::string& defaultValue,
                             std::string& value) = 0;                                           // 6
  // The names of the section's values, each followed by CR LF; empty for a missing section.
  virtual HRESULT ReadSectionText(const std::string& section, std::string& text) = 0;           // 7
  virtual HRESULT SectionExists(const std::string& section, int32_t& exists) = 0;               // 8
  virtual HRESULT ValueExists(const std::string& section, const std::string& name, int32_t& exists) = 0;  // 9

 protected:
  ~IOptionsReader() = default;
};

struct IOptionsWriter : IInterface {
  static constexpr GUID IID = MakeGUID("{7303D360-3ADF-4893-B138-1D00446FE9AA}");
  virtual HRESULT EraseSection(const std::string& section) = 0;                                 // 3
  virtual HRESULT WriteBoolean(const std::string& section, const std::string& name, int32_t value) = 0;  // 4
  virtual HRESULT WriteFloat(const std::string& section, const std::string& name, double value) = 0;      // 5
  virtual HRESULT WriteInteger(const std::string& section, const std::string& name, int32_t value) = 0;   // 6
  virtual HRESULT WriteString(const std::string& section, const std::string& name,
                              const std::string& value) = 0;                                    // 7

 protected:
  ~IOptionsWriter() = default;
};

// Hands out readers and writers; each request makes new objects with their own open storage.
struct IOptionsManager : IInterface {
  static constexpr GUID IID = MakeGUID("{C5CE4568-3135-4F54-BC6B-133F24EC3299}");
  // The file name may be empty; "#" followed by a registry path names a registry fallback.
  virtual HRESULT GetOptionsReader(const std::string& serverName, const std::string& fileName,
                                   IOptionsReader** reader) = 0;                                // 3
  virtual HRESULT GetOptionsWriter(const std::string& serverName, IOptionsWriter** writer) = 0;  // 4
  virtual HRESULT OptionsExist(const std::string& serverName, const std::string& fileName, int32_t& exist) = 0;  // 5
  virtual HRESULT GetOptionsWriter_ForIniFile(const std::string& fileName, IOptionsWriter** writer) = 0;  // 6

 protected:
  ~IOptionsManager() = default;
};

// The command information of one process launcher, read-only: what a server shows of a command.
struct IProcessLauncherInfo : IInterface {
  static constexpr GUID IID = MakeGUID("{B2E6F253-A514-44CB-8F13-BFE517660C63}");
  virtual HRESULT GetCaption(std::string& caption) = 0;                                         // 3
  virtual HRESULT GetParameters(std::string& parameters) = 0;                                   // 4
  virtual HRESULT GetDescription(std::string& description) = 0;                                 // 5
  virtual HRESULT GetImageFile(std::string& imageFile) = 0;                                     // 6
  virtual HRESULT GetKey(int32_t& key) = 0;                                                     // 7
  // Shift 1, Alt 2, Ctrl 4.
  virtual HRESULT GetShift(uint16_t& shift) = 0;                                                // 8
  virtual HRESULT GetKey2(int32_t& key) = 0;                                                    // 9
  virtual HRESULT GetShift2(uint16_t& shift) = 0;                                               // 10
  // "Server:Process".
  virtual HRESULT GetServerCommand(std::string& command) = 0;                                   // 11
  virtual HRESULT GetShortcutText(std::string& text) = 0;                                       // 12

 protected:
  ~IProcessLauncherInfo() = default;
};

// What a click on an animated notification calls.
using TNotificationClickCallback = std::function<void()>;

// The status commands IGUIManager::SetStatusBarText takes as its negative indices; the text counts
// only where noted. -2 and the indices below -11 name no command.
enum TStatusBarCommand : int32_t {
  sbcResetStatusBar = -1,               // every window's status bar
  sbcPushStatusBar = -3,                // every window's status bar
  sbcPopStatusBar = -4,                 // every window's status bar
  sbcStartProgressBar = -5,             // the current window; the text is the progress caption
  sbcStopProgressBar = -6,              // the current window
  sbcStepProgressBar = -7,              // the current window
  sbcBeginComplexOperation = -8,        // nested; the current window shows the outermost text
  sbcEndComplexOperation = -9,          // the outermost end reaches the current window
  sbcBeginUndeterminedOperation = -10,  // the current window; the text is its caption
  sbcEndUndeterminedOperation = -11,    // the current window
};

// The main-window services servers call (gui/GUIManager.h implements it). Booleans are 32-bit
// (-1 true; any non-zero value counts as true). "The current window" is the GUI manager's current
// document window; without one an operation on it does nothing and answers false, nil or empty.
struct IGUIManager : IInterface {
  static constexpr GUID IID = MakeGUID("{A0686DF3-2C65-4875-947F-DE69A3B16E2A}");
  // Launches the command the last key lookup found.
  virtual HRESULT LaunchPendingProcessLauncher() = 0;                                           // 3
  virtual HRESULT HandleKey(int32_t key, int32_t& handled) = 0;                                 // 4
  virtual HRESULT FindKeyBinding(int32_t key, int32_t alt, int32_t shift, int32_t ctrl, int32_t& found) = 0;  // 5
  // A WM_KEYDOWN or WM_SYSKEYDOWN message, the modifiers taken from its key data.
  virtual HRESULT HandleKeyMessage(uint32_t message, uintptr_t wParam, intptr_t lParam, int32_t& handled) = 0;  // 6
  virtual HRESULT PopupTreeAtCursor(const std::string& treeId) = 0;                             // 7
  // The bars and floating windows over the screen rectangle become transparent.
  virtual HRESULT BeginTransparency(const TRect& rect) = 0;                                     // 8
  virtual HRESULT EndTransparency() = 0;                                                        // 9
  virtual HRESULT UpdateTransparency() = 0;                                                     // 10
  virtual HRESULT GetStatusBarText(int32_t index, std::string& text) = 0;                       // 11
  // Index 0 and above sets that pane; the negative indices -1 to -11 are status commands
  // (TStatusBarCommand).
  virtual HRESULT SetStatusBarText(int32_t index, const std::string& text) = 0;                 // 12
  virtual HRESULT IsPanelVisible(const std::string& viewName, int32_t& visible) = 0;            // 13
  virtual HRESULT QueryCurrentDocumentKind(const std::string& viewName, int32_t& available) = 0;  // 14
  virtual HRESULT ShowPanel(const std::string& viewName, int32_t show) = 0;                     // 15
  virtual HRESULT ApplyPanelOperation(const std::string& viewName) = 0;                         // 16
  virtual HRESULT IsPanelInCurrentForm(const std::string& viewName, int32_t& inForm) = 0;       // 17
  virtual HRESULT CanResizePanel(const std::string& viewName, int32_t& canResize) = 0;          // 18
  virtual HRESULT ResizePanel(const std::string& viewName, int32_t width, int32_t height) = 0;  // 19
  virtual HRESULT IsKeyBound(int32_t key, int32_t alt, int32_t shift, int32_t ctrl, int32_t& bound) = 0;  // 20
  virtual HRESULT RegisterFloatingWindow(IFloatingWindow* window) = 0;                          // 21
  virtual HRESULT UnregisterFloatingWindow(IFloatingWindow* window) = 0;                        // 22
  virtual HRESULT UpdateActions() = 0;                                                          // 23
  virtual HRESULT LockFocus(int32_t lock) = 0;                                                  // 24
  virtual HRESULT GetFocusedViewName(std::string& viewName) = 0;                                // 25
  virtual HRESULT DoDragDrop(IDragDropObject* object) = 0;                                      // 26
  // Nil when no launcher has the identifier.
  virtual HRESULT GetProcessLauncherInfo(const std::string& launcherId, IProcessLauncherInfo** info) = 0;  // 27
  virtual HRESULT GetWindowKindBars(const std::string& windowKind, const std::string& processString,
                                    const std::string& parameters, IProcessLauncherInfo** info) = 0;  // 28
  virtual HRESULT IsProcessLauncherExecuting(int32_t& executing) = 0;                           // 29
  virtual HRESULT GetExecutingResourceFlag(int32_t& shown) = 0;                                 // 30
  virtual HRESULT GetShortcutText(const std::string& launcherId, std::string& text) = 0;        // 31
  // Line-separated shortcut texts and descriptions of the current window kind's hot keys.
  virtual HRESULT GetAvailableBars(std::string& shortcuts, std::string& descriptions) = 0;      // 32
  virtual HRESULT GetKeyShortcutText(const std::string& description, std::string& text) = 0;    // 33
  virtual HRESULT IsPanelInAnyForm(const std::string& viewName, int32_t& inForm) = 0;           // 34
  virtual HRESULT DocumentFormExists(const std::string& viewName, int32_t& exists) = 0;         // 35
  virtual HRESULT IsTreePopupShowing(int32_t& showing) = 0;                                     // 36
  // Screen point.
  virtual HRESULT PopupTreeAtPoint(const std::string& treeId, int32_t x, int32_t y) = 0;        // 37
  virtual HRESULT ShowDragImage() = 0;                                                          // 38
  virtual HRESULT HideDragImage() = 0;                                                          // 39
  virtual HRESULT IsDragging(int32_t& dragging) = 0;                                            // 40
  // Every CR LF becomes one blank; a text equal to the stored one (any case) changes nothing.
  virtual HRESULT SetTitleBarErrorMessage(const std::string& message) = 0;                      // 41
  virtual HRESULT GetCurrentDocumentFormHandle(HWND& handle) = 0;                               // 42
  // Icons cross as bitmap handles.
  virtual HRESULT ShowNotification(const std::string& text, HANDLE smallIcon, HANDLE fullIcon,
                                   TNotificationClickCallback onBodyClick,
                                   TNotificationClickCallback onCloseClick) = 0;                // 43
  // Colours $BBGGRR; the anchor corner and direction as the notification runner numbers them.
  virtual HRESULT ShowNotificationEx(const std::string& text, HANDLE smallIcon, HANDLE fullIcon, uint32_t fontColor,
                                     uint32_t backColor, HWND anchor, int32_t x, int32_t y, int32_t anchorCorner,
                                     int32_t direction, TNotificationClickCallback onBodyClick,
                                     TNotificationClickCallback onCloseClick) = 0;              // 44
  virtual HRESULT AddUserProcessLauncher(const std::string& launcherId, const std::string& processString,
                                         const std::string& parameters, const std::string& caption,
                                         const std::string& description, const std::string& imageFile,
                                         const std::string& shortcut1, const std::string& shortcut2,
                                         IProcessLauncherInfo** info) = 0;                      // 45
  virtual HRESULT RemoveUserProcessLauncher(const std::string& launcherId) = 0;                 // 46

 protected:
  ~IGUIManager() = default;
};

// The hover preview, path hint and document chooser of document names (one active at a time).
struct IDocumentPreviewHint : IInterface {
  static constexpr GUID IID = MakeGUID("{33D595C7-82C7-46B4-908F-3E140475F84C}");
  // The active window's path while it shows, else empty.
  virtual HRESULT Get_ActivatedPath(std::string& path) = 0;                                      // 3
  // The active window's activation point while it shows, else (-1, -1).
  virtual HRESULT Get_ActivatedPos(int32_t& x, int32_t& y) = 0;                                  // 4
  virtual HRESULT ActivateDocumentPath(const std::string& path, int32_t x, int32_t y) = 0;       // 5
  virtual HRESULT ActivateDocumentPreview(const std::string& path, int32_t x, int32_t y,
                                          int32_t mouseGap) = 0;                                 // 6
  virtual HRESULT ActivateDocumentChooser(const std::string& projectPath, int32_t x, int32_t y) = 0;  // 7
  // Non-zero: every window closes at once; else the active one fades out.
  virtual HRESULT DeActivate(int32_t immediate) = 0;                                             // 8

 protected:
  ~IDocumentPreviewHint() = default;
};

// ---------------------------------------------------------------------------------------------
// Interfaces whose operations the modules implementing them declare. Identity and parent only.

#define ZEB_DECLARE_INTERFACE_IDENTITY(Name, Guid)   \
  struct Name : IInterface {                         \
    static constexpr GUID IID = MakeGUID(Guid);      \
                                                     \
   protected:                                        \
    ~Name() = default;                               \
  }

ZEB_DECLARE_INTERFACE_IDENTITY(IDynamicHelpManager, "{3B983949-2AD2-44A5-A81B-A0A6EF3C7A6F}");
ZEB_DECLARE_INTERFACE_IDENTITY(IDocumentPreviewManager, "{570D3183-874E-407F-8264-0E987F49D9D6}");
ZEB_DECLARE_INTERFACE_IDENTITY(ISaveLoadLayout, "{D972E64D-4CB9-4FD8-9434-F8317635941E}");
ZEB_DECLARE_INTERFACE_IDENTITY(IZebDocument, "{58C12737-93B9-4373-B84A-96DA91B47130}");

#undef ZEB_DECLARE_INTERFACE_IDENTITY

// ---------------------------------------------------------------------------------------------
// The client API as one object: the operations of the exported client functions with status
// results, out-parameters last (emptied before the work starts), and a few of its own. The
// operations and their slots are the rows of common/RT_ClientAPITable.h.

#define ZEB_CAPI_DECLARE_OPERATION(Name, Slot, Flat, Shape, Params) virtual HRESULT Name Params = 0;
struct IClientAPI_Interface : IInterface {
  static constexpr GUID IID = MakeGUID("{5F7B1C66-1067-4C15-9A29-33456D35C45E}");
  ZEB_CLIENT_API_TABLE(ZEB_CAPI_DECLARE_OPERATION)

 protected:
  ~IClientAPI_Interface() = default;
};
#undef ZEB_CAPI_DECLARE_OPERATION

// ---------------------------------------------------------------------------------------------
// Preview images and late binding

// A document's preview picture: the server draws its document once, full size, into the drawing
// the host opens; the three smaller images are made from that picture. Device contexts cross as
// pointer-sized handles.
struct IPreviewImage : IInterface {
  static constexpr GUID IID = MakeGUID("{5D4A3088-DF77-400D-B6C1-E2A226EDD059}");
  // Ends any open drawing and opens one of the given size in hundredths of a millimetre; the device
  // context to draw into.
  virtual HRESULT InitializeFullsizeDrawing(int32_t metaMMWidth, int32_t metaMMHeight, HANDLE& dc) = 0;  // 3
  // Closes the drawing, which completes the full-size picture.
  virtual HRESULT FinalizeFullsizeDrawing() = 0;                                                     // 4
  virtual HRESULT BuildLargeImageFromFullsizePicture() = 0;                                          // 5
  virtual HRESULT BuildMediumImageFromFullsizePicture() = 0;                                         // 6
  virtual HRESULT BuildSmallImageFromFullsizePicture() = 0;                                          // 7
  virtual HRESULT BuildAllImagesFromFullsizePicture() = 0;                                           // 8
  // The large image fitted into the rectangle and centred in it; nothing while it is empty.
  virtual HRESULT DrawLargeImageProportional(HANDLE dc, const TRect& rect) = 0;                      // 9

 protected:
  ~IPreviewImage() = default;
};

// Answered by every late-bound adapter (api/DispAdaptersManager.h): whether the wrapped plug-in
// object implements the named service, an interface's name without its leading "I"
// ("ServerDocumentView").
struct ISupportService : IInterface {
  static constexpr GUID IID = MakeGUID("{1DEBA58E-0DF5-4081-93E9-0C1732E7DFAE}");
  virtual HRESULT SupportsService(const std::string& serviceName, bool& supported) = 0;  // 3

 protected:
  ~ISupportService() = default;
};

// The object wrapper of a script engine: a script plug-in may hand the host such a wrapper where it
// means the object inside it. The host uses only the third operation, which gives that object.
struct IDCompWrapper : IInterface {
  static constexpr GUID IID = MakeGUID("{BA0887B2-F1D3-11D3-BBEA-0000E8DC209E}");
  virtual HRESULT Slot3() = 0;
  virtual HRESULT Slot4() = 0;
  virtual HRESULT GetWrappedObject(IInterface** object) = 0;  // 5

 protected:
  ~IDCompWrapper() = default;
};

// The product server's design workspace. The host calls slots 12, 13 and 15 during its start-up and
// relies on nothing but their status; the GUI manager asks slots 16 to 19, the window caption slot
// 20, the document bars slot 21; the other operations are the product server's own. Every slot answers E_NOTIMPL unless the
// implementer overrides it.
struct IZebWorkSpaceStartupItem;
struct IZebWorkSpace : IInterface {
  static constexpr GUID IID = MakeGUID("{3A674CCC-268A-48D5-A896-B7C140324242}");
  virtual HRESULT Slot3() { return E_NOTIMPL; }
  virtual HRESULT Slot4() { return E_NOTIMPL; }
  virtual HRESULT Slot5() { return E_NOTIMPL; }
  virtual HRESULT Slot6() { return E_NOTIMPL; }
  virtual HRESULT Slot7() { return E_NOTIMPL; }
  virtual HRESULT Slot8() { return E_NOTIMPL; }
  virtual HRESULT Slot9() { return E_NOTIMPL; }
  virtual HRESULT Slot10() { return E_NOTIMPL; }
  virtual HRESULT Slot11() { return E_NOTIMPL; }
  // Called once the system servers run.
  virtual HRESULT Slot12() { return E_NOTIMPL; }
  // Called with the value that the item of slot 15 gives.
  virtual HRESULT Slot13(int32_t /*value*/) { return E_NOTIMPL; }
  virtual HRESULT Slot14() { return E_NOTIMPL; }
  virtual HRESULT Slot15(IZebWorkSpaceStartupItem** /*item*/) { return E_NOTIMPL; }
  // The project that has the focus in the workspace; nil when none.
  virtual HRESULT GetFocusedProject(IZebProject** project) {                                    // 16
    if (project) *project = nullptr;
    return E_NOTIMPL;
  }
  // The project that holds the file; nil when the file belongs to no project.
  virtual HRESULT GetProjectOfFile(const std::string& /*fileName*/, IZebProject** project) {    // 17
    if (project) *project = nullptr;
    return E_NOTIMPL;
  }
  // The entries of the owner of the file's workspace document, the document's own among them, in
  // the owner's order, and the index of the document's own entry; a count of 0 when the file
  // belongs to no project.
  virtual HRESULT GetSiblingEntryCount(const std::string& /*fileName*/, int32_t& count,        // 18
                                       int32_t& ownIndex) {
    count = 0;
    ownIndex = -1;
    return E_NOTIMPL;
  }
  // Entry `index` of those: its kind text (an upper-case word such as "SCH") and its file name.
  virtual HRESULT GetSiblingEntry(const std::string& /*fileName*/, int32_t /*index*/,          // 19
                                  std::string& kindText, std::string& entryFileName) {
    kindText.clear();
    entryFileName.clear();
    return E_NOTIMPL;
  }
  // The name of the workgroup the workspace belongs to; empty when none.
  virtual HRESULT GetWorkgroupName(std::string& name) {                                         // 20
    name.clear();
    return E_NOTIMPL;
  }
  // The project that holds the documents of no other project; nil when none.
  virtual HRESULT GetFreeDocumentsProject(IZebProject** project) {                              // 21
    if (project) *project = nullptr;
    return E_NOTIMPL;
  }

 protected:
  ~IZebWorkSpace() = default;
};

// A project of the design workspace, implemented by the product server. The host asks only these
// operations; every slot answers E_NOTIMPL unless the implementer overrides it.
struct IZebProject : IInterface {
  static constexpr GUID IID = MakeGUID("{0A4E7942-5470-40D2-B007-DBCF7439B6BC}");
  // The project's name as the user sees it (the caption shows it).
  virtual HRESULT GetProjectName(std::string& name) {                                           // 3
    name.clear();
    return E_NOTIMPL;
  }
  // The full path of the project file.
  virtual HRESULT GetProjectFullPath(std::string& path) {                                       // 4
    path.clear();
    return E_NOTIMPL;
  }

 protected:
  ~IZebProject() = default;
};

// What the workspace's slot 15 answers; the host asks only its slot 5.
struct IZebWorkSpaceStartupItem : IInterface {
  virtual HRESULT Slot3() = 0;
  virtual HRESULT Slot4() = 0;
  virtual HRESULT Slot5(int32_t& value) = 0;

 protected:
  ~IZebWorkSpaceStartupItem() = default;
};

// ---------------------------------------------------------------------------------------------
// Product descriptor, translations and the extensions registry: the operations the runtime calls,
// in slot order (later operations of these interfaces follow when their modules need them).

// The product descriptor as servers see it. Found and On are 32-bit Booleans.
struct IProductInfo : IInterface {
  static constexpr GUID IID = MakeGUID("{62F9705E-A5CE-4A4B-8210-ECC493DF68D5}");
  virtual HRESULT ImplementingServerName(std::string& name) = 0;                                   // 3
  // The product provider's custom splash screen; nil without a provider.
  virtual HRESULT CustomSplash(IInterface** splash) = 0;                                           // 4
  virtual HRESULT ProductInfoGetValue(const std::string& section, const std::string& name,
                                      std::string& value) = 0;                                     // 5
  // The value is set only when found.
  virtual HRESULT ProductInfoTryGetValue(const std::string& section, const std::string& name,
                                         std::string& value, int32_t& found) = 0;                  // 6
  // On: whether the descriptor's "UI" section switches the feature on; the default when it does
  // not name it.
  virtual HRESULT SupportsUIFeature(const std::string& feature, int32_t defaultValue, int32_t& on) = 0;     // 7
  virtual HRESULT SupportsOptionsPage(const std::string& pageFormName, int32_t defaultValue, int32_t& on) = 0;  // 8
  virtual HRESULT MainImageListHandle(HANDLE& handle) = 0;                                         // 9
  virtual HRESULT GetBrdDocumentKind(std::string& kind) = 0;                                       // 10

 protected:
  ~IProductInfo() = default;
};

// A product's own splash screen, implemented by the product server's library and handed over by its
// product information (IProductInfo::CustomSplash) as a plain interface: the host calls it by slot
// and asks for no interface identifier.
struct ICustomSplashScreen : IInterface {
  virtual HRESULT ShowSplash(int32_t value) = 0;                                                  // 3
  virtual HRESULT CloseSplash() = 0;                                                               // 4
  virtual HRESULT ShowSplashMessage(const std::string& text) = 0;                                  // 5
  virtual HRESULT SetSplashValue(const std::string& name, const std::string& value) = 0;           // 6

 protected:
  ~ICustomSplashScreen() = default;
};

// Translations of form texts and of texts used in code. Found and Exists are 32-bit Booleans.
struct ITranslationManager : IInterface {
  static constexpr GUID IID = MakeGUID("{2038DE8B-31F8-43DF-9AC4-0975E54E1826}");
  virtual HRESULT GetTranslatedProperty(const std::string& componentName, const std::string& propertyKey,
                                        std::string& value, int32_t& found) = 0;                   // 3
  // A name pushes that form's translations, an empty name pops them.
  virtual HRESULT SetCurrentForm(const std::string& formName) = 0;                                 // 4
  virtual HRESULT FormsDatabaseExists(int32_t& exists) = 0;                                        // 5
  virtual HRESULT IsFormTranslated(const std::string& formName, int32_t& found) = 0;               // 6
  // The translation of a text used in code, else the default.
  virtual HRESULT GetTranslatedConstant(const std::string& key, const std::string& defaultValue,
                                        std::string& value) = 0;                                   // 7

 protected:
  ~ITranslationManager() = default;
};

enum TPluginsStatus : int32_t;

// The platform build numbers of an extension: names ("Zeb", "Ordan" for the lowest build needed,
// "MaxZeb", "MaxOrdan" for the highest admitted, others kept as they are) to build-number texts.
// Names compare with letter case; they are listed sorted.
struct IPluginsPlatformVersions : IInterface {
  static constexpr GUID IID = MakeGUID("{76E858B5-A849-4DE9-93A5-AFF886C1F5FD}");
  // An index outside 0 to count - 1 fails.
  virtual HRESULT GetPlatformName(int32_t index, std::string& name) = 0;                          // 3
  // Empty when the name is absent.
  virtual HRESULT GetPlatformVersion(const std::string& name, std::string& buildNumber) = 0;      // 4
  // Adds the name when absent and sets or replaces its build number.
  virtual HRESULT SetPlatformVersion(const std::string& name, const std::string& buildNumber) = 0;  // 5
  virtual HRESULT GetCount(int32_t& count) = 0;                                                   // 6
  virtual HRESULT Clear() = 0;                                                                    // 7

 protected:
  ~IPluginsPlatformVersions() = default;
};

// One installed extension. Getters answer their field, setters store their argument unchecked.
// Dates count days (with fraction) since 30 December 1899.
struct IPluginsRegistryItem : IInterface {
  static constexpr GUID IID = MakeGUID("{CE44E5EE-C225-46F2-A040-C1E5E977583A}");
  virtual HRESULT GetHRID(std::string& hrid) = 0;                                                  // 3
  virtual HRESULT GetGuid(std::string& guid) = 0;                                                  // 4
  // The folder the extension is installed in.
  virtual HRESULT GetPath(std::string& path) = 0;                                                  // 5
  virtual HRESULT GetStatus(TPluginsStatus& status) = 0;                                           // 6
  virtual HRESULT GetVaultGuid(std::string& guid) = 0;                                             // 7
  virtual HRESULT GetCreatedBy(std::string& text) = 0;                                             // 8
  virtual HRESULT GetCategoryGuid(std::string& guid) = 0;                                          // 9
  virtual HRESULT GetCategoryName(std::string& name) = 0;                                          // 10
  virtual HRESULT GetReadMe(std::string& text) = 0;                                                // 11
  virtual HRESULT GetHelp(std::string& text) = 0;                                                  // 12
  virtual HRESULT GetRequirements(std::string& text) = 0;                                          // 13
  virtual HRESULT GetTitle(std::string& title) = 0;                                                // 14
  virtual HRESULT GetShortDescription(std::string& text) = 0;                                      // 15
  virtual HRESULT GetLongDescription(std::string& text) = 0;                                       // 16
  virtual HRESULT GetSmallImage(std::string& text) = 0;                                            // 17
  virtual HRESULT GetLargeImage(std::string& text) = 0;                                            // 18
  virtual HRESULT GetVersion(std::string& text) = 0;                                               // 19
  virtual HRESULT GetVersionGuid(std::string& guid) = 0;                                           // 20
  virtual HRESULT GetDateInstalled(TDateTime& date) = 0;                                           // 21
  virtual HRESULT GetReleasedDate(TDateTime& date) = 0;                                            // 22
  virtual HRESULT GetReleaseNotes(std::string& text) = 0;                                          // 23
  virtual HRESULT GetIsSystem(bool& isSystem) = 0;                                                 // 24
  // The item's own table (no copy): changes made through it belong to the item.
  virtual HRESULT GetPlatformVersions(IPluginsPlatformVersions** versions) = 0;                    // 25
  virtual HRESULT SetHRID(const std::string& hrid) = 0;                                            // 26
  virtual HRESULT SetGuid(const std::string& guid) = 0;                                            // 27
  virtual HRESULT SetPath(const std::string& path) = 0;                                            // 28
  virtual HRESULT SetStatus(TPluginsStatus status) = 0;                                            // 29
  virtual HRESULT SetVaultGuid(const std::string& guid) = 0;                                       // 30
  virtual HRESULT SetCreatedBy(const std::string& text) = 0;                                       // 31
  virtual HRESULT SetCategoryGuid(const std::string& guid) = 0;                                    // 32
  virtual HRESULT SetCategoryName(const std::string& name) = 0;                                    // 33
  virtual HRESULT SetReadMe(const std::string& text) = 0;                                          // 34
  virtual HRESULT SetHelp(const std::string& text) = 0;                                            // 35
  virtual HRESULT SetRequirements(const std::string& text) = 0;                                    // 36
  virtual HRESULT SetTitle(const std::string& title) = 0;                                          // 37
  virtual HRESULT SetShortDescription(const std::string& text) = 0;                                // 38
  virtual HRESULT SetLongDescription(const std::string& text) = 0;                                 // 39
  virtual HRESULT SetSmallImage(const std::string& text) = 0;                                      // 40
  virtual HRESULT SetLargeImage(const std::string& text) = 0;                                      // 41
  virtual HRESULT SetVersion(const std::string& text) = 0;                                         // 42
  virtual HRESULT SetVersionGuid(const std::string& guid) = 0;                                     // 43
  virtual HRESULT SetDateInstalled(TDateTime date) = 0;                                            // 44
  virtual HRESULT SetReleasedDate(TDateTime date) = 0;                                             // 45
  virtual HRESULT SetReleaseNotes(const std::string& text) = 0;                                    // 46
  virtual HRESULT SetIsSystem(bool isSystem) = 0;                                                  // 47
  // An active or invalid item becomes psInvalid when the product's platform builds lie outside its
  // bounds (or it names none), else psActive; other states are left alone. Nothing is saved.
  virtual HRESULT CheckPlatformVersions() = 0;                                                     // 48
  // Runs one action of the extension's "AutoRun.ini" (TPluginsAutoRunAction; 32-bit unsigned).
  virtual HRESULT RunFinalizeAction(uint32_t action) = 0;                                          // 49

 protected:
  ~IPluginsRegistryItem() = default;
};

// The registry of installed extensions, in registry order.
struct IPluginsRegistry : IInterface {
  static constexpr GUID IID = MakeGUID("{EE591CB7-B83E-4606-9FD0-AD65E977C055}");
  virtual HRESULT Add(IPluginsRegistryItem* item) = 0;                                             // 3
  virtual HRESULT Remove(IPluginsRegistryItem* item) = 0;                                          // 4
  virtual HRESULT AddOrReplace(IPluginsRegistryItem* item) = 0;                                    // 5
  virtual HRESULT CreateItem(IPluginsRegistryItem** item) = 0;                                     // 6
  virtual HRESULT GetCount(int32_t& count) = 0;                                                    // 7
  // An index out of range fails.
  virtual HRESULT GetItem(int32_t index, IPluginsRegistryItem** item) = 0;                         // 8
  // Nil with success when there is none.
  virtual HRESULT FindByGuid(const std::string& guid, IPluginsRegistryItem** item) = 0;            // 9
  virtual HRESULT FindByHRID(const std::string& hrid, IPluginsRegistryItem** item) = 0;            // 10
  virtual HRESULT Save() = 0;                                                                      // 11
  virtual HRESULT Lock() = 0;                                                                      // 12
  virtual HRESULT Unlock() = 0;                                                                    // 13

 protected:
  ~IPluginsRegistry() = default;
};

// What a plug-in asks of the product's installer: a reconfiguration or an update, recorded now and
// started when the application object shuts down.
struct IUpdatesManager : IInterface {
  static constexpr GUID IID = MakeGUID("{C52A4046-EAF9-4568-A354-F4355084F2F4}");
  // The Installation folder's "Installation.Release".
  virtual HRESULT GetInstallationReleaseFileName(std::string& fileName) = 0;                       // 3
  // The recorded schema while a reconfiguration is pending, else the release file name.
  virtual HRESULT GetSchemaFileName(std::string& fileName) = 0;                                    // 4
  virtual HRESULT RequestReconfigure(const std::string& schemaFileName) = 0;                       // 5
  virtual HRESULT RequestUpdate(const std::string& installerFileName) = 0;                         // 6
  // Two operations kept in their places: each takes two values, does nothing and succeeds.
  virtual HRESULT Reserved7(int32_t first, int32_t second) = 0;                                    // 7
  virtual HRESULT Reserved8(int32_t first, int32_t second) = 0;                                    // 8

 protected:
  ~IUpdatesManager() = default;
};

// A library component as the design servers hand it out (while it is dragged, say). The host uses
// only its two parameter strings; the operations before them belong to the design servers and are
// kept here as places only (the host never calls them).
struct IDesignComponent : IInterface {
  static constexpr GUID IID = MakeGUID("{1C4D2578-BBF0-4057-9890-23D82575612D}");
  virtual HRESULT DesignOperation3() = 0;    // 3
  virtual HRESULT DesignOperation4() = 0;    // 4
  virtual HRESULT DesignOperation5() = 0;    // 5
  virtual HRESULT DesignOperation6() = 0;    // 6
  virtual HRESULT DesignOperation7() = 0;    // 7
  virtual HRESULT DesignOperation8() = 0;    // 8
  virtual HRESULT DesignOperation9() = 0;    // 9
  virtual HRESULT DesignOperation10() = 0;   // 10
  virtual HRESULT DesignOperation11() = 0;   // 11
  virtual HRESULT DesignOperation12() = 0;   // 12
  virtual HRESULT DesignOperation13() = 0;   // 13
  virtual HRESULT DesignOperation14() = 0;   // 14
  virtual HRESULT DesignOperation15() = 0;   // 15
  virtual HRESULT DesignOperation16() = 0;   // 16
  virtual HRESULT DesignOperation17() = 0;   // 17
  virtual HRESULT DesignOperation18() = 0;   // 18
  virtual HRESULT DesignOperation19() = 0;   // 19
  virtual HRESULT DesignOperation20() = 0;   // 20
  // The parameter string of the component placed on a board ("Footprint=..." among them).
  virtual HRESULT GetBoardParameterString(std::string& parameters) = 0;      // 21
  // The parameter string of the component placed on a schematic ("LibReference=..." among them).
  virtual HRESULT GetSchematicParameterString(std::string& parameters) = 0;  // 22

 protected:
  ~IDesignComponent() = default;
};

// ---------------------------------------------------------------------------------------------
// The application object as servers see it. Slot numbers are fixed: the reserved operations keep
// the later ones in place and answer success with empty results.

struct IClient : IInterface {
  static constexpr GUID IID = MakeGUID("{4C11EF71-6297-4E2B-90D1-7F5F1A9E2ADE}");
  virtual HRESULT ClearLoadedDocuments() = 0;                                                   // 3
  virtual HRESULT BroadcastNotification(INotification* notification) = 0;                       // 4
  virtual HRESULT CloseDocument(IServerDocument* document) = 0;                                 // 5
  virtual HRESULT SendNotification(IServerModule* module, INotification* notification) = 0;     // 6
  virtual HRESULT FlushLoadedDocuments(bool show) = 0;                                          // 7
  virtual HRESULT SetCurrentDocumentView(IServerDocumentView* view) = 0;                        // 8
  virtual HRESULT GetApplicationHandle(HWND& handle) = 0;                                       // 9
  virtual HRESULT GetCommandLauncher(ICommandLauncher** launcher) = 0;                          // 10
  virtual HRESULT GetServerModuleCount(int32_t& count) = 0;                                     // 11
  virtual HRESULT GetServerRecordCount(int32_t& count) = 0;                                     // 12
  virtual HRESULT GetCurrentView(IServerDocumentView** view) = 0;                               // 13
  virtual HRESULT FindOpenDocument(const std::string& fileName, IServerDocument** document) = 0;  // 14
  virtual HRESULT GetApplicationWindow(HWND& handle) = 0;                                       // 15
  virtual HRESULT GetProcessControl(IProcessControl** control) = 0;                             // 16
  virtual HRESULT GetGUIManager(IGUIManager** manager) = 0;                                     // 17
  virtual HRESULT GetServerModule(int32_t index, IServerModule** module) = 0;                   // 18
  virtual HRESULT GetServerModuleByName(const std::string& name, IServerModule** module) = 0;   // 19
  virtual HRESULT GetServerRecord(int32_t index, IServerRecord** record) = 0;                   // 20
  virtual HRESULT GetServerRecordByEditorName(const std::string& serverName, IServerRecord** record) = 0;  // 21
  virtual HRESULT GetWindowKindByName(const std::string& name, IServerWindowKind** kind) = 0;   // 22
  virtual HRESULT GetPanelInfoByName(const std::string& name, IServerPanelInfo** info) = 0;     // 23
  virtual HRESULT GetOptionsSetCount(int32_t& count) = 0;                                       // 24
  virtual HRESULT GetOptionsSet(int32_t index, IDocumentOptionsSet** set) = 0;                  // 25
  virtual HRESULT GetOptionsSetByName(const std::string& name, IDocumentOptionsSet** set) = 0;  // 26
  virtual HRESULT IsQuitting(bool& quitting) = 0;                                               // 27
  virtual HRESULT IsDocumentOpen(const std::string& fileName, int32_t& open) = 0;               // 28 (32-bit)
  virtual HRESULT OpenAndShowDocument(const std::string& kind, const std::string& fileName,
                                      IServerDocument** document) = 0;                          // 29
  virtual HRESULT StartServer(const std::string& serverName, bool& running) = 0;                // 30
  virtual HRESULT StopServer(const std::string& serverName, bool unload, bool& stopped) = 0;    // 31
  virtual HRESULT GetDocumentKindOfPath(const std::string& path, std::string& kind) = 0;        // 32
  virtual HRESULT GetDefaultExtension(const std::string& kind, std::string& extension) = 0;     // 33
  virtual HRESULT Reserved34() = 0;                                                             // 34
  virtual HRESULT Reserved35() = 0;                                                             // 35
  virtual HRESULT AddServerView(IServerView* view) = 0;                                         // 36
  virtual HRESULT GetServerViewByName(const std::string& name, IServerView** view) = 0;         // 37
  virtual HRESULT ShowDocument(IServerDocument* document) = 0;                                  // 38
  virtual HRESULT AnnounceDocumentShown(IServerDocument* document) = 0;                         // 39
  virtual HRESULT HideDocument(IServerDocument* document) = 0;                                  // 40
  virtual HRESULT GetFirstShownDocumentOfKind(const std::string& kind, IServerDocument** document) = 0;  // 41
  virtual HRESULT Reserved42() = 0;                                                             // 42
  virtual HRESULT Reserved43() = 0;                                                             // 43
  virtual HRESULT BeginRecoverySave() = 0;                                                      // 44
  virtual HRESULT EndRecoverySave() = 0;                                                        // 45
  virtual HRESULT IsRecoverySaveActive(int32_t& active) = 0;                                    // 46 (32-bit)
  virtual HRESULT GetProcessLauncherSourceFile(const std::string& launcherId, std::string& fileName) = 0;  // 47
  // Mode 1 writes the six values into the system preferences; any other mode reads them out.
  virtual HRESULT AccessSystemFontPreferences(int32_t mode, bool& useSystemFont, std::string& fontName,
                                              int32_t& size, uint8_t& style, int32_t& color,
                                              uint8_t& charset) = 0;                            // 48
  virtual HRESULT GetNavigationSystem(INavigationSystem** system) = 0;                          // 49
  virtual HRESULT RegisterNotificationHandler(INotificationHandler* handler) = 0;               // 50
  virtual HRESULT UnregisterNotificationHandler(INotificationHandler* handler) = 0;             // 51
  virtual HRESULT RunIdlePass() = 0;                                                            // 52
  virtual HRESULT GetMainFormHandle(HWND& handle) = 0;                                          // 53
  virtual HRESULT GetTimerManager(ITimerManager** manager) = 0;                                 // 54
  virtual HRESULT RemoveServerView(IServerView* view) = 0;                                      // 55
  virtual HRESULT GetOptionsManager(IOptionsManager** manager) = 0;                             // 56
  virtual HRESULT IsInitialized(int32_t& initialized) = 0;                                      // 57 (32-bit)
  virtual HRESULT Reserved58() = 0;                                                             // 58
  virtual HRESULT GetDocumentKind(const std::string& path, bool sniff, std::string& kind) = 0;  // 59
  virtual HRESULT ShowErrorText(const std::string& text) = 0;                                   // 60
  virtual HRESULT OpenDocumentEx(const std::string& kind, const std::string& fileName, const std::string& furtherName,
                                 bool reuse, IServerDocument** document) = 0;                   // 61
  virtual HRESULT OpenDocument(const std::string& kind, const std::string& fileName, bool show,
                               IServerDocument** document) = 0;                                 // 62
  virtual HRESULT AddCurrentViewToFavorites(IServerDocumentView* view, bool snippet, bool& added) = 0;  // 63
  virtual HRESULT GetDynamicHelpManager(IDynamicHelpManager** manager) = 0;                     // 64
  virtual HRESULT GetAccessFeaturesInDevelopment(bool& access) = 0;                             // 65
  virtual HRESULT GetPortalSession(IZebKorvanPortal** session) = 0;                             // 66
  virtual HRESULT GetDocumentPreviewManager(IDocumentPreviewManager** manager) = 0;             // 67
  virtual HRESULT GetDocumentPreviewHint(IDocumentPreviewHint** hint) = 0;                      // 68
  virtual HRESULT GetPlatformVersion(std::string& version) = 0;                                 // 69
  virtual HRESULT GetBuildText(std::string& text) = 0;                                          // 70
  virtual HRESULT GetProductName(std::string& name) = 0;                                        // 71
  virtual HRESULT SplitDocumentAreaVertically() = 0;                                            // 72
  virtual HRESULT GetUpdatesManager(IUpdatesManager** manager) = 0;                             // 73
  virtual HRESULT GetLabsManager(IInterface** manager) = 0;                                     // 74
  virtual HRESULT ShowStartupSplash(const std::string& pictureFile, int32_t fadeInMs, int32_t displayMs,
                                    int32_t alphaStep, int32_t fadeOutMs) = 0;                  // 75
  virtual HRESULT GetDocumentKindAndSubKind(const std::string& path, std::string& kind,
                                            std::string& subKind) = 0;                          // 76
  virtual HRESULT IsPathOfDocumentKind(const std::string& path, const std::string& kind, bool& isOfKind) = 0;  // 77
  virtual HRESULT GetLayoutSaveLoadManager(ISaveLoadLayout** manager) = 0;                      // 78
  virtual HRESULT SaveUserResourcesForExport(std::string& filePath) = 0;                        // 79
  virtual HRESULT ImportUserResources(const std::string& filePath) = 0;                         // 80
  virtual HRESULT ImportUserResourcesEx(const std::string& filePath) = 0;                       // 81
  // The one operation that may be called from any thread.
  virtual HRESULT QueueAsyncNotification(INotification* notification) = 0;                      // 82
  virtual HRESULT GetDocumentKindCaption(const std::string& kind, std::string& caption) = 0;    // 83
  virtual HRESULT GetPathKindCaption(const std::string& path, std::string& caption) = 0;        // 84
  virtual HRESULT GetSearchManager(IInterface** manager) = 0;                                   // 85
  virtual HRESULT GetServerRecordByFeature(const std::string& feature, IServerRecord** record) = 0;  // 86
  virtual HRESULT GetRibbonManager(IInterface** manager) = 0;                                   // 87
  virtual HRESULT GetWorkspace(IZebWorkSpace** workspace) = 0;                                  // 88
  virtual HRESULT GetSceneManager(IInterface** manager) = 0;                                    // 89
  virtual HRESULT GetCustomSplash(IInterface** splash) = 0;                                     // 90
  virtual HRESULT CreateClientAPI(IClientAPI_Interface** api) = 0;                              // 91
  virtual HRESULT Reserved92() = 0;                                                             // 92
  virtual HRESULT Reserved93() = 0;                                                             // 93
  virtual HRESULT GetPluginsRegistry(IPluginsRegistry** registry) = 0;                          // 94
  virtual HRESULT ReleasePreferencesToVault(const std::string& vaultId, const std::string& itemId) = 0;  // 95
  virtual HRESULT GetPreferencesVaultGUID(std::string& guid) = 0;                               // 96
  virtual HRESULT GetPreferencesRevisionGUID(std::string& guid) = 0;                            // 97
  virtual HRESULT IsPreferenceSetLoaded(const std::string& group, const std::string& name,
                                        int32_t& loaded) = 0;                                   // 98 (32-bit)
  virtual HRESULT GetPreferencesChanged(bool& changed) = 0;                                     // 99
  virtual HRESULT SetPreferencesChanged(bool changed) = 0;                                      // 100
  virtual HRESULT LoadPreferencesFromVault(const std::string& vaultId, const std::string& revisionId) = 0;  // 101
  virtual HRESULT Reserved102() = 0;                                                            // 102
  virtual HRESULT GetZebUrlCommandData(const std::string& address, std::string& processText,
                                       std::string& parameterText, bool& runnable) = 0;         // 103
  virtual HRESULT GetProductInfo(IProductInfo** info) = 0;                                      // 104

 protected:
  ~IClient() = default;
};

// ---------------------------------------------------------------------------------------------
// The factory exports of a server library. A server library exports one of them (the product
// server also the seven names of common/RT_ApiImports.h) and nothing else; each answers the caller
// one counted reference, or nil when it cannot make its module. The host looks them up by name.

// Given the application object; answers the server's module.
extern "C" ZEB_EXPORT IServerModule* ServerFactory(IClient* client);
// Given the application object's dispatch interface; answers the plug-in's dispatch object, which
// the host wraps in a late-bound adapter.
extern "C" ZEB_EXPORT IDispatch* PluginFactory(IDispatch* client);

using TServerFactory = IServerModule* (*)(IClient* client);
using TPluginFactory = IDispatch* (*)(IDispatch* client);
inline constexpr const char* kServerFactoryExport = "ServerFactory";
inline constexpr const char* kPluginFactoryExport = "PluginFactory";

// ---------------------------------------------------------------------------------------------
// Option enumerations and their texts

enum TDocumentsBarGrouping : int32_t { dbgNone, dbgByDocKind, dbgByProject };
enum TConfirmationOption : int32_t { coNever, coAskFirst, coAskIfModified, coAlways };
enum TPluginsStatus : int32_t { psActive, psInactive, psNeedsUpgrade, psNeedsRemoval, psInvalid };
// The actions of an extension's "AutoRun.ini" by index.
enum TPluginsAutoRunAction : int32_t {
  paInstall = 0,
  paUninstall = 1,
  paUpdate = 2,
  paAfterInstall = 3,
  paBeforeUninstall = 4,
  paBeforeUpdate = 5,
  paAfterUpdate = 6
};

// "None", "By Document Kind", "By Project". A value outside the enumeration raises EConvertError.
std::string DocumentsBarGroupingToText(TDocumentsBarGrouping value);
// "Never", "AskFirst", "AskIfModified", "Always". A value outside the enumeration raises EConvertError.
std::string ConfirmationOptionToText(TConfirmationOption value);
// "1" or "True" (any case) give dbgByDocKind, "0" or "False" dbgNone, else the text compared without
// regard to case; unknown text gives dbgNone.
TDocumentsBarGrouping TextToDocumentsBarGrouping(const std::string& text);
// The text compared without regard to case; unknown text gives coAskIfModified.
TConfirmationOption TextToConfirmationOption(const std::string& text);

// ---------------------------------------------------------------------------------------------
// Feature server names: "%Feature%" in the server part of a process string names the installed
// server that implements that product feature.

std::string MakeFeatureServerName(const std::string& feature);
// Not empty, starts and ends with "%" (a single "%" counts).
bool IsFeatureServerName(const std::string& name);
// Removes one trailing "%", then one leading "%", each only when present.
std::string ExtractFeatureName(const std::string& name);

// ---------------------------------------------------------------------------------------------
// The process-wide client

// A counted reference to the one client; nil before the application object exists and after it
// is gone. Safe to call from any thread.
ComPtr<IClient> GetClient();
// Stores the reference without counting it (the application object with itself, then nil).
void SetClient(IClient* client);

// The design workspace through the client. On failure *workspace is nil and the failing status is
// answered (E_FAIL without a client, E_POINTER for a nil out-parameter).
HRESULT GetWorkspace(IZebWorkSpace** workspace);

// The name a document is shown under: empty for nil; else the caption of its IDocumentLinkInfo;
// else, for an address of the "ZEB" protocol, its path; else the file name without its folders.
// A failing status from the document or the navigation system raises EOleError.
std::string GetDocumentDisplayName(IServerDocument* document);

// ---------------------------------------------------------------------------------------------
// Notification objects. The application object creates a fresh one for every broadcast; each lives
// until its last reference goes. Create them with NewInstance<T>(...).

// The base of every notification kind: a code, a type text and optional data.
class TNotificationWithCode : public TReferencedObject, public INotification, public ITypedNotification {
  ZEB_CLASS(TNotificationWithCode, TReferencedObject, INotification, ITypedNotification)

 public:
  explicit TNotificationWithCode(int32_t code);

  // The type text; when none is set, the GUID text of the last interface that the most derived
  // class declaring interfaces declares (INotification's when no class declares one).
  HRESULT GetNotificationType(std::string& type) override;
  HRESULT GetNotificationCode(int32_t& code) override;
  HRESULT GetNotificationData(IInterface** data) override;

  void SetNotificationType(const std::string& type) { FType = type; }
  // The notification as the INotification that broadcasts take (kinds derive it twice).
  INotification* AsNotification() { return static_cast<INotification*>(this); }

 protected:
  std::string FType;
  int32_t FCode;
  ComPtr<IInterface> FData;
};

// "korvan.zeb.document".
class TDocumentNotification : public TNotificationWithCode, public IDocumentNotification {
  ZEB_CLASS(TDocumentNotification, TNotificationWithCode, IDocumentNotification)

 public:
  TDocumentNotification(int32_t code, IServerDocument* document);
  // A document that was generated: only its file name is known.
  TDocumentNotification(int32_t code, const std::string& fileName);
  TDocumentNotification(int32_t code, const std::string& oldFileName, IServerDocument* document);

  HRESULT GetCode(int32_t& code) override;
  HRESULT GetServerDocument(IServerDocument** document) override;
  HRESULT GetOldFileName(std::string& fileName) override;

 private:
  ComPtr<IServerDocument> FServerDocument;
  std::string FFileName;
};

// "korvan.zeb.view".
class TViewNotification : public TNotificationWithCode, public IViewNotification {
  ZEB_CLASS(TViewNotification, TNotificationWithCode, IViewNotification)

 public:
  explicit TViewNotification(int32_t code);

  HRESULT GetCode(int32_t& code) override;
};

// "korvan.zeb.documentform".
class TDocumentFormNotification : public TNotificationWithCode, public IDocumentFormNotification {
  ZEB_CLASS(TDocumentFormNotification, TNotificationWithCode, IDocumentFormNotification)

 public:
  TDocumentFormNotification(int32_t code, HWND handle);

  HRESULT GetCode(int32_t& code) override;
  HRESULT GetHandle(HWND& handle) override;

 private:
  HWND FHandle;
};

// "korvan.zeb.module".
class TModuleNotification : public TNotificationWithCode, public IModuleNotification {
  ZEB_CLASS(TModuleNotification, TNotificationWithCode, IModuleNotification)

 public:
  TModuleNotification(const std::string& moduleName, int32_t code);

  HRESULT GetCode(int32_t& code) override;
  HRESULT GetModuleName(std::string& name) override;

 private:
  std::string FModuleName;
};

// "korvan.zeb.system".
class TSystemNotification : public TNotificationWithCode, public ISystemNotification {
  ZEB_CLASS(TSystemNotification, TNotificationWithCode, ISystemNotification)

 public:
  explicit TSystemNotification(int32_t code);

  HRESULT GetCode(int32_t& code) override;
};

// "korvan.zeb.portal".
class TKorvanPortalNotification : public TNotificationWithCode, public IKorvanPortalNotification {
  ZEB_CLASS(TKorvanPortalNotification, TNotificationWithCode, IKorvanPortalNotification)

 public:
  TKorvanPortalNotification(int32_t code, const std::string& applicationName);

  HRESULT GetCode(int32_t& code) override;
  HRESULT GetApplicationName(std::string& name) override;

 private:
  std::string FApplicationName;
};

// A notification named by a free type text ("korvan.zeb.shutdown"); also answers late-bound calls.
class TTypedNotification : public TDispatchObject, public INotification, public ITypedNotification {
  ZEB_CLASS(TTypedNotification, TDispatchObject, INotification, ITypedNotification)

 public:
  TTypedNotification(const std::string& type, IInterface* data, int32_t code);

  HRESULT GetNotificationType(std::string& type) override;
  HRESULT GetNotificationCode(int32_t& code) override;
  HRESULT GetNotificationData(IInterface** data) override;

  INotification* AsNotification() { return static_cast<INotification*>(this); }

 private:
  std::string FType;
  ComPtr<IInterface> FData;
  int32_t FCode;
};
