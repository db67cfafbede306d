// The GUI manager: the one object that owns the host's user interface. Servers reach it through
// IGUIManager, the host's own code through IClientGUIManager (GetGUIManager).
//
// This build has no document windows yet, so the GUI manager runs with none: everything that acts
// on "every document window" acts on no window, an operation on the current window finds none and
// answers false, nil or empty, and the status bar is a store of pane texts kept by the manager
// (until the document windows show them). It keeps what needs no window: the registry of the
// servers' panel views, the documents shown, the interface-disabled flag and the title-bar error
// message. Operations that
// only make sense with windows and layouts answer E_NOTIMPL with a message saying so.
//
// Booleans cross both interfaces as 32-bit values (-1 true; any non-zero value counts as true).
// Every operation answers a status and lets no exception out. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/RT_AbstractObject.h"
#include "common/RT_ClientServerInterface.h"
#include "platform/Geometry.h"

class TGUIManager;
class TDocumentForm;
class TToolsLayout;
class TWorkspaceLayout;
class TViewComponent;
class TPanelSection;
class TPLTree;
class TStringList;

// The host's contract with the GUI manager, in slot order (later operations follow when their
// callers need them).
struct IClientGUIManager : IInterface {
  static constexpr GUID IID = MakeGUID("{609EB5D9-E896-43D9-A46E-36F7942DB5DD}");
  // Loads the layouts and creates the windows; called once at start-up.
  virtual HRESULT StartGUI() = 0;                                                               // 3
  // Hides the windows and their floating panels, clears their views, frees the view registry.
  virtual HRESULT FinalizeGUI() = 0;                                                            // 4
  virtual HRESULT StartBulkClose() = 0;                                                         // 5
  virtual HRESULT FinishBulkClose() = 0;                                                        // 6
  virtual HRESULT GetGUIManagerObject(TGUIManager*& manager) = 0;                               // 7
  virtual HRESULT GetLastActivatedDocForm(TDocumentForm*& form) = 0;                            // 8
  virtual HRESULT FindDocumentForm(IServerDocument* document, TDocumentForm*& form) = 0;        // 9
  virtual HRESULT CreateDocumentFormForLayout(TToolsLayout* layout, int32_t mayOpenDocuments,
                                              TDocumentForm*& form) = 0;                        // 10
  virtual HRESULT RemoveDocumentForm(TDocumentForm* form) = 0;                                  // 11
  // Screen point.
  virtual HRESULT FindEditorViewDropForm(int32_t x, int32_t y, int32_t& outside, TDocumentForm*& form) = 0;  // 12
  virtual HRESULT FindPanelDropForm(int32_t x, int32_t y, TPanelSection* dragged, int32_t& dockStyle, TRect& rect,
                                    TPanelSection*& section, TDocumentForm*& form) = 0;         // 13
  virtual HRESULT GetDocumentFormCount(int32_t& count) = 0;                                     // 14
  virtual HRESULT GetDocumentForm(int32_t index, TDocumentForm*& form) = 0;                     // 15
  virtual HRESULT SetCurrentDocumentForm(TDocumentForm* form) = 0;                              // 16
  // Activates the document in its window, else adds it to the current window.
  virtual HRESULT ShowDocument(IServerDocument* document) = 0;                                  // 17
  virtual HRESULT RemoveDocument(IServerDocument* document) = 0;                                // 18
  virtual HRESULT RegisterDocument(IServerDocument* document) = 0;                              // 19
  // Nil when there is no current window or view.
  virtual HRESULT GetCurrentDocumentView(IServerDocumentView** view) = 0;                       // 20
  virtual HRESULT ShowEditorView(IServerDocumentView* view) = 0;                                // 21
  // Adds a panel view; a view that is not a panel is refused.
  virtual HRESULT AddServerView(IServerView* view) = 0;                                         // 22
  virtual HRESULT RemoveServerView(IServerView* view) = 0;                                      // 23
  // Nil when no registered view has the name (any case).
  virtual HRESULT GetServerViewByName(const std::string& name, IServerView** view) = 0;         // 24
  virtual HRESULT GetTitleBarErrorMessage(std::string& message) = 0;                            // 25
  virtual HRESULT SetTitleBarErrorMessage(const std::string& message) = 0;                      // 26
  virtual HRESULT UpdateDocumentCaptions(IServerDocument* document) = 0;                        // 27
  virtual HRESULT UpdateAllCaptions() = 0;                                                      // 28
  virtual HRESULT UpdatePanelsForProject() = 0;                                                 // 29
  virtual HRESULT RememberOpenDocuments() = 0;                                                  // 30
  virtual HRESULT IsBarActive(const std::string& barName, int32_t& active) = 0;                 // 31
  virtual HRESULT ShowHideBar(const std::string& barName, int32_t show) = 0;                    // 32
  virtual HRESULT HidePanelInOtherForms(const std::string& viewName) = 0;                       // 33
  virtual HRESULT UpdatePanelButtonsLists() = 0;                                                // 34
  virtual HRESULT ResourcesModified(const std::string& windowKind) = 0;                         // 35
  virtual HRESULT Customize() = 0;                                                              // 36
  virtual HRESULT SetDocumentFormsUseShadow(int32_t on) = 0;                                    // 37
  virtual HRESULT UpdateDocumentFormsHideBinderViewTabs() = 0;                                  // 38
  // clientBar non-zero: the client status bar, else the command status bar.
  virtual HRESULT GetStatusBarVisible(int32_t clientBar, int32_t& visible) = 0;                 // 39
  virtual HRESULT SetStatusBarVisible(int32_t clientBar, int32_t visible) = 0;                  // 40
  virtual HRESULT ChangeActiveDocument(int32_t next) = 0;                                       // 41
  virtual HRESULT SetTransparentByUser(int32_t on) = 0;                                         // 42
  virtual HRESULT GetTransparentByUser(int32_t& on) = 0;                                        // 43
  virtual HRESULT FocusChanged() = 0;                                                           // 44
  virtual HRESULT BeginPanelDrag(TPanelSection* dragged) = 0;                                   // 45
  virtual HRESULT EndPanelDrag() = 0;                                                           // 46
  // Set or clear the interface-disabled flag (and disable or enable every window's panel frames).
  virtual HRESULT DisableInterface() = 0;                                                       // 47
  virtual HRESULT EnableInterface() = 0;                                                        // 48
  virtual HRESULT GetCurrentProject(IZebProject** project) = 0;                                 // 49
  virtual HRESULT GetCurrentProjectKind(std::string& kind) = 0;                                 // 50
  virtual HRESULT FindViewInAnyForm(const std::string& viewName, TViewComponent*& view) = 0;    // 51
  virtual HRESULT FindView(IServerDocument* document, IZebProject* project, const std::string& viewName,
                           TViewComponent*& view) = 0;                                          // 52
  virtual HRESULT GetOrCreateView(IServerDocument* document, IZebProject* project, const std::string& viewName,
                                  TViewComponent*& view) = 0;                                   // 53
  virtual HRESULT GetEditorViewCount(IServerDocument* document, int32_t& count) = 0;            // 54
  virtual HRESULT GetDocumentView(IServerDocument* document, int32_t index, TViewComponent*& view) = 0;  // 55
  virtual HRESULT GetEditorViewByName(IServerDocument* document, const std::string& viewName,
                                      TViewComponent*& view) = 0;                               // 56
  virtual HRESULT GetPanelCategories(IServerDocument* document, IZebProject* project, int32_t skipDuplicates,
                                     int32_t skipHelpPanels, TStringList* list) = 0;            // 57
  virtual HRESULT GetMultiplePanelInfos(IServerDocument* document, IZebProject* project, TStringList* list) = 0;  // 58
  virtual HRESULT GetViews(IServerDocument* document, IZebProject* project, TStringList* list) = 0;  // 59
  virtual HRESULT ShowNewPanelInstance(IServerDocument* document, IZebProject* project,
                                       const std::string& panelName) = 0;                       // 60
  virtual HRESULT RemoveViewComponent(TViewComponent* view) = 0;                                // 61
  // 0 panels, 1 toolbars, 2 both.
  virtual HRESULT ToggleHideFloating(int32_t selector) = 0;                                     // 62
  virtual HRESULT GetSystemLevelHotkeys(TPLTree*& tree) = 0;                                    // 63
  virtual HRESULT ToggleFocusPanelDocument() = 0;                                               // 64
  virtual HRESULT ApplyWorkspaceLayout(TWorkspaceLayout* layout) = 0;                           // 65
  virtual HRESULT MergeDefaultLayouts(TWorkspaceLayout* layout) = 0;                            // 66
  // Writes the workspace layout to the file; saved false on any error.
  virtual HRESULT SaveWorkspaceLayout(const std::string& fileName, int32_t saveDocuments, int32_t removeUnneeded,
                                      int32_t saveFormInfo, int32_t& saved) = 0;                // 67

 protected:
  ~IClientGUIManager() = default;
};

class TGUIManager : public TDispatchObject, public INotificationHandler, public IClientGUIManager, public IGUIManager {
  ZEB_CLASS(TGUIManager, TDispatchObject, INotificationHandler, IClientGUIManager, IGUIManager)

 public:
  TGUIManager() = default;

  // INotificationHandler: no window follows notifications yet.
  HRESULT HandleNotification(INotification* notification) override;

  // IGUIManager
  HRESULT LaunchPendingProcessLauncher() override;
  HRESULT HandleKey(int32_t key, int32_t& handled) override;
  HRESULT FindKeyBinding(int32_t key, int32_t alt, int32_t shift, int32_t ctrl, int32_t& found) override;
  HRESULT HandleKeyMessage(uint32_t message, uintptr_t wParam, intptr_t lParam, int32_t& handled) override;
  HRESULT PopupTreeAtCursor(const std::string& treeId) override;
  HRESULT BeginTransparency(const TRect& rect) override;
  HRESULT EndTransparency() override;
  HRESULT UpdateTransparency() override;
  // The manager's pane texts stand for the current window's status bar: index 0 and above sets that
  // pane, -1 empties every pane, -3 keeps the panes aside and -4 puts the ones kept by the matching
  // -3 back (keeping nests: a server start inside another keeps and restores its own; -4 with
  // nothing kept does nothing); other negative indices do nothing. A pane never set reads empty.
  HRESULT GetStatusBarText(int32_t index, std::string& text) override;
  HRESULT SetStatusBarText(int32_t index, const std::string& text) override;

  // IClientGUIManager
  HRESULT StartGUI() override;
  HRESULT FinalizeGUI() override;
  HRESULT StartBulkClose() override;
  HRESULT FinishBulkClose() override;
  HRESULT GetGUIManagerObject(TGUIManager*& manager) override;
  HRESULT GetLastActivatedDocForm(TDocumentForm*& form) override;
  HRESULT FindDocumentForm(IServerDocument* document, TDocumentForm*& form) override;
  HRESULT CreateDocumentFormForLayout(TToolsLayout* layout, int32_t mayOpenDocuments, TDocumentForm*& form) override;
  HRESULT RemoveDocumentForm(TDocumentForm* form) override;
  HRESULT FindEditorViewDropForm(int32_t x, int32_t y, int32_t& outside, TDocumentForm*& form) override;
  HRESULT FindPanelDropForm(int32_t x, int32_t y, TPanelSection* dragged, int32_t& dockStyle, TRect& rect,
                            TPanelSection*& section, TDocumentForm*& form) override;
  HRESULT GetDocumentFormCount(int32_t& count) override;
  HRESULT GetDocumentForm(int32_t index, TDocumentForm*& form) override;
  HRESULT SetCurrentDocumentForm(TDocumentForm* form) override;
  HRESULT ShowDocument(IServerDocument* document) override;
  HRESULT RemoveDocument(IServerDocument* document) override;
  HRESULT RegisterDocument(IServerDocument* document) override;
  HRESULT GetCurrentDocumentView(IServerDocumentView** view) override;
  HRESULT ShowEditorView(IServerDocumentView* view) override;
  HRESULT AddServerView(IServerView* view) override;
  HRESULT RemoveServerView(IServerView* view) override;
  HRESULT GetServerViewByName(const std::string& name, IServerView** view) override;
  HRESULT GetTitleBarErrorMessage(std::string& message) override;
  // Every CR LF becomes one blank; a text equal to the stored one (any case) changes nothing.
  HRESULT SetTitleBarErrorMessage(const std::string& message) override;
  HRESULT UpdateDocumentCaptions(IServerDocument* document) override;
  HRESULT UpdateAllCaptions() override;
  HRESULT UpdatePanelsForProject() override;
  HRESULT RememberOpenDocuments() override;
  HRESULT IsBarActive(const std::string& barName, int32_t& active) override;
  HRESULT ShowHideBar(const std::string& barName, int32_t show) override;
  HRESULT HidePanelInOtherForms(const std::string& viewName) override;
  HRESULT UpdatePanelButtonsLists() override;
  HRESULT ResourcesModified(const std::string& windowKind) override;
  HRESULT Customize() override;
  HRESULT SetDocumentFormsUseShadow(int32_t on) override;
  HRESULT UpdateDocumentFormsHideBinderViewTabs() override;
  // The system preferences' StatusBarVisible (client bar) or CommandStatusBarVisible.
  HRESULT GetStatusBarVisible(int32_t clientBar, int32_t& visible) override;
  HRESULT SetStatusBarVisible(int32_t clientBar, int32_t visible) override;
  HRESULT ChangeActiveDocument(int32_t next) override;
  HRESULT SetTransparentByUser(int32_t on) override;
  HRESULT GetTransparentByUser(int32_t& on) override;
  HRESULT FocusChanged() override;
  HRESULT BeginPanelDrag(TPanelSection* dragged) override;
  HRESULT EndPanelDrag() override;
  HRESULT DisableInterface() override;
  HRESULT EnableInterface() override;
  HRESULT GetCurrentProject(IZebProject** project) override;
  HRESULT GetCurrentProjectKind(std::string& kind) override;
  HRESULT FindViewInAnyForm(const std::string& viewName, TViewComponent*& view) override;
  HRESULT FindView(IServerDocument* document, IZebProject* project, const std::string& viewName,
                   TViewComponent*& view) override;
  HRESULT GetOrCreateView(IServerDocument* document, IZebProject* project, const std::string& viewName,
                          TViewComponent*& view) override;
  HRESULT GetEditorViewCount(IServerDocument* document, int32_t& count) override;
  HRESULT GetDocumentView(IServerDocument* document, int32_t index, TViewComponent*& view) override;
  HRESULT GetEditorViewByName(IServerDocument* document, const std::string& viewName,
                              TViewComponent*& view) override;
  HRESULT GetPanelCategories(IServerDocument* document, IZebProject* project, int32_t skipDuplicates,
                             int32_t skipHelpPanels, TStringList* list) override;
  HRESULT GetMultiplePanelInfos(IServerDocument* document, IZebProject* project, TStringList* list) override;
  HRESULT GetViews(IServerDocument* document, IZebProject* project, TStringList* list) override;
  HRESULT ShowNewPanelInstance(IServerDocument* document, IZebProject* project, const std::string& panelName) override;
  HRESULT RemoveViewComponent(TViewComponent* view) override;
  HRESULT ToggleHideFloating(int32_t selector) override;
  HRESULT GetSystemLevelHotkeys(TPLTree*& tree) override;
  HRESULT ToggleFocusPanelDocument() override;
  HRESULT ApplyWorkspaceLayout(TWorkspaceLayout* layout) override;
  HRESULT MergeDefaultLayouts(TWorkspaceLayout* layout) override;
  // No workspace layout exists to write: saved is false.
  HRESULT SaveWorkspaceLayout(const std::string& fileName, int32_t saveDocuments, int32_t removeUnneeded,
                              int32_t saveFormInfo, int32_t& saved) override;

  // What the GUI manager keeps meanwhile.
  bool Started() const { return FStarted; }
  bool InterfaceDisabled() const { return FInterfaceDisabled; }
  int BulkCloseDepth() const { return FBulkCloseDepth; }
  int ServerViewCount() const { return static_cast<int>(FServerViews.size()); }
  int DocumentCount() const { return static_cast<int>(FDocuments.size()); }

 private:
  void AddDocument(IServerDocument* document);

  bool FStarted = false;
  bool FInterfaceDisabled = false;
  bool FTransparentByUser = false;
  int FBulkCloseDepth = 0;
  std::string FTitleBarErrorMessage;
  std::map<int32_t, std::string> FStatusPanes;
  std::vector<std::map<int32_t, std::string>> FKeptStatusPanes;  // innermost last
  std::vector<ComPtr<IServerView>> FServerViews;   // registration order
  std::vector<ComPtr<IServerDocument>> FDocuments;  // as shown or registered
};

// A new GUI manager, as IGUIManager; the application object makes one while it is built.
ComPtr<IGUIManager> CreateGUIManager();
// The application object's GUI manager as IClientGUIManager; nil without an application object or
// GUI manager.
ComPtr<IClientGUIManager> GetGUIManager();
// The user's tools layout: "UserTools.TLT" in the user's settings folder.
std::string GetUserToolsLayoutFileName();
