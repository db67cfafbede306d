// The tab set of the control library (module XPTabSet): a one-row strip of tabs without pages. Tabs
// are measured from their captions and from image sizes the application supplies through events,
// overlap by one pixel, are drawn from the module's tab picture (or by the application), may be
// hot-tracked and emphasised, and are scrolled with a flat pair of arrow buttons at one end. The
// control sizes its height to its first tab after a resize.
//
// The tab picture, the program resource "TXPNICETABSETTAB", is zlib data of a 32-bit BMP file with
// premultiplied alpha: two 15 x 15 cells side by side (the selected tab, then the others). It is
// loaded on first use and freed by FreeTabSetResources. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/gui/StringLists.h"
#include "xp/XPControlBases.h"
#include "xp/controls/XPUpDown.h"

using TXPTabSetOptions = uint8_t;
constexpr TXPTabSetOptions tsoHotTrack = 0x01;            // the tab under the mouse hot and underlined
constexpr TXPTabSetOptions tsoEmphasizeActiveFont = 0x02; // the selected tab's caption bold
constexpr TXPTabSetOptions tsoDrawBaseLine = 0x04;        // a frame line along the top, a delimiter at the arrows
constexpr TXPTabSetOptions tsoOpenActiveTab = 0x08;       // kept; the control itself does not use it
constexpr TXPTabSetOptions tsoDrawPartlyTabs = 0x10;      // tabs cut by the right edge are drawn
constexpr TXPTabSetOptions tsoSwitchTabsByArrows = 0x20;  // the arrows select the previous or next tab

enum TXpTabChangeReason { tcrCode, tcrUser };
enum TXPTabSetScrollbuttonsPos { sbpLeft, sbpRight };

class TXpNiceTabSet;

// The data of one tab: the object stored with its caption and the sizes the measuring step found.
class TXPTabData : public gui::TPersistent {
 public:
  std::string ClassName() const override { return "TXPTabData"; }
  ::TObject* StdObject = nullptr;
  int ImageIndex = -1;
  TSize TabSize;
  TSize ImageSize;
  TSize RightImageSize;
};

// The captions of a tab set, one TXPTabData per item. Objects(i) reads and writes the data's
// StdObject. Every change is made inside the tab-list lock and re-measures all tabs; Delete, Clear
// and Assign then select the current TabIndex again (clamping it to the new count). Ownership:
// Delete frees the item's data and its StdObject; Clear, Assign and the list's destruction free the
// data only.
class TXPTabStrings : public gui::TStringList {
 public:
  explicit TXPTabStrings(TXpNiceTabSet* tabSet) : FTabSet(tabSet) {}
  ~TXPTabStrings() override;
  std::string ClassName() const override { return "TXPTabStrings"; }

  // The data of an item; raises EListError out of range.
  TXPTabData* Data(int index) const;

  void Delete(int index) override;
  void Clear() override;
  void Exchange(int index1, int index2) override;
  void Move(int curIndex, int newIndex) override;
  void Assign(const gui::TPersistent* source) override;

 protected:
  ::TObject* GetObject(int index) const override;
  void PutObject(int index, ::TObject* object) override;
  void Put(int index, std::string_view s) override;
  // Every added or inserted string gets its data here.
  void InsertItem(int index, std::string_view s, ::TObject* object) override;

 private:
  TXPTabData* RawData(int index) const;
  template <class F>
  void Change(F&& change, bool reselect);
  TXpNiceTabSet* FTabSet;
};

// The colours of a tab set; every setter repaints the control on a change.
class TXPTabSetColors : public gui::TPersistent {
 public:
  explicit TXPTabSetColors(TXpNiceTabSet* owner) : FOwner(owner) {}
  std::string ClassName() const override { return "TXPTabSetColors"; }
  // Copies Color, InactiveColor, FrameColor, TabColor, DelimiterColor, BeginColor and EndColor.
  void Assign(const gui::TPersistent* source) override;

  TColor Color() const { return FColor; }
  // Also sets the control's Color.
  void SetColor(TColor c);
  TColor InactiveColor() const { return FInactiveColor; }
  void SetInactiveColor(TColor c) { Set(FInactiveColor, c); }
  TColor FrameColor() const { return FFrameColor; }
  void SetFrameColor(TColor c) { Set(FFrameColor, c); }
  TColor TabColor() const { return FTabColor; }
  void SetTabColor(TColor c) { Set(FTabColor, c); }
  TColor DelimiterColor() const { return FDelimiterColor; }
  void SetDelimiterColor(TColor c) { Set(FDelimiterColor, c); }
  TColor ActiveTextColor() const { return FActiveTextColor; }
  void SetActiveTextColor(TColor c) { Set(FActiveTextColor, c); }
  TColor InactiveTextColor() const { return FInactiveTextColor; }
  void SetInactiveTextColor(TColor c) { Set(FInactiveTextColor, c); }
  // Kept and copied; the control's own drawing does not use them.
  TColor BeginColor() const { return FBeginColor; }
  void SetBeginColor(TColor c) { Set(FBeginColor, c); }
  TColor EndColor() const { return FEndColor; }
  void SetEndColor(TColor c) { Set(FEndColor, c); }

 private:
  void Set(TColor& field, TColor value);
  TXpNiceTabSet* FOwner;
  TColor FColor = gui::clBtnFace, FInactiveColor = gui::clBtnFace, FFrameColor = gui::clWindowFrame;
  TColor FTabColor = gui::clWindow, FDelimiterColor = gui::clBtnShadow, FActiveTextColor = gui::clBtnText;
  TColor FInactiveTextColor = gui::clWindowText, FBeginColor = gui::clBtnFace, FEndColor = gui::clBtnShadow;
};

// The text margins of the tabs, fixed at creation.
struct TXPTabSetMargins {
  int HorzText = 7;
  int VertText = 3;
};

using TChangedEvent = std::function<void(::TObject* sender, int tabIndex, TXpTabChangeReason reason)>;
using TGetTabFontEvent = std::function<void(::TObject* sender, int tabIndex, gui::TFont& font)>;
using TCalcImageSizeEvent = std::function<void(::TObject* sender, int tabIndex, TSize& imageSize)>;
using TDrawTabEvent =
    std::function<void(::TObject* sender, int tabIndex, TXPTabData* data, const TRect& rect, bool isActive)>;

class TXpNiceTabSet : public TXPCustomTransparentControl {
 public:
  explicit TXpNiceTabSet(gui::TComponent* owner);
  ~TXpNiceTabSet() override;
  std::string ClassName() const override { return "TXpNiceTabSet"; }

  TXPTabStrings& Tabs() { return *FTabs; }
  void SetTabs(const gui::TStrings* tabs) { FTabs->Assign(tabs); }
  int TabIndex() const { return FTabIndex; }
  // Selects a tab by code (reason tcrCode), as described with SelectTab.
  void SetTabIndex(int value) { SelectTab(value, tcrCode); }
  TXPTabSetOptions Options() const { return FOptions; }
  void SetOptions(TXPTabSetOptions value);
  TXPTabSetColors& Colors() { return *FColors; }
  const TXPTabSetMargins& Margins() const { return FMargins; }
  TXPTabSetScrollbuttonsPos ScrollbuttonsPos() const { return FScrollbuttonsPos; }
  // Updates the arrows' visibility; they move at the next bounds change.
  void SetScrollbuttonsPos(TXPTabSetScrollbuttonsPos value);
  TXPUpDown& ScrollButtons() { return *FScrollBtns; }

  int StartTab() const { return FStartTab; }
  // The first shown tab: the value clamped to the tabs, moved so that the strip is not scrolled
  // further than its last tab needs; repaints on a change.
  void SetStartTab(int value);
  int HighlightedIndex() const { return FHighlightedIndex; }

  // The index clamped (below 0 gives -1, beyond the last tab the last); nothing when it is the
  // selected one. Otherwise it is selected, the tabs measured, the strip scrolled to show it, the
  // arrow states updated, OnChange and then OnChanged (with the reason) fired, and the control
  // repainted.
  void SelectTab(int value, TXpTabChangeReason reason);

  // Empty before StartTab or beyond the last tab; otherwise from the arrows' width + 3 (arrows
  // shown at the left) or 0, each earlier shown tab adding its width - 1, the rectangle starting one
  // pixel left of that, as wide as the tab and as high as the highest shown tab up to it.
  TRect TabRect(int index);
  // The shown, uncut tab under the client point; -1 for none.
  int IndexOfTabAt(int x, int y);
  int GetHitTabIndex(int x, int y) { return IndexOfTabAt(x, y); }
  // StartTab moved by delta, then the arrow states updated.
  void ScrollTabs(int delta);
  // The arrow pair's width while shown, else 0.
  int ScrollButtonsWidth();
  TRect GetImageRectFromTabRect(const TRect& tabRect, int index);
  TRect GetRightImageRectFromTabRect(const TRect& tabRect, int index);
  TRect GetTextRectFromTabRect(const TRect& tabRect, int index);
  // A tab that is neither drawn nor hit: without tsoDrawPartlyTabs, not the first shown tab and
  // reaching beyond the control's width.
  bool IsTabCut(int index);

  // Measures every tab (with a window only), as described in the module's source.
  void MeasureTabs();

  gui::TNotifyEvent OnChange;
  TChangedEvent OnChanged;
  TGetTabFontEvent OnGetTabFont;
  TDrawTabEvent OnDrawImage;
  TDrawTabEvent OnDrawRightImage;
  TDrawTabEvent OnCustomDrawTab;
  // The image-size events re-measure the tabs when set.
  void SetOnCalcImageSize(TCalcImageSizeEvent e);
  void SetOnCalcRightImageSize(TCalcImageSizeEvent e);

  void Loaded() override;
  void SetBounds(int left, int top, int width, int height) override;
  void Dispatch(gui::TMessage& msg) override;

 protected:
  // The tab's background: OnCustomDrawTab, else the tab picture nine-patched into the rectangle.
  virtual void DrawTabBackground(int index, TXPTabData* data, bool isActive, const TRect& rect);
  // The tab's images and caption.
  virtual void DrawTab(int index, TXPTabData* data, bool isActive, const TRect& rect);
  virtual bool IsActiveTab(int index) { return index == FTabIndex; }

  void CreateHandle() override;
  void Resize() override;
  void Paint() override;
  void MouseDown(gui::TMouseButton button, gui::TShiftState shift, int x, int y) override;
  void MouseMove(gui::TShiftState shift, int x, int y) override;
  void MouseLeave(gui::TMessage& msg) override;

 private:
  friend class TXPTabStrings;
  void LockTabs() { ++FLockTabsChangesCount; }
  // Ends a tab-list change: with the lock free, the arrows' visibility and states are updated.
  void UnlockTabs();
  // The rectangle of a tab from a given first shown tab (see TabRect).
  TRect TabRectFrom(int start, int index);
  // The right edge of the last tab when the strip starts at `start` and no arrows are counted.
  int LastTabRight(int start);
  void PlaceScrollButtons();
  void UpdateScrollButtonsVisibility();
  void UpdateScrollButtonsState();
  void ArrowClick(bool left);
  void ApplyTabHeight();
  // The font a tab's caption is measured or drawn with.
  void TabFont(int index, gui::TFont& font, bool forDrawing);
  void PaintHotTab(int index);
  // The client area less the arrow pair and its delimiter while they show.
  TRect TabDrawingArea();
  bool Loading() const;

  TXPTabSetMargins FMargins;
  std::unique_ptr<TXPTabStrings> FTabs;
  std::unique_ptr<TXPTabSetColors> FColors;
  std::unique_ptr<TXPUpDown> FScrollBtns;
  TCalcImageSizeEvent FOnCalcImageSize;
  TCalcImageSizeEvent FOnCalcRightImageSize;
  int FTabIndex = -1;
  int FLockTabsChangesCount = 0;
  int FStartTab = 0;
  int FHighlightedIndex = -1;
  bool FShowActiveTab = false;
  TXPTabSetOptions FOptions = tsoDrawBaseLine | tsoOpenActiveTab | tsoDrawPartlyTabs;
  TXPTabSetScrollbuttonsPos FScrollbuttonsPos = sbpLeft;
  TSize FImageSize;
};

namespace xptabset {
// The tab picture (32 bits, premultiplied alpha), loaded on first use.
gui::TBitmap* TabPicture();
}  // namespace xptabset

// Frees the tab picture (the control library's end); the next use loads it again.
void FreeTabSetResources();
