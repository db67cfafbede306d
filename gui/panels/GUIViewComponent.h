// The view component: the host window that parents one server view (a panel or a document's editor
// view), knows its name, caption, document and panel description, and routes keys to the command
// system before the plug-in's form sees them. The GUI manager creates view components and keeps
// them by view name; panel frames, sections, popups and tab groups hold them as pages.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "gui/panels/ExternFormComp.h"

class TServerPanelInfo;
struct IServerDocument;
struct IServerDocumentView;
struct IServerView;

class TViewComponent : public TClientExternalFormComponent {
 public:
  // Aligned to its parent's client area, named "View" and a number of its own, holding nothing.
  explicit TViewComponent(gui::TComponent* owner);
  ~TViewComponent() override;
  std::string ClassName() const override { return "TViewComponent"; }

  // The base attaches the form; then the view fields are taken from it: a server view gives the
  // base name and ServerView, a document view ServerDocView and Document (and the caption is
  // built); the panel description is looked up by base name.
  void SetExternalForm(IExternalForm* form) override;
  // Stores the suffix that makes a further instance unique (" 1") and builds the caption again.
  void SetSuffix(const std::string& suffix);
  // Builds the caption and makes it the component's text. Catches everything (a plug-in calls it
  // on its holder when its caption changed).
  HRESULT UpdateCaption() override;
  // The caption as built before translation.
  std::string BuildCaption();

  bool IsPanel();
  // The view name is "HelpAdvisor" (any case).
  bool IsHelpPanel() const;
  bool IsDuplicate() const { return !FSuffix.empty(); }
  // The focused window is this component's window or lies inside it.
  bool Focused();
  // The caption, with "Object Filter", "Navigator" and "Inspector" (any case) shortened to
  // "Filter", "Navigate" and "Inspect".
  std::string ButtonCaption() const;
  // True without a panel description, else the description's answer.
  bool SupportsDocumentKind(const std::string& kind) const;
  bool SupportsProjectKind(const std::string& kind) const;

  IServerDocument* Document() const { return FDocument; }
  IServerDocumentView* ServerDocView() const { return FServerDocView; }
  IServerView* ServerView() const { return FServerView; }
  TServerPanelInfo* ServerPanelInfo() const { return FServerPanelInfo; }
  std::string ViewName() const { return FBaseName + FSuffix; }
  const std::string& BaseName() const { return FBaseName; }
  const std::string& Suffix() const { return FSuffix; }
  // A categorised view's own category, else the description's, else empty.
  std::string Category() const;
  std::string SubCategory() const;
  // Empty without a description.
  std::string Bitmap() const;
  std::string Hotkey() const;
  // False without a description; setting one without a description does nothing.
  bool ButtonVisible() const;
  void SetButtonVisible(bool visible);
  bool MultipleCreation() const;
  // True without a description.
  bool CanDockHorizontal() const;
  void SetCanDockHorizontal(bool value);
  bool CanDockVertical() const;
  void SetCanDockVertical(bool value);

  // Handlers called (in registration order, the component as sender) whenever the text changes.
  // A handler is known by its id; adding an id again replaces its handler.
  void AddCaptionChangedHandler(const void* id, gui::TNotifyEvent handler);
  void RemoveCaptionChangedHandler(const void* id);
  bool HasCaptionChangedHandlers() const { return FCaptionChangedHandlers != nullptr; }

  void Dispatch(gui::TMessage& msg) override;

 protected:
  void CreateHandle() override;

 private:
  using THandlerList = std::vector<std::pair<const void*, gui::TNotifyEvent>>;

  IServerDocument* FDocument = nullptr;          // not counted
  IServerDocumentView* FServerDocView = nullptr;  // not counted
  IServerView* FServerView = nullptr;             // not counted
  TServerPanelInfo* FServerPanelInfo = nullptr;
  std::string FBaseName;
  std::string FSuffix;
  THandlerList* FCaptionChangedHandlers = nullptr;  // made on first registration
};
