// The base classes a server builds its commands on, which the host uses for its own commands too:
// the command launcher (a table from command identifier to an execute and a get-state procedure),
// the process control that brackets every command, the data module whose actions run host
// commands, the navigation event with its broadcast, and the deferred destroyer.
//
// Every interface operation here answers a status: its outputs get their defaults first, and an
// exception inside becomes a failure status whose message the caller's OleCheck raises again
// (platform/SafeCall.h). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "base/RT_Classes.h"
#include "common/RT_ClientServerInterface.h"
#include "platform/gui/Forms.h"

// ---- Commands -------------------------------------------------------------------------------------

// Runs a command: the view it was given (may be nil) and the parameter buffer, into which the
// command may write its answer.
using TCommandExecuteProc = std::function<void(IServerDocumentView* context, TTextBuffer& parameters)>;
// A command's state: Enabled, Checked and Visible are 32-bit Booleans, in with the launcher's
// defaults and out with the command's state; the caption and image-file buffers go out.
using TCommandGetStateProc =
    std::function<void(IServerDocumentView* context, TTextBuffer& parameters, int32_t& enabled, int32_t& checked,
                       int32_t& visible, TTextBuffer& caption, TTextBuffer& imageFile)>;

class TCommandHandler : public TObject {
 public:
  TCommandExecuteProc OnExecute;
  TCommandGetStateProc OnGetState;
};

// A module's ICommandLauncher. Host-owned: it lives as long as its owner, which frees it.
class TCommandLauncher : public TDispatchObjectNoRef, public ICommandLauncher {
  ZEB_CLASS(TCommandLauncher, TDispatchObjectNoRef, ICommandLauncher)

 public:
  explicit TCommandLauncher(std::string moduleName);
  ~TCommandLauncher() override;

  const std::string& ModuleName() const { return FModuleName; }
  // Identifiers compare without regard to case; one already registered keeps its first handler.
  // Either procedure may be empty.
  void RegisterCommand(const std::string& commandId, TCommandExecuteProc execute, TCommandGetStateProc getState);
  // The handler of the identifier; nil when none.
  TCommandHandler* FindHandler(const std::string& commandId) const;

  // Runs the execute procedure of the identifier (the buffer's capacity stays with the buffer);
  // then the current view of the application object updates its status bar, or, without a current
  // view, status-bar panes 1 to 3 of the application's GUI manager are emptied. An unknown identifier, or one without an execute
  // procedure, does nothing and succeeds.
  HRESULT LaunchCommand(const std::string& commandId, TTextBuffer& parameters, IServerDocumentView* context) override;
  // Enabled true, Checked false, Visible true and both texts empty first; an identifier unknown or
  // without an execute procedure then answers Enabled and Visible false; otherwise its get-state
  // procedure, when it has one, decides.
  HRESULT GetCommandState(const std::string& commandId, TTextBuffer& parameters, IServerDocumentView* context,
                          int32_t& enabled, int32_t& checked, int32_t& visible, TTextBuffer& caption,
                          TTextBuffer& imageFile) override;

 private:
  std::string FModuleName;
  TStringList FCommandHandlers;  // sorted, case-insensitive, duplicates ignored; owns the handlers
};

// A module's IProcessControl: the depth of commands running in it. Host-owned.
class TProcessControl : public TDispatchObjectNoRef, public IProcessControl {
  ZEB_CLASS(TProcessControl, TDispatchObjectNoRef, IProcessControl)

 public:
  HRESULT GetProcessDepth(int32_t& depth) override;
  // Subtracts 1; the arguments are not used.
  HRESULT PostProcess(IServerDocumentView* context, const std::string& parameters) override;
  // Adds 1; the arguments are not used.
  HRESULT PreProcess(IServerDocumentView* context, const std::string& parameters) override;
  HRESULT SetProcessDepth(int32_t depth) override;

  int32_t ProcessDepth() const { return FProcessDepth; }

 private:
  int32_t FProcessDepth = 0;
};

// ---- Data modules ---------------------------------------------------------------------------------

// A data module whose actions run host commands in the context of its document view.
class TServerDataModule : public gui::TDataModule {
 public:
  // The buffer's capacity: 65536 characters and the terminator.
  static constexpr int32_t kGetStateMemCapacity = 65537;
  static constexpr int32_t kCaptionCapacity = 1024;

  explicit TServerDataModule(gui::TComponent* owner);
  std::string ClassName() const override { return "TServerDataModule"; }

  // Creates a data module of class T, runs the component-loaded hook (gui::RunComponentLoadedHook)
  // and then copies its component name into FindName.
  template <class T, class... Args>
  static T* CreateDataModule(gui::TComponent* owner, Args&&... args) {
    T* module = new T(owner, std::forward<Args>(args)...);
    gui::RunComponentLoadedHook(*module);
    module->SetFindName(module->Name());
    return module;
  }

  // The view every command is sent with (not counted; the module's owner keeps it alive).
  IServerDocumentView* DocumentView() const { return FDocumentView; }
  void SetDocumentView(IServerDocumentView* view) { FDocumentView = view; }
  const std::string& FindName() const { return FFindName; }
  void SetFindName(const std::string& name) { FFindName = name; }

  // Sends the command (a process string) with the parameters through the application object's
  // command router and answers the text the buffer holds afterwards (the command's answer); without
  // an application object nothing is sent and the parameters are answered. Parameters longer than
  // the buffer's 65536 characters raise Exception; a failing status raises EOleError.
  void ExecuteCommandFunc(::TObject* sender, const std::string& command, std::string& result,
                          const std::string& params);
  // Asks the command's state with the parameters (Params, "|" when both are given, ExtraParams) and
  // gives it to the action (Sender): its caption when one came back, unless Params hold
  // "UpdateCaption" with the value "False" (any case); its Enabled, Checked and Visible. Result
  // answers the buffer's text. A failing status raises EOleError.
  void UpdateActionStateFunc(::TObject* sender, const std::string& command, std::string& result,
                             const std::string& extraParams, const std::string& params);

 private:
  IServerDocumentView* FDocumentView = nullptr;
  std::string FFindName;
  TTextBuffer FGetStateMem{kGetStateMemCapacity};
};

// ---- Navigation -----------------------------------------------------------------------------------

// The notification that a window navigated: its code and the window.
class TEventNavigated : public TNotificationWithCode, public IEventNavigated {
  ZEB_CLASS(TEventNavigated, TNotificationWithCode, IEventNavigated)

 public:
  TEventNavigated(int32_t code, HWND wnd);

  HRESULT GetCode(int32_t& code) override;
  HRESULT GetWnd(HWND& window) override;

 private:
  HWND FWnd;
};

// Broadcasts a TEventNavigated through the application object (nothing without one). A call made
// while an earlier one is still being broadcast (from a receiver) is dropped. A failing broadcast
// raises EOleError; the guard is released either way.
void BroadcastNavigatedEvent(HWND wnd, int32_t code);

// ---- Deferred destruction -------------------------------------------------------------------------

// Frees an object on a later pass of the message loop, then itself: for an object that must not be
// destroyed inside one of its own event handlers. Create it with new; it cannot live on the stack.
class TDelayedDestroyer {
 public:
  explicit TDelayedDestroyer(TObject* objectToDestroy);
  TDelayedDestroyer(const TDelayedDestroyer&) = delete;
  TDelayedDestroyer& operator=(const TDelayedDestroyer&) = delete;

 private:
  ~TDelayedDestroyer();
  void Destroy();

  TObject* FObjectToDestroy;
};
