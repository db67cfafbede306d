// Server actions: the framework actions that menus and toolbars show for process launchers. Each
// form gets at most one action per launcher; the action takes caption, hint, image and shortcut
// from its launcher, asks the launcher's state when the bars update their actions, and launches the
// command when executed. All server actions share one action list and one image list that loads
// command images from files on demand.
//
// Toolbar editors are bar items bound to a server action through IPLBarItem; the launcher's editor
// kind chooses the bar item class from the register the bar layer fills at start-up
// (RegisterPLBarItemClass). Main thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "bars/manager/XPBarTypes.h"
#include "base/RT_Text.h"
#include "catalog/PLProcessLaunchers.h"
#include "platform/ComBase.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/ClassRegister.h"

class TCustomServerAction;
struct IServerDocumentView;

// What a bar item bound to a server action answers. Host-owned items: no reference counting.
struct IPLBarItem : IInterface {
  static constexpr GUID IID = MakeGUID("{7C273D91-6791-4EC6-B75B-0446B9687A10}");
  // Binds the item to a server action; nil unbinds it.
  virtual HRESULT SetServerAction(TCustomServerAction* action) = 0;  // 3
  // The action's latest extra state (a parameter string).
  virtual HRESULT ExtraStateChanged(const std::string& extraState) = 0;  // 4

 protected:
  ~IPLBarItem() = default;
};

// The item's IPLBarItem; nil when it has none.
IPLBarItem* PLBarItemOf(gui::TComponent* item);

// The command images of all server actions: equal-sized 32-bit images, loaded from files on demand
// and remembered by their resolved file name (without regard to case).
class TClientImageList : public gui::TCustomImageList {
 public:
  // Images of 18 pixels, or 32 at double image size.
  explicit TClientImageList(gui::TComponent* owner);
  std::string ClassName() const override { return "TClientImageList"; }

  // The index of the image of that file: the remembered one, else the file loaded and added. -1
  // (nothing remembered, so tried again next time) for an empty name or a missing file. A bitmap
  // smaller than the image size raises EInvalidOperation "Invalid image size"; a larger one is cut.
  int GetImageIndex(const std::string& fileName);
  // The outermost BeginUpdate clears the changed flag; the outermost EndUpdate passes a change made
  // meanwhile on.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

 private:
  int AddPicture(const std::string& path);
  std::map<std::string, int> FLoadedImages;  // by FoldCase of the resolved name
};

// The one shared image list and action list (the list's Images), made on first use and kept until
// the process ends.
TClientImageList& ClientImageList();
gui::TActionList& ServerActionList();

// Opens a batch of the shared image list and closes it on every exit.
class TClientImageListBatch {
 public:
  TClientImageListBatch() { ClientImageList().BeginUpdate(); }
  ~TClientImageListBatch() { ClientImageList().EndUpdate(); }
  TClientImageListBatch(const TClientImageListBatch&) = delete;
  TClientImageListBatch& operator=(const TClientImageListBatch&) = delete;
};

// An action of a form bound to a launcher (not owned). Freeing it unbinds every bar item linked to
// it, detaches it from its launcher and forgets its extra-state clients; freeing its launcher or
// its owner form frees it.
class TCustomServerAction : public gui::TCustomAction, public IPLAction {
 public:
  // Joins the shared list, does not check itself automatically, gets its update handler, is
  // attached to the launcher with Refresh as the launcher's notify event and is refreshed at once.
  TCustomServerAction(TProcessLauncher* launcher, gui::TComponent* owner);
  ~TCustomServerAction() override;
  std::string ClassName() const override { return "TCustomServerAction"; }

  TProcessLauncher* ProcessLauncher() const { return FProcessLauncher; }
  // The text of the last state request.
  const std::string& ExtraState() const { return FExtraState; }
  // The launcher's server name.
  const std::string& Category() const { return FCategory; }

  // Takes hint, category, caption, image and shortcut from the launcher (the first shortcut when
  // its text is not empty, else the second, else none).
  void Refresh();
  // The update pass: nothing for an owner that is no document form; while its bars are customised
  // enabled, visible and unchecked without asking; otherwise the launcher's state in the form's
  // current context.
  void UpdateState();
  // The same asking for the item list too ("_GetList_=True").
  void FullUpdate();
  // Launches the command in the form's current context without extra parameters; always handled.
  bool Execute() override;
  // Launches with "_Edit_=True".
  void LaunchEditor();
  // Launches with "_Value_=" and the value, each "|" in it replaced by the character with code 2.
  void LaunchToSetValue(const std::string& value);
  // The owner's current context view when the owner is a document form, else nil.
  IServerDocumentView* Context() const;

  // The bar items that receive ExtraStateChanged after each state request.
  void RegisterExtraStateHandler(gui::TComponent* item);
  void UnregisterExtraStateHandler(gui::TComponent* item);
  int ExtraStateClientCount() const { return FExtraStateClients ? static_cast<int>(FExtraStateClients->size()) : 0; }

  // The image a state answer names; nothing here.
  virtual void SetImageFileName(const std::string& fileName) { (void)fileName; }

 private:
  void Update(const std::string& extraParameters);
  void Launch(const std::string& extraParameters);
  TProcessLauncher* FProcessLauncher;
  std::string FExtraState;
  std::string FCategory;
  std::unique_ptr<std::vector<gui::TComponent*>> FExtraStateClients;
};

// Takes a new image whenever the file name differs (compared as file names).
class TServerAction : public TCustomServerAction {
 public:
  using TCustomServerAction::TCustomServerAction;
  std::string ClassName() const override { return "TServerAction"; }
  const std::string& ImageFileName() const { return FImageFileName; }
  void SetImageFileName(const std::string& fileName) override;

 private:
  std::string FImageFileName;
};

// Keeps the image it was created with.
class TServerActionNoImage : public TCustomServerAction {
 public:
  using TCustomServerAction::TCustomServerAction;
  std::string ClassName() const override { return "TServerActionNoImage"; }
};

// The launcher's action for the form: the one it already has, else a new TServerAction owned by
// the form.
TCustomServerAction* FindOrCreateServerAction(TProcessLauncher* launcher, gui::TComponent* owner);

// ---- Bar item classes by editor kind ---------------------------------------------------------------

// Registers the kind (names compared without regard to case; a kind registered again keeps its
// first class) and the item class's control class with the bar manager.
void RegisterPLBarItemClass(const std::string& editorKind, gui::TComponentClass itemClass,
                            xpbars::TdxBarItemControlClass controlClass);
// The class registered for the kind; nil when none.
gui::TComponentClass PLBarItemClassOf(const std::string& editorKind);
// The bar item of the class registered for the launcher's EditorKind, made with the owner and,
// when it implements IPLBarItem, bound to the action; nil for an unregistered kind.
gui::TComponent* CreatePLBarItem(TProcessLauncher* launcher, TCustomServerAction* action, gui::TComponent* owner);

// Answers the hotkey overview's and the command search's question with the launcher's server
// action in the GUI manager's current document window. Installed once; idempotent.
void InstallServerActionsAsFormActions();
