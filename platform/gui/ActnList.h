// Actions: a command's user-interface state (caption, enabled, checked, visible, hint, group and
// image) in one object that menus, buttons and labels show through action links, and the action
// lists that group actions and give them their images.
//
// A client (a control) holds a link to its action. When a property of the action changes, the
// action first hands the new value to every link (the link passes it on to its client while the
// client still shows the old value: the property is "linked"), then stores it and tells the links
// that it changed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/ImgList.h"

namespace gui {

class TBasicAction;
class TCustomActionList;
// A key with its Shift, Ctrl and Alt bits (platform/gui/Menus.h makes and names them).
using TShortCut = uint16_t;
// Asked before an action's hint shows: may change the text or cancel the hint (canShow false).
using THintEvent = std::function<void(std::string& hint, bool& canShow)>;

// The link between an action and one client. The link registers with its action and unregisters
// when it is destroyed or given another action; an action that is destroyed leaves its links
// without action.
class TBasicActionLink {
 public:
  TBasicActionLink() = default;
  virtual ~TBasicActionLink();
  TBasicActionLink(const TBasicActionLink&) = delete;
  TBasicActionLink& operator=(const TBasicActionLink&) = delete;

  TBasicAction* Action() const { return FAction; }
  void SetAction(TBasicAction* action);
  // Runs the action's execution for `target`; false without action or when it did not run.
  virtual bool Execute(TComponent* target);
  // Runs when the action changed (after it stored the new value); sender is the action.
  TNotifyEvent OnChange;

 protected:
  virtual void Change();
  TBasicAction* FAction = nullptr;

 private:
  friend class TBasicAction;
};

// A link that passes the properties of a TCustomAction on. Each Is…Linked answers whether that
// property follows the action (here: whenever the action is a TCustomAction); each Set… is handed
// the new value before the action stores it and passes it to the client when the property is linked
// (here: nothing, clients override what they show).
class TActionLink : public TBasicActionLink {
 public:
  virtual bool IsCaptionLinked();
  virtual bool IsCheckedLinked();
  virtual bool IsEnabledLinked();
  virtual bool IsGroupIndexLinked();
  virtual bool IsHintLinked();
  virtual bool IsImageIndexLinked();
  virtual bool IsVisibleLinked();
  virtual bool IsShortCutLinked();
  virtual void SetShortCut(TShortCut) {}
  virtual void SetCaption(std::string_view) {}
  virtual void SetChecked(bool) {}
  virtual void SetEnabled(bool) {}
  virtual void SetGroupIndex(int) {}
  virtual void SetHint(std::string_view) {}
  virtual void SetImageIndex(int) {}
  virtual void SetVisible(bool) {}
};

// An action that can be executed: OnExecute runs for it.
class TBasicAction : public TComponent {
 public:
  explicit TBasicAction(TComponent* owner) : TComponent(owner) {}
  ~TBasicAction() override;
  std::string ClassName() const override { return "TBasicAction"; }

  // Runs OnExecute; false when there is none.
  virtual bool Execute();
  TNotifyEvent OnExecute;
  // The update pass of the clients that show the action (a bar's links before they paint): runs
  // OnUpdate; false when there is none.
  virtual bool Update();
  TNotifyEvent OnUpdate;
  // Tells every link that the action changed.
  void Change();
  int LinkCount() const { return static_cast<int>(FClients.size()); }

 protected:
  // The links registered now (a copy: links may come and go while the caller walks it).
  std::vector<TBasicActionLink*> Links() const { return FClients; }
  // True while the link is still registered.
  bool HasLink(const TBasicActionLink* link) const;

 private:
  friend class TBasicActionLink;
  std::vector<TBasicActionLink*> FClients;
};

// An action with the properties that its clients show. Checking an action of a group (GroupIndex
// above 0) in an action list unchecks the other actions of that group in the list.
class TCustomAction : public TBasicAction {
 public:
  explicit TCustomAction(TComponent* owner) : TBasicAction(owner) {}
  ~TCustomAction() override;
  std::string ClassName() const override { return "TCustomAction"; }
  // "Caption" and "Hint".
  void GetPublishedProperties(std::vector<TPublishedProperty>& properties) override {
    TBasicAction::GetPublishedProperties(properties);
    properties.push_back({"Caption", FCaption, [this](const std::string& v) { SetCaption(v); }});
    properties.push_back({"Hint", FHint, [this](const std::string& v) { SetHint(v); }});
  }

  const std::string& Caption() const { return FCaption; }
  void SetCaption(std::string_view caption);
  bool Checked() const { return FChecked; }
  void SetChecked(bool value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value);
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int value);
  const std::string& Hint() const { return FHint; }
  void SetHint(std::string_view hint);
  // An index into the action list's Images; -1 for none.
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool value);
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut value);
  // Clients that toggle (checked buttons) toggle Checked on each execution.
  bool AutoCheck = false;
  // Asked by clients before they show the action's hint.
  THintEvent OnHint;
  // Runs OnHint; true when the hint may show.
  bool DoHint(std::string& hint);
  // The list the action belongs to (nil for none); setting it moves the action between lists.
  TCustomActionList* ActionList() const { return FActionList; }
  void SetActionList(TCustomActionList* list);
  // Runs OnExecute while the action is enabled.
  bool Execute() override;

 private:
  friend class TCustomActionList;
  // Unchecks the other checked actions of the action's group in its list.
  void UncheckGroup();
  std::string FCaption;
  std::string FHint;
  bool FChecked = false;
  bool FEnabled = true;
  bool FVisible = true;
  int FGroupIndex = 0;
  int FImageIndex = -1;
  TShortCut FShortCut = 0;
  TCustomActionList* FActionList = nullptr;
};

class TAction : public TCustomAction {
 public:
  explicit TAction(TComponent* owner) : TCustomAction(owner) {}
  std::string ClassName() const override { return "TAction"; }
};

// A list of actions (not owning them) with the image list their ImageIndex points into. The list
// forgets an image list that is freed; a change of Images is announced by every action.
class TCustomActionList : public TComponent {
 public:
  explicit TCustomActionList(TComponent* owner) : TComponent(owner) {}
  ~TCustomActionList() override;
  std::string ClassName() const override { return "TCustomActionList"; }

  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* images);
  int ActionCount() const { return static_cast<int>(FActions.size()); }
  // The action at the index; EListError outside 0 .. ActionCount - 1.
  TCustomAction* Actions(int index) const;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TCustomAction;
  std::vector<TCustomAction*> FActions;
  TCustomImageList* FImages = nullptr;
};

class TActionList : public TCustomActionList {
 public:
  explicit TActionList(TComponent* owner) : TCustomActionList(owner) {}
  std::string ClassName() const override { return "TActionList"; }
};

}  // namespace gui
