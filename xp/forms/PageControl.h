// The host's page control: a strip of tabs along the top or bottom edge above a framed pane, one
// TWinXPTabSheet per tab, only the active sheet visible; tabs that do not fit are reached through a
// pair of scroll buttons at the right end of the strip. TWinXPCustomTabControl holds the strip, the
// layout, the selection protocol and the drawing; TWinXPPageControl binds the tabs to sheets.
//
// Looks (xp/XPLookAndFeel.h): mode 0 classic 3D edges; mode 1 the library's alpha images
// "TABPANEEDGE" and "TABITEMTOP", "TABITEMTOPLEFT", "TABITEMTOPRIGHT", "TABITEMTOPBOTH" (five equal
// rows each: normal, hot, selected, disabled, focused), drawn upside down for a strip at the
// bottom. Mode 2 is never taken.
//
// Measures: a visible tab is (image width + 2 when an image list is set and the tab has room for
// an image) + caption width + 12 wide, at least 42; its height is the larger of the font's text
// height and the image height, + 2 for the current tab, + 6; the current tab is drawn 6 wider and
// overlapping its neighbours and the pane. Hidden tabs measure 0. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/gui/StringLists.h"
#include "xp/XPAlphaImages.h"
#include "xp/XPControlBases.h"

class TXPUpDown;
class TWinXPTabSheet;

enum class TWinXPTabPosition { tpTop, tpBottom };
enum TTabState { xtsNormal, xtsHot, xtsSelected, xtsDisabled, xtsFocused };

// Before the current tab changes; setting allow to false refuses the change.
using TTabChangingEvent = std::function<void(::TObject* sender, bool& allow)>;

class TWinXPCustomTabControl : public TXPCustomControl {
 public:
  explicit TWinXPCustomTabControl(gui::TComponent* owner);
  ~TWinXPCustomTabControl() override;
  std::string ClassName() const override { return "TWinXPCustomTabControl"; }

  gui::TCustomImageList* Images() const { return FImages; }
  void SetImages(gui::TCustomImageList* images);
  bool PassFocusOnChange = false;
  TWinXPTabPosition TabPosition() const { return FTabPosition; }
  void SetTabPosition(TWinXPTabPosition position);
  gui::TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;
  // Kept for the designs that set it; never raised.
  gui::TNotifyEvent OnGetImageIndex;

  // The captions (a view on the pages for the page control). Assigning copies the captions.
  gui::TStrings& Tabs() { return *FTabs; }
  void SetTabs(const gui::TStrings& tabs);
  // The current tab counted among the visible tabs only; -1 when none. Setting it converts to the
  // absolute index by skipping hidden tabs, then selects.
  int TabIndex() { return GetTabIndex(); }
  void SetTabIndex(int visibleIndex);
  // The absolute index of the current tab, -1 when none.
  int CurrentTabIndex() const { return FCurrentTabIndex; }
  // The absolute index of the tab whose rectangle holds the client point, from the first tab; -1
  // when none.
  int IndexOfTabAt(int x, int y);
  // The tab's rectangle in client coordinates; empty for a tab before the first one shown.
  TRect TabRect(int index);
  int TabWidth(int index);
  int TabHeight(int index);
  // The band of the strip and the pane, in client coordinates.
  TRect TabArea() const { return FTabArea; }
  TRect DisplayRect() const { return FDisXPyRect; }
  // The first tab shown; ScrollTabs moves it by the delta (without bringing the current tab into
  // view).
  int StartTab() const { return FStartTab; }
  void ScrollTabs(int delta);
  TXPUpDown* ScrollButtons() const { return FScrollBtns; }

  void Loaded() override;
  void Dispatch(gui::TMessage& msg) override;
  void SmoothDrawChanged() override;

 protected:
  // Whether a tab may be chosen by its access key; true here.
  virtual bool CanShowTab(int index);
  // The captions list: TTabControlStrings here.
  virtual std::unique_ptr<gui::TStrings> CreateTabs();
  virtual void DrawTab(int index, const TRect& rect, bool current);
  virtual int GetTabIndex();
  // True for an index within the list here.
  virtual bool IsTabVisible(int index);
  // Whether the measuring leaves no room for an image; true for an index within the list here.
  virtual bool TabHasNoImage(int index);
  // Makes the tab current: the selection step.
  virtual void SetActivePageIndex(int index);
  virtual void UpdateActivePage();
  // After a click on a tab: the control takes the focus.
  virtual void FocusAfterClick();
  // The caption's width as the tab measures it (smooth text width with SmoothDraw).
  virtual int CaptionWidth(int index);
  // The image a tab shows from Images; -1 (none) here.
  virtual int TabImageIndex(int index);
  // OnChanging (true when there is none or it allows); after a change, OnChange.
  virtual bool CanChange();
  virtual void Change();

  // The selection (see the module comment of the .cpp): while loading the first request is kept
  // for Loaded; otherwise, unless one is running, the clamped index is asked (not from Loaded),
  // set, shown, and Change runs (not from Loaded).
  void SetCurrentTab(int index, bool fromLoaded = false);
  // Changes of the tab list nest; the one that ends the outermost runs TabsChanged.
  void LockTabs() { ++FLockTabsChangesCount; }
  void UnlockTabs();
  void TabsChanged();
  void LayoutTabs();
  void UpdateScrollButtons();
  void SetStartTab(int value);
  void InvalidateTabArea();
  bool IsOwnLook();
  int LastVisibleTab();
  int FirstVisibleTab();
  // The tab's rectangle with `start` as the first tab shown.
  TRect TabRectFrom(int index, int start);
  void DrawPane(gui::HDC dc);
  void Paint() override;
  void AdjustClientRect(TRect& rect) override;
  void Resize() override;
  void KeyDown(gui::WORD& key, gui::TShiftState shift) override;
  void MouseDown(gui::TMouseButton button, gui::TShiftState shift, int x, int y) override;
  void MouseMove(gui::TShiftState shift, int x, int y) override;
  void MouseLeave(gui::TMessage& msg) override;
  void Notification(gui::TComponent* component, gui::TOperation operation) override;

  gui::TCustomImageList* FImages = nullptr;
  std::unique_ptr<gui::TStrings> FTabs;
  int FCurrentTabIndex = -1;
  TRect FDisXPyRect;  // the display area: the pane
  TRect FTabArea;
  TXPUpDown* FScrollBtns = nullptr;
  int FLockTabsChangesCount = 0;
  int FStartTab = 0;
  bool FShowActiveTab = false;
  int FSavedTabIndex = -2;
  TWinXPTabPosition FTabPosition = TWinXPTabPosition::tpTop;
  int FHighlightedIndex = -1;
  bool FUpdatingTabIndex = false;

 private:
  friend class TTabControlStrings;
  void Init();
  bool FInitialised = false;
};

class TWinXPPageControl : public TWinXPCustomTabControl {
 public:
  explicit TWinXPPageControl(gui::TComponent* owner);
  // Detaches every sheet first.
  ~TWinXPPageControl() override;
  std::string ClassName() const override { return "TWinXPPageControl"; }

  TWinXPTabSheet* ActivePage() const { return FActivePage; }
  // Ignored for a sheet of another page control; nothing when it is active already.
  void SetActivePage(TWinXPTabSheet* page);
  int ActivePageIndex() const;
  void SetActivePageIndexValue(int index);
  TWinXPTabSheet* Pages(int index) const { return FPages.at(static_cast<std::size_t>(index)); }
  int PageCount() const { return static_cast<int>(FPages.size()); }
  int IndexOfPage(const TWinXPTabSheet* page) const;
  // The next page from `page` (from the end forwards and from the start backwards when it is not
  // in the list), wrapping once, optionally only pages whose tab is visible; nil when none.
  TWinXPTabSheet* FindNextPage(TWinXPTabSheet* page, bool goForward, bool checkTabVisible);
  // The next visible tab from the current one, wrapping; selected when it differs and the change
  // is allowed.
  void SelectNextPage(bool goForward);
  void InsertPage(TWinXPTabSheet* page);
  void InsertPageAt(TWinXPTabSheet* page, int index);
  void RemovePage(TWinXPTabSheet* page);

  void Dispatch(gui::TMessage& msg) override;

 protected:
  bool CanShowTab(int index) override;
  std::unique_ptr<gui::TStrings> CreateTabs() override;
  bool IsTabVisible(int index) override;
  bool TabHasNoImage(int index) override;
  void SetActivePageIndex(int index) override;
  void FocusAfterClick() override;
  int CaptionWidth(int index) override;
  int TabImageIndex(int index) override;
  void Notification(gui::TComponent* component, gui::TOperation operation) override;

 private:
  friend class TWinXPTabSheet;
  friend class TPageControlStrings;
  void MovePage(TWinXPTabSheet* page, int index);
  TWinXPTabSheet* FActivePage = nullptr;
  std::vector<TWinXPTabSheet*> FPages;  // not owned
};

class TWinXPTabSheet : public TXPCustomControl {
 public:
  // Aligned to the client area, invisible, no tab stop, its parent's colour, accepts controls.
  explicit TWinXPTabSheet(gui::TComponent* owner);
  // Leaves its page control first.
  ~TWinXPTabSheet() override;
  std::string ClassName() const override { return "TWinXPTabSheet"; }

  TWinXPPageControl* PageControl() const { return FPageControl; }
  void SetPageControl(TWinXPPageControl* control);
  // Another container than a TWinXPPageControl raises EInvalidOperation "<class name> can be
  // inserted only in TWinXPPageControl."; a page control as parent makes the sheet its page.
  void SetParent(gui::TWinControl* parent) override;
  bool TabVisible() const { return FTabVisible; }
  void SetTabVisible(bool value);
  // The tab is in the strip: a page control and TabVisible.
  bool TabShowing() const { return FTabShowing; }
  int PageIndex() const;
  // Moves the sheet to that position (at most the last) and makes the tab there current.
  void SetPageIndex(int index);
  // The position among sheets whose tab shows; -1 when its own does not.
  int TabIndex() const;
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int index);
  ::TObject* Data() const { return FData; }
  void SetData(::TObject* data) { FData = data; }
  // Showing raises OnShow, hiding OnHide; an exception there goes to the application's handler.
  void SetVisible(bool value) override;
  void SetText(std::string_view text) override;

  gui::TNotifyEvent OnShow;
  gui::TNotifyEvent OnHide;

 protected:
  void Paint() override;

 private:
  friend class TWinXPPageControl;
  void UpdateTabShowing();
  void AttachParent(gui::TWinControl* parent);
  ::TObject* FData = nullptr;
  TWinXPPageControl* FPageControl = nullptr;
  int FImageIndex = -1;
  bool FTabVisible = true;
  bool FTabShowing = false;
};

// The captions list of a page control: a view on its pages (count, captions, data objects);
// inserting creates a sheet owned by the page control's owner, deleting frees the page. Every
// change runs inside one lock of the tab list.
class TPageControlStrings : public gui::TStrings {
 public:
  explicit TPageControlStrings(TWinXPPageControl* control) : FPageControl(control) {}
  std::string ClassName() const override { return "TPageControlStrings"; }
  void Insert(int index, std::string_view s) override { InsertObject(index, s, nullptr); }
  void InsertObject(int index, std::string_view s, ::TObject* object) override;
  void Delete(int index) override;
  // Frees every page from the last to the first.
  void Clear() override;
  void Exchange(int index1, int index2) override;
  void Move(int curIndex, int newIndex) override;

 protected:
  std::string Get(int index) const override;
  int GetCount() const override;
  ::TObject* GetObject(int index) const override;
  void Put(int index, std::string_view s) override;
  void PutObject(int index, ::TObject* object) override;

 private:
  TWinXPPageControl* FPageControl;
};

// The captions of the plain tab control: every change re-lays the strip.
class TTabControlStrings : public gui::TStringList {
 public:
  explicit TTabControlStrings(TWinXPCustomTabControl* control) : FControl(control) {}
  std::string ClassName() const override { return "TTabControlStrings"; }

 protected:
  void Changed() override;

 private:
  TWinXPCustomTabControl* FControl;
};

// The XP look's five images, created on first use and freed with FreeThemePageControlData.
class TThemePageControlData {
 public:
  static TThemePageControlData& Instance();
  TAlphaImage* FPaneImage = nullptr;
  TAlphaImage* FTabBothEdgeImage = nullptr;
  TAlphaImage* FTabImage = nullptr;
  TAlphaImage* FTabLeftEdgeImage = nullptr;
  TAlphaImage* FTabRightEdgeImage = nullptr;
  ~TThemePageControlData();

 private:
  TThemePageControlData();
};
void FreeThemePageControlData();
