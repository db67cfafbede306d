// The host's own contract with the GUI manager (gui/GUIManager.h implements it): what the
// application object, the commands, the preference exports and the document windows ask of the
// one object that owns the user interface. Servers reach the manager through IGUIManager
// (common/RT_ClientServerInterface.h) instead. GetGUIManager answers the application object's
// manager as this interface; the interface never hands out the object behind it.
//
// Every operation answers a status and lets no exception out. Operations on all windows visit them
// in creation order; an operation on the current window does nothing without one. Booleans cross
// as 32-bit values (-1 true; any non-zero value counts as true). Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/RT_Classes.h"
#include "common/RT_ClientServerInterface.h"
#include "gui/GUIDocumentWindow.h"
#include "platform/Geometry.h"

class TToolsLayout;
class TWorkspaceLayout;
class TViewComponent;
class TAbstractPanelFrame;
class TSectionNode;
class TPanelFrameSection;
class TPLTree;
class TStringList;
// The views of one document registered with the GUI; opaque to the callers of RegisterDocument.
class TDocumentViewComponents;

// The host's contract with the GUI manager, in slot order.
struct IClientGUIManager : IInterface {
  static constexpr GUID IID = MakeGUID("{609EB5D9-E896-43D9-A46E-36F7942DB5DD}");
  // Loads the user and default layouts and creates the windows; once at start-up.
  virtual HRESULT StartGUI() = 0;                                                               // 3
  // Ends the notifications, hides every window and its floating panels, clears their views, frees
  // every server view (its owner module told RemoveServerView) and every document entry.
  virtual HRESULT ShutdownGUI() = 0;                                                            // 4
  virtual HRESULT StartBulkClose() = 0;                                                         // 5
  virtual HRESULT FinishBulkClose() = 0;                                                        // 6
  // Slot 7 once handed out the implementing object; it is kept so that every later operation stays
  // in its slot, and answers E_NOTIMPL with nil: the manager is reached only through this interface.
  virtual HRESULT ReservedSlot7(void** unused) = 0;                                             // 7
  virtual HRESULT GetCurrentDocumentForm(IDocumentWindow*& window) = 0;                         // 8
  virtual HRESULT FindDocumentFormOfDocument(IServerDocument* document, IDocumentWindow*& window) = 0;  // 9
  // Registered server views with a panel layout in the tools layout get it made invisible; then a
  // new window is made and initialised from the tools layout. Nil without a window factory.
  virtual HRESULT CreateDocumentFormForLayout(TToolsLayout* layout, int32_t mayOpenDocuments,
                                              IDocumentWindow*& window) = 0;                     // 10
  virtual HRESULT RemoveDocumentForm(IDocumentWindow* window) = 0;                              // 11
  // Screen point.
  virtual HRESULT FindEditorViewDropForm(int32_t x, int32_t y, int32_t& outside, IDocumentWindow*& window) = 0;  // 12
  virtual HRESULT FindPanelDropForm(int32_t x, int32_t y, TSectionNode* dragged, int32_t& dockStyle, TRect& rect,
                                    TPanelFrameSection*& section, IDocumentWindow*& window) = 0;     // 13
  virtual HRESULT GetDocumentFormCount(int32_t& count) = 0;                                     // 14
  virtual HRESULT GetDocumentForm(int32_t index, IDocumentWindow*& window) = 0;                 // 15
  virtual HRESULT SetCurrentDocumentForm(IDocumentWindow* window) = 0;                          // 16
  virtual HRESULT ShowDocument(IServerDocument* document) = 0;                                  // 17
  virtual HRESULT RemoveDocument(IServerDocument* document) = 0;                                // 18
  // For a document with an editor view: the window holding it, else its entry (made when missing).
  virtual HRESULT RegisterDocument(IServerDocument* document, IDocumentWindow*& window,
                                   TDocumentViewComponents*& entry) = 0;                        // 19
  // Nil when there is no current window or view.
  virtual HRESULT GetCurrentDocumentView(IServerDocumentView** view) = 0;                       // 20
  virtual HRESULT ShowEditorView(IServerDocumentView* view) = 0;                                // 21
  // Registers a panel view; a view that is not a panel is refused with an error box.
  virtual HRESULT AddServerView(IServerView* view) = 0;                                         // 22
  // Removes the registered component of the view's name (its panel hidden first).
  virtual HRESULT RemoveServerViewByName(IServerView* view) = 0;                                // 23
  // Nil when no registered view has the name (any case).
  virtual HRESULT FindServerView(const std::string& viewName, IServerView** view) = 0;          // 24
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
  virtual HRESULT SetUseShadow(int32_t on) = 0;                                                 // 37
  virtual HRESULT UpdateHideBinderViewTabs() = 0;                                               // 38
  // clientBar non-zero: the client status bar, else the command status bar.
  virtual HRESULT GetStatusBarVisible(int32_t clientBar, int32_t& visible) = 0;                 // 39
  virtual HRESULT SetStatusBarVisible(int32_t clientBar, int32_t visible) = 0;                  // 40
  virtual HRESULT ChangeActiveDocument(int32_t next) = 0;                                       // 41
  // Transparency by command: every bar window at the least transparent level; ignored while
  // automatic transparency runs.
  virtual HRESULT SetTransparentByUser(int32_t on) = 0;                                         // 42
  virtual HRESULT GetTransparentByUser(int32_t& on) = 0;                                        // 43
  virtual HRESULT FocusChanged() = 0;                                                           // 44
  virtual HRESULT BeginPanelDrag(TSectionNode* dragged) = 0;                                   // 45
  virtual HRESULT EndPanelDrag() = 0;                                                           // 46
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
  virtual HRESULT GetEditorView(IServerDocument* document, int32_t index, TViewComponent*& view) = 0;  // 55
  virtual HRESULT GetEditorViewByName(IServerDocument* document, const std::string& viewName,
                                      TViewComponent*& view) = 0;                               // 56
  // Makes the list sorted and files each view of GetViews under its category ("Other" without one),
  // the object a new TViewComponentList per category; help panels and duplicates skipped as asked.
  virtual HRESULT GetPanelCategories(IServerDocument* document, IZebProject* project, int32_t skipDuplicates,
                                     int32_t skipHelpPanels, TStringList* list) = 0;            // 57
  // Makes the list sorted and adds the names of the installed panels that may be created several
  // times and support the document's and the project's kinds (no objects).
  virtual HRESULT GetMultiplePanelInfos(IServerDocument* document, IZebProject* project, TStringList* list) = 0;  // 58
  // Adds the views that suit the document and project under their view names (objects: the
  // view components).
  virtual HRESULT GetViews(IServerDocument* document, IZebProject* project, TStringList* list) = 0;  // 59
  // For a panel GetMultiplePanelInfos lists: shows the first of "P", "P (1)", "P (2)" ... that is
  // not shown in the workspace layout, creating that instance when it does not exist.
  virtual HRESULT ShowNewPanelInstance(IServerDocument* document, IZebProject* project,
                                       const std::string& panelName) = 0;                       // 60
  virtual HRESULT RemoveViewComponent(TViewComponent* view) = 0;                                // 61
  // Restores what the last call hid; otherwise hides the floating panel bars (selector 0), the
  // floating toolbars (1) or both (2), each only when visible, and the visible registered floating
  // windows. Another selector is an error.
  virtual HRESULT ToggleHideFloating(int32_t selector) = 0;                                     // 62
  virtual HRESULT GetSystemLevelHotkeys(TPLTree*& tree) = 0;                                    // 63
  virtual HRESULT ToggleFocusPanelDocument() = 0;                                               // 64
  // Takes the layout over: it becomes the current workspace layout and the windows follow it.
  virtual HRESULT ApplyWorkspaceLayout(TWorkspaceLayout* layout) = 0;                           // 65
  virtual HRESULT MergeDefaultLayouts(TWorkspaceLayout* layout) = 0;                            // 66
  // Writes the current workspace layout; saved is false when writing failed.
  virtual HRESULT SaveWorkspaceLayout(const std::string& fileName, int32_t saveDocuments, int32_t removeUnneeded,
                                      int32_t saveFormInfo, int32_t& saved) = 0;                // 67
  // Opens and shows the next (or previous) entry of the current document's project entries that
  // has the current entry's kind text, wrapping round; nothing with fewer than two entries.
  virtual HRESULT ShowNextProjectDocument(int32_t backwards) = 0;                               // 68
  virtual HRESULT UpdateNavigationFrame() = 0;                                                  // 69
  virtual HRESULT FlagPanelButtonUpdate() = 0;                                                  // 70
  virtual HRESULT GetControlPressedCount(int32_t& count) = 0;                                   // 71
  virtual HRESULT ShowHidePanelInForm(const std::string& viewName, int32_t show, IDocumentWindow* window) = 0;  // 72
  virtual HRESULT FocusPanel(const std::string& viewName, IDocumentWindow* window) = 0;         // 73
  virtual HRESULT IsServerViewRegistered(const std::string& viewName, int32_t& registered) = 0;  // 74
  virtual HRESULT IsComplexOperationRunning(int32_t& running) = 0;                              // 75
  virtual HRESULT UpdateActions() = 0;                                                          // 76
  virtual HRESULT PanelFrameDestroyed(TAbstractPanelFrame* frame) = 0;                          // 77
  virtual HRESULT ResourcesModifiedAll() = 0;                                                   // 78

 protected:
  ~IClientGUIManager() = default;
};

// The view components of one category that GetPanelCategories files as a list object (the caller
// frees it; the components stay the GUI manager's).
class TViewComponentList : public TObject {
 public:
  std::vector<TViewComponent*> Views;
};

// The application object's GUI manager; nil without an application object or GUI manager.
ComPtr<IClientGUIManager> GetGUIManager();
// The document windows of the application object's GUI manager in creation order; none without one.
std::vector<IDocumentWindow*> GUIDocumentWindows();
