// What the bar windows offer the model: the bar window base (a child of its dock while docked, a
// popup owned by the form while floating), the window of a bar, and the item control that shows
// one link. Their layout, painting and menu handling belong to the bar windows proper; here they
// answer the sizes the docking rows ask for (an empty bar's size until items are laid out), take
// their docking style and dock, write their place back into the bar and hear the items' changes.
#pragma once

#include <memory>

#include "bars/manager/XPBarTypes.h"
#include "platform/gui/Controls.h"

namespace xpbars {

class TdxBarShadow;

class TCustomdxBarControl : public gui::TCustomControl {
 public:
  // Joins the module's live bar windows.
  TCustomdxBarControl(TxpBarManager* manager, TdxBarItemLinks* links);
  ~TCustomdxBarControl() override;
  std::string ClassName() const override { return "TCustomdxBarControl"; }

  TxpBarManager* BarManager() const { return FBarManager; }
  TdxBarItemLinks* ItemLinks() const { return FItemLinks; }
  TxpBarDockingStyle DockingStyle() const { return FDockingStyle; }
  // Takes the style: docked windows are children of their dock, floating ones popups owned by the
  // form; a change of kind makes the window again.
  virtual void SetDockingStyle(TxpBarDockingStyle style);
  TdxDockControl* DockControl() const { return FDockControl; }
  virtual void SetDockControl(TdxDockControl* dock);
  TdxBarShadow* Shadow() const { return FShadow.get(); }
  // The internal lock: while held the window does not re-lay out or repaint on changes.
  void BeginInternal() { ++FInternalLock; }
  void EndInternal() { --FInternalLock; }
  bool InternalLocked() const { return FInternalLock > 0; }
  bool Moving() const { return FMoving; }
  void SetMoving(bool value) { FMoving = value; }
  // The bar window of a sub-menu chain's parent (nil for a bar).
  virtual TCustomdxBarControl* ParentBar() const { return nullptr; }
  virtual TdxBarItemControl* SelectedControl() const { return FSelectedControl; }
  virtual void SetSelectedControl(TdxBarItemControl* control) { FSelectedControl = control; }
  virtual bool IsToolbar() const { return false; }
  // Closes the menus of the chain.
  virtual void HideAll() {}
  // Whether a key goes past the active bar window to its own window; no.
  virtual bool LetKeyPass() const { return false; }

  // ---- Size queries (lengths along the dock and sizes across, frame not included) ----
  virtual int MinLength(TxpBarDockingStyle style);
  virtual int FullLength(TxpBarDockingStyle style);
  virtual int AcrossForLength(TxpBarDockingStyle style, int length);
  virtual gui::TSize FloatingClientSize();
  // Lays the items out for the window's present size.
  virtual void LayoutItems() {}
  // The item controls' notifications.
  virtual void ItemsChanged() { Invalidate(); }
  virtual void FontChanged() { Invalidate(); }
  virtual void FrameChanged() { Invalidate(); }

  // Shows the shadow of a floating window (when the manager asks for shadows), hides it otherwise.
  void UpdateShadow();

 protected:
  void CreateParams(gui::TCreateParams& params) override;
  void Paint() override;
  void WndProc(gui::TMessage& msg) override;
  TxpBarManager* FBarManager;
  TdxBarItemLinks* FItemLinks;
  TxpBarDockingStyle FDockingStyle = dsNone;
  TdxDockControl* FDockControl = nullptr;
  std::unique_ptr<TdxBarShadow> FShadow;
  TdxBarItemControl* FSelectedControl = nullptr;
  int FInternalLock = 0;
  bool FMoving = false;
};

class TdxBarControl : public TCustomdxBarControl {
 public:
  TdxBarControl(TxpBarManager* manager, TdxBarItemLinks* links);
  ~TdxBarControl() override;
  std::string ClassName() const override { return "TdxBarControl"; }
  TxpBar* Bar() const;
  bool IsToolbar() const override { return true; }
  void SetDockingStyle(TxpBarDockingStyle style) override;
  // Writes the window's place into its bar (floating: position and client size; docked: side,
  // placed dock, row, one-on-row and position in the dock's client coordinates).
  void StorePosition();
  // Places a floating window with its client origin at the screen point.
  void MoveFloatingTo(gui::TPoint clientOrigin);
  // The offset from the window's origin to its client origin (the frame drawn by the window).
  gui::TPoint ClientOffset() const;

 protected:
  void DestroyWnd() override;
};

class TdxBarItemControl : public ::TObject {
 public:
  explicit TdxBarItemControl(TdxBarItemLink* link) : FItemLink(link) {}
  ~TdxBarItemControl() override;
  TdxBarItemLink* ItemLink() const { return FItemLink; }
  TxpBarItem* Item() const;
  TxpBarManager* GetBarManager() const;
  TCustomdxBarControl* Parent() const;
  virtual bool IsOnToolbar() const;
  virtual bool Active() const { return false; }
  virtual bool Selectable() const { return true; }
  virtual bool Pressed() const { return FPressed; }
  virtual void SetPressed(bool value);
  // ---- Notifications from the item and the link ----
  virtual void CaptionChanged() { Repaint(); }
  virtual void GlyphChanged() { Repaint(); }
  virtual void Refresh() { Repaint(); }
  virtual void Repaint();
  virtual void Announce(bool shown) { (void)shown; }
  virtual int ButtonWidth() const { return 11; }
  // The class the link made the control from.
  TdxBarItemControlClass ControlClass = nullptr;

 private:
  TdxBarItemLink* FItemLink;
  bool FPressed = false;
};

}  // namespace xpbars
