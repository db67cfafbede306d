// Popup menus: menu items with captions ("&" marks the access key, "-" is a separator), shortcuts,
// checks, images, sub-menus and owner drawing, and the popup menu that shows them in windows of
// the layer and tracks them modally. There is no main menu: the bars draw menus themselves.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/Controls.h"

namespace gui {

// ---- Shortcuts ----------------------------------------------------------------------------------

// A key code with the modifier bits scShift, scCtrl and scAlt.
using TShortCut = uint16_t;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

TShortCut ShortCut(WORD key, TShiftState shift);
void ShortCutToKey(TShortCut shortCut, WORD& key, TShiftState& shift);
// "Ctrl+Shift+S", "Del", "F5"; empty for scNone or a key without a name.
std::string ShortCutToText(TShortCut shortCut);
// The inverse (names and modifiers in any case); scNone for text it does not know.
TShortCut TextToShortCut(std::string_view text);

// The caption without its access-key marks ("&&" stays one "&").
std::string StripHotkey(std::string_view caption);
// The access key of a caption in upper case (0 without one).
char32_t GetHotkey(std::string_view caption);
// Whether the character (a UTF-16 unit or a code point) is the caption's access key, in any case.
bool IsAccel(char32_t character, std::string_view caption);

// ---- Items --------------------------------------------------------------------------------------

using TOwnerDrawState = uint16_t;
constexpr TOwnerDrawState odSelected = 0x0001;
constexpr TOwnerDrawState odGrayed = 0x0002;
constexpr TOwnerDrawState odDisabled = 0x0004;
constexpr TOwnerDrawState odChecked = 0x0008;
constexpr TOwnerDrawState odFocused = 0x0010;
constexpr TOwnerDrawState odDefault = 0x0020;
constexpr TOwnerDrawState odHotLight = 0x0040;
constexpr TOwnerDrawState odNoAccel = 0x0100;

using TMenuDrawItemEvent = std::function<void(::TObject* sender, TCanvas& canvas, const TRect& rect, bool selected)>;
using TAdvancedMenuDrawItemEvent =
    std::function<void(::TObject* sender, TCanvas& canvas, const TRect& rect, TOwnerDrawState state)>;
using TMenuMeasureItemEvent = std::function<void(::TObject* sender, TCanvas& canvas, int& width, int& height)>;

class TMenu;

constexpr std::string_view cLineCaption = "-";

class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* owner);
  ~TMenuItem() override;
  std::string ClassName() const override { return "TMenuItem"; }
  // "Caption" and "Hint".
  void GetPublishedProperties(std::vector<TPublishedProperty>& properties) override {
    TComponent::GetPublishedProperties(properties);
    properties.push_back({"Caption", FCaption, [this](const std::string& v) { FCaption = v; }});
    properties.push_back({"Hint", Hint, [this](const std::string& v) { Hint = v; }});
  }

  const std::string& Caption() const { return FCaption; }
  void SetCaption(std::string_view caption) { FCaption = caption; }
  bool IsLine() const { return FCaption == cLineCaption; }
  bool Enabled = true;
  bool Visible = true;
  bool Checked() const { return FChecked; }
  // Checking a radio item unchecks the other radio items of its group beside it.
  void SetChecked(bool value);
  bool RadioItem = false;
  int GroupIndex = 0;
  // Clicking toggles Checked first.
  bool AutoCheck = false;
  // Drawn in bold; Enter on the menu's default item runs it.
  bool Default = false;
  TShortCut ShortCut = scNone;
  int ImageIndex = -1;
  std::string Hint;
  // The images of the sub-items (nil: those of the parent item, then of the menu; not owned).
  TCustomImageList* SubMenuImages() const { return FSubMenuImages; }
  void SetSubMenuImages(TCustomImageList* images);
  void Notification(TComponent* component, TOperation operation) override;

  int Count() const { return static_cast<int>(FItems.size()); }
  TMenuItem* Items(int index) const { return FItems.at(static_cast<std::size_t>(index)); }
  TMenuItem* Parent() const { return FParent; }
  int MenuIndex() const;
  int IndexOf(const TMenuItem* item) const;
  // Adds a sub-item; the item leaves its former parent. Raises EMenuError for an item that
  // would contain itself.
  void Add(TMenuItem* item);
  void Insert(int index, TMenuItem* item);
  // Takes the sub-item out (it is not freed).
  void Remove(TMenuItem* item);
  void Delete(int index);  // frees the sub-item
  void Clear();            // frees every sub-item
  TMenuItem* Find(std::string_view caption) const;  // by caption without access-key marks, any case
  // The menu the item belongs to (through its parents); nil for a loose item.
  TMenu* GetParentMenu() const;
  TCustomImageList* GetImageList() const;

  // AutoCheck, then OnClick.
  virtual void Click();
  TNotifyEvent OnClick;
  TMenuDrawItemEvent OnDrawItem;
  TAdvancedMenuDrawItemEvent OnAdvancedDrawItem;
  TMenuMeasureItemEvent OnMeasureItem;

 private:
  friend class TMenu;
  std::string FCaption;
  bool FChecked = false;
  std::vector<TMenuItem*> FItems;
  TCustomImageList* FSubMenuImages = nullptr;
  TMenuItem* FParent = nullptr;
  TMenu* FMenu = nullptr;  // the root item's menu
};

class EMenuError : public ::Exception {
 public:
  using ::Exception::Exception;
};

class TMenu : public TComponent {
 public:
  explicit TMenu(TComponent* owner);
  ~TMenu() override;
  std::string ClassName() const override { return "TMenu"; }
  TMenuItem* Items() const { return FItems.get(); }
  // The images of the items (not owned; forgotten when the list is freed).
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* images);
  // Every item is measured and drawn through its owner-draw events (each item's OnDrawItem or
  // OnAdvancedDrawItem is used also without it).
  bool OwnerDraw = false;
  // The item of the shortcut among the visible, enabled items (sub-menus included); nil for none.
  TMenuItem* FindItemByShortCut(TShortCut shortCut) const;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  std::unique_ptr<TMenuItem> FItems;
  TCustomImageList* FImages = nullptr;
};

enum class TPopupAlignment { paLeft, paRight, paCenter };

class TPopupMenu : public TMenu {
 public:
  explicit TPopupMenu(TComponent* owner);
  ~TPopupMenu() override;
  std::string ClassName() const override { return "TPopupMenu"; }

  // Shows the menu with its top-left corner (by Alignment) at the screen point, inside the work
  // area of the monitor there (to the left of the point or above it where it does not fit), and
  // tracks it until an item is chosen or the menu is cancelled: arrows, Home, End, Enter, Escape,
  // access letters and the mouse; a press outside the menu closes it and goes nowhere else. The
  // owner window gets WM_ENTERMENULOOP and WM_EXITMENULOOP (wParam 1); the chosen item's Click
  // runs after the menu has closed. OnPopup runs first; a menu without a visible item shows
  // nothing. A WM_QUIT ends the tracking and is posted again.
  virtual void Popup(int x, int y);
  TPoint PopupPoint() const { return FPopupPoint; }
  // The component the menu popped up for (callers set it).
  TComponent* PopupComponent = nullptr;
  bool AutoPopup = true;
  TPopupAlignment Alignment = TPopupAlignment::paLeft;
  // The window told about the menu loop (nil: the form of PopupComponent, else the active form,
  // else the application window).
  HWND OwnerWindow = nullptr;
  TNotifyEvent OnPopup;
  TNotifyEvent OnClose;
  // While tracking: the native window of the open menu at a depth (0 the menu itself); nil
  // otherwise.
  HWND MenuWindow(int depth = 0) const;
  bool IsTracking() const { return FTracker != nullptr; }

 private:
  friend class TMenuTracker;
  TPoint FPopupPoint;
  class TMenuTracker* FTracker = nullptr;
};

}  // namespace gui
