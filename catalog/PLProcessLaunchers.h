// Process launchers: one command as the user sees it (a process string with parameters, caption,
// image, description, two shortcuts, a toolbar editor and the state shown while its server is not
// running), the launcher repeat that expands into a numbered family of launchers, the shortcut
// holder, and the references that tie launchers to the actions of the document forms. Launching and
// asking the state go through the application object's command router; neither ever starts a server.
//
// Launchers are server resources of class "PL", repeats of class "PLRepeat"
// (RegisterProcessLauncherClasses binds both in the resource class table). Main thread only (the
// launch stack assumes it).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalog/ServerResources.h"
#include "platform/gui/Classes.h"

struct IServerDocumentView;

// A command the user chose (a menu, toolbar, key or start-menu entry) is under way while a scope
// lives: a server it names that is not installed is then reported by the application object's
// server start through ReportServerNotInstalled. Commands that programs send are not reported:
// their routing drops them silently. Main thread.
class TUserCommandScope {
 public:
  TUserCommandScope();
  ~TUserCommandScope();
  TUserCommandScope(const TUserCommandScope&) = delete;
  TUserCommandScope& operator=(const TUserCommandScope&) = delete;
  // True when a missing server was reported while this scope lived.
  bool MissingServerReported() const;

 private:
  bool FOuterReported;
};
bool UserCommandUnderWay();
// The status bar's description pane says that the server is not installed, naming it.
void ReportServerNotInstalled(const std::string& server);

// Binds "PL" and "PLRepeat" in the resource class table. Idempotent.
void RegisterProcessLauncherClasses();

// The user's edit of an installed launcher as the fields that differ, in field order: what a user
// change of that launcher records (field name, new value text).
using TPLFieldChanges = std::vector<std::pair<std::string, std::string>>;

// A shortcut as its text ("Ctrl+Shift+F5") and as key code and modifier set (1 Shift, 2 Alt, 4 Ctrl).
class TPLShortCut {
 public:
  const std::string& Text() const { return FText; }
  // Stores the text and parses it; a text that names no key leaves the key -1 (never matches).
  void SetText(std::string_view text);
  // Text, key and modifier set as a cache stored them (no parsing).
  void Assign(std::string text, int32_t key, int16_t shift);
  int32_t Key() const { return FKey; }
  int16_t Shift() const { return FShift; }

 private:
  std::string FText;
  int32_t FKey = -1;
  int16_t FShift = 0;
};

// An action bound to a launcher; the server actions of the document forms implement it. Freeing a
// launcher frees the actions still bound to it: an action's destructor detaches it from its
// launcher (TProcessLauncher::DetachAction).
class IPLAction {
 public:
  virtual ~IPLAction() = default;
};

struct TActionReference {
  gui::TNotifyEvent NotifyEvent;        // called with the launcher as sender when the launcher changes
  IPLAction* Action = nullptr;         // the bound action (not owned by the reference)
  gui::TComponent* Owner = nullptr;     // the form that owns the action
};

class TProcessLauncher : public TServerResource {
 public:
  TProcessLauncher(std::string_view preferredID, bool isSystemResource);
  // Frees every action still bound, then the references and the shortcuts, then leaves the registry.
  ~TProcessLauncher() override;

  // A new user launcher, not registered (the caller owns it until it hands it on), for a process
  // string (written as ServerCommand).
  static std::unique_ptr<TProcessLauncher> CreateFromProcessString(const std::string& processString);

  // ---- TServerResource ----
  TServerResource* Create(std::string_view preferredID, bool isSystemResource) const override;
  std::string GetClassName() const override { return "PL"; }
  void GetFieldNames(std::vector<std::string>& names) const override;
  void GetFieldDefaults(std::vector<std::string>& defaults) const override;
  void GetFieldValues(std::vector<std::string>& values) const override;
  // Every field of the table; a successful set ends with Changed.
  bool SetFieldValue(std::string_view field, std::string_view value) override;
  // The cache record: the base record, both shortcuts, the command, base launcher, dynamic flag,
  // captions, parameters, description, image, editor width and kind, and the default states.
  void LoadFromResStream(TResStream& stream) override;
  void SaveToResStream(TResStream& stream) const override;

  // ---- The command ----
  const std::string& Server() const { return FServer; }
  const std::string& Command() const { return FCommand; }
  // Server + ":" + Command; empty when either part is empty.
  std::string ServerCommand() const;
  // Nothing when the text equals ServerCommand. Otherwise the text splits at its first ":" into
  // server and command (both cleared without ":"); a server between percent signs names a feature
  // and becomes the name of the installed server that implements it (the percent form stays when
  // none does).
  void SetServerCommand(const std::string& processString);
  // The same as SetServerCommand.
  void AssignServerCommand(const std::string& processString) { SetServerCommand(processString); }

  // ---- Launch and state ----
  // Sends ServerCommand with Parameters and the extra parameters (joined by "|", either alone when
  // the other is empty) in a buffer of 512, 1024, 2048 ... characters, the first at least their
  // length + 256. Status-bar pane 4 shows Description meanwhile and gets its text back when the send
  // returns normally. A failing send raises (the launch stack is cleaned up first). Nothing is sent
  // without an application object.
  void Launch(IServerDocumentView* context, const std::string& extraParameters);
  // While the server is not running (and is not "Client", any case): the default states, Caption
  // and ImageFile, the extra state left as it is, nothing started. Otherwise the router's answer:
  // the flags, the parameter buffer's text as extra state, and the caption and image texts when they
  // are not empty (an empty one leaves the caller's). A failing status raises EOleError.
  void GetState(IServerDocumentView* context, const std::string& extraParameters, bool& enabled, bool& visible,
                bool& checked, std::string& caption, std::string& imageFile, std::string& extraState) const;
  // Description; else the long summary of the server process ServerCommand names; else Caption.
  std::string Hint() const;

  // ---- Help ----
  // Server + ".Cmd." + Command + "." + ID.
  std::string HelpKeyword() const;
  // The help topic of HelpKeyword through the client API; false (empty topic) for a launcher
  // without a SourceFile or when no topic is found.
  bool GetHelpTopic(std::string& topic) const;

  // ---- User edits ----
  // A user launcher takes the values at once and calls Changed; the answer is empty. An installed
  // launcher is never edited in place: the answer lists the fields whose new value differs, in
  // the order "Command", "Caption", "Params", "Image", "Description", "Shortcut1", "Shortcut2",
  // "EditorKind", "EditorWidth", "Dynamic", and the launcher stays as it is (the user change that
  // records the list applies it).
  TPLFieldChanges Update_Change(const std::string& command, const std::string& caption, bool isDynamic,
                                int32_t editorWidth, const std::string& editorKind, const std::string& shortcut2,
                                const std::string& shortcut1, const std::string& description,
                                const std::string& image, const std::string& parameters);
  // A user launcher: the field is set (and Changed called); the answer is empty. An installed one:
  // the answer is the one field. A field name the launcher does not have raises Exception.
  TPLFieldChanges Update_ChangeField(const std::string& field, const std::string& value);
  // A new registered user launcher ("_User") with this launcher's command, captions, parameters,
  // descriptions, image, editor kind, both editor widths, dynamic flag and base launcher; shortcuts
  // and default states are not copied.
  TProcessLauncher* CreateUserCopy() const;
  // The bar manager's resize of a toolbar editor: the width a user set on the editor's link (none
  // when the link's user width is not in force), when it differs from EditorWidth, is recorded
  // through Update_Change (all other values as they are) and becomes EditorWidth. Answers what
  // Update_Change answered.
  TPLFieldChanges LinkChanged(std::optional<int> userWidth);

  // ---- Actions ----
  void AttachAction(IPLAction* action, gui::TComponent* owner, gui::TNotifyEvent notifyEvent);
  // Removes and frees the first reference to the action.
  void DetachAction(IPLAction* action);
  // The action of the first reference owned by the form; nil when none.
  IPLAction* MatchingAction(gui::TComponent* owner) const;
  int ActionReferenceCount() const { return static_cast<int>(FActionReferences.size()); }
  // Calls every reference's notify event with the launcher as sender.
  void Changed();

  // ---- Lookups ----
  // The registered resource with that ID when it is a launcher, else nil.
  static TProcessLauncher* ProcessLauncherFromID(std::string_view id);
  // The first launcher in registration order whose ServerCommand and Parameters equal the texts
  // exactly; nil when none.
  static TProcessLauncher* ProcessLauncherFromCommand(const std::string& command, const std::string& parameters);

  // ---- Fields ----
  const std::string& BasePL() const { return FBasePL; }
  bool IsDynamic() const { return FIsDynamic; }
  void SetIsDynamic(bool value) { FIsDynamic = value; }
  const std::string& ResCaption() const { return FResCaption; }
  const std::string& ResDescription() const { return FResDescription; }
  int32_t ResEditorWidth() const { return FResEditorWidth; }
  TPLShortCut& ShortCut1() { return FShortcut1; }
  TPLShortCut& ShortCut2() { return FShortcut2; }
  const TPLShortCut& ShortCut1() const { return FShortcut1; }
  const TPLShortCut& ShortCut2() const { return FShortcut2; }
  // The caption and description as written, each with its product-name placeholders expanded into
  // Caption and Description.
  void SetCaptionText(std::string caption);
  void SetDescriptionText(std::string description);
  // The width as written; EditorWidth is it times the image scale factor.
  void SetEditorWidthValue(int32_t width);

  std::string Caption;
  std::string Parameters;
  std::string Description;
  std::string ImageFile;
  int32_t EditorWidth = 0;
  std::string EditorKind;
  bool DefaultEnabled = true;
  bool DefaultVisible = true;
  bool DefaultChecked = false;

 private:
  void CopyFromBase(const TProcessLauncher& base);
  // Applies the table's field; false for a name it does not have. No Changed.
  bool ApplyField(std::string_view field, std::string_view value);

  TPLShortCut FShortcut1;
  TPLShortCut FShortcut2;
  std::string FServer;
  std::string FCommand;
  std::string FBasePL;
  bool FIsDynamic = false;
  std::string FResCaption;
  std::string FResDescription;
  int32_t FResEditorWidth = 0;
  std::vector<std::unique_ptr<TActionReference>> FActionReferences;
};

// One numbered part of a repeat: its symbol is replaced by the index being expanded.
class TReplaceItem {
 public:
  std::string Symbol = "*";
  int32_t BeginIndex = 1;
  int32_t EndIndex = 1;
  int32_t CurrIndex = 0;

  // The text with every occurrence of Symbol (compared without regard to case) replaced by the
  // index in decimal; unchanged for an empty symbol.
  std::string Apply(const std::string& text, int64_t index) const;
};

using TReplaceList = std::vector<std::unique_ptr<TReplaceItem>>;
// The numbered fields of a replace list ("Symbol", "BeginIndex", "EndIndex" followed by the item
// number, counted from 1), appended in item order.
void AppendReplaceFieldNames(const TReplaceList& list, std::vector<std::string>& names);
void AppendReplaceFieldDefaults(const TReplaceList& list, std::vector<std::string>& defaults);
void AppendReplaceFieldValues(const TReplaceList& list, std::vector<std::string>& values);
// Sets a numbered field: a number at most one above the item count is accepted (one past the end
// appends an item), a larger one is accepted and ignored; a number or value that is not an integer,
// or a field that is not numbered, answers false.
bool SetReplaceField(TReplaceList& list, std::string_view field, std::string_view value);

// A numbered family of launchers: each replace item is one level, and the last level makes one
// launcher per index (IDs ID + "_" + index per level).
class TProcessLauncherRepeat : public TServerResource {
 public:
  using TServerResource::TServerResource;

  TServerResource* Create(std::string_view preferredID, bool isSystemResource) const override;
  std::string GetClassName() const override { return "PLRepeat"; }
  void GetFieldNames(std::vector<std::string>& names) const override;
  void GetFieldDefaults(std::vector<std::string>& defaults) const override;
  void GetFieldValues(std::vector<std::string>& values) const override;
  // The repeat's own fields are stored as given (no placeholder expansion, no feature resolution).
  // "Symbol", "BeginIndex" and "EndIndex" followed by an item number (1-based): a number at most one
  // above the item count is accepted (one past the end appends an item), a larger one is accepted
  // and ignored; a number or value that is not an integer answers false.
  bool SetFieldValue(std::string_view field, std::string_view value) override;
  // Creates the launchers and appends them to the list. A repeat that would make more than
  // kMaxRepeatLaunchers launchers raises Exception and makes none.
  void Expand(std::vector<TServerResource*>& resourceList) override;

  static constexpr int64_t kMaxRepeatLaunchers = 65536;

  std::string Command;
  std::string Parameters;
  std::string ImageFile;
  int32_t EditorWidth = 0;
  std::string EditorKind;
  bool DefaultEnabled = true;
  bool DefaultVisible = true;
  bool DefaultChecked = false;
  std::string Shortcut1;
  std::string Shortcut2;
  std::vector<std::unique_ptr<TReplaceItem>> ReplaceList;
  bool FIsDynamic = false;
  std::string Caption;
  std::string Description;

 private:
  void ExpandLevel(size_t level, const std::string& prefix, const std::string& parameters, const std::string& caption,
                   const std::string& description, std::vector<TServerResource*>& resourceList);
};

// ---- The launch stack ------------------------------------------------------------------------------
// The resources being launched, innermost last.

void ResourceExecuting(TServerResource* resource);
// Removes the last entry; nothing when the stack is empty.
void ResourceExecuted();
int ExecutingResourceCount();
TServerResource* ExecutingResource(int index);

// The innermost resource being launched that is a T (or derives from it); nil when none.
template <class T>
T* GetCurrentExecutingResource() {
  for (int i = ExecutingResourceCount() - 1; i >= 0; --i)
    if (T* resource = dynamic_cast<T*>(ExecutingResource(i))) return resource;
  return nullptr;
}

// For a process launcher read from a resource file: opens the help topic of its HelpKeyword and
// answers whether one was found; false for any other resource and for nil. The topics come from
// the help lookup of the client API, which knows none until help topics are installed.
bool ShowProcessLauncherHelp(TServerResource* resource);
