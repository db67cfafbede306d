// Popup panels: what slides out of an unpinned frame's strip when the mouse rests on one of its
// buttons (GUIPopupClass.h). A popup shows either one view (TPopupPanel) or the frame's whole
// section tree (TFractalPopupPanel, GUIFractalPopupPanel.h). While it slides, a picture of its
// content (TPopupBitmapPanel) stands in for the live content; a 4-pixel resizer on its inner edge
// (TPopupPanelResizer) changes its depth across the strip. Popups are child windows of the
// document window, owned by their button. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/layout/PanelFrameLayout.h"
#include "gui/panels/GUIAbstractPanelFrame.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Graphics.h"
#include "xp/XPExtPanels.h"

class TPopupPanelButton;
class TBasePopupPanel;
class TPanelLayout;
class TViewComponent;
class TXPPanel;
class TXPButtonEx;

using TPopupPanelEvent = std::function<void(::TObject* sender, TBasePopupPanel* popup)>;
using TPopupCloseMenuEvent = std::function<void(::TObject* sender, TBasePopupPanel* popup, gui::TPoint screenPoint)>;

// The thickness of the resizer on the popup's inner edge.
constexpr int kPopupResizerSize = 4;

// The 4-pixel bar on the popup's inner edge. A left press runs a modal loop on the layer's capture
// and message steps while the primary button is held: the tracked position is kept inside the
// resize limits, an inverted 50 % pattern line follows it on the screen, Escape or a quit message
// (posted again) cancels, and the release resizes the popup by the distance moved.
class TPopupPanelResizer : public TXPExtPanel {
 public:
  TPopupPanelResizer(gui::TComponent* owner, TPopupPanelButton* button, TBasePopupPanel* popup);
  ~TPopupPanelResizer() override;
  std::string ClassName() const override { return "TPopupPanelResizer"; }
  // Aligned to the popup's inner edge for the button's dock site, with the matching cursor.
  void Place();
  // The loop itself, from a press at that screen point.
  void RunResize(gui::TPoint start);

  gui::HDC DesktopDC = nullptr;
  TPopupPanelButton* Button;
  TBasePopupPanel* PopupPanel;

 protected:
  void MouseDown(gui::TMouseButton button, gui::TShiftState shift, int x, int y) override;

 private:
  bool Vertical() const;
  // Inverts the line at that position along the axis (screen coordinates).
  void InvertLine(int position);
  gui::HBRUSH FBrush = nullptr;
};

// The picture of the popup's content shown while it slides. It paints the end of its bitmap that
// lies nearest to the popup's far side, so that the content seems to come out of the strip, and
// does not erase its background.
class TPopupBitmapPanel : public gui::TPanel {
 public:
  TPopupBitmapPanel(gui::TComponent* owner, TPopupPanelButton* button);
  std::string ClassName() const override { return "TPopupBitmapPanel"; }

  TPopupPanelButton* Button;
  // Always 32-bit.
  std::unique_ptr<gui::TBitmap> Bitmap;
  // Where the bitmap's top-left corner goes in the panel for the button's dock site.
  gui::TPoint BitmapOrigin();

 protected:
  void Paint() override;
  void WndProc(gui::TMessage& msg) override;
};

class TBasePopupPanel : public TAbstractPanelFrame {
 public:
  // Size -1 (not known yet).
  explicit TBasePopupPanel(gui::TComponent* owner);
  // The button forgets its popup.
  ~TBasePopupPanel() override;
  std::string ClassName() const override { return "TBasePopupPanel"; }

  // In slot order after UpdateLook and CurrentView.
  virtual int GetViewCount() = 0;
  virtual void GetAllViews(std::vector<TViewComponent*>& list) = 0;
  virtual bool ContainsView(const std::string& viewName) = 0;
  virtual bool MatchesView(TViewComponent* view) = 0;
  virtual void ShowPanelWithAnimation() = 0;
  virtual void HidePanelWithAnimation() = 0;
  virtual void ShowBitmapPanel() = 0;
  virtual void ShowMainPanel() = 0;
  virtual void Hide() = 0;
  virtual void Show() = 0;
  virtual void HideViews() = 0;
  virtual void Drag() = 0;
  virtual void UpdateLayoutSize() = 0;

  // The popup's rectangle from the button, cut to Size from the strip (Size is taken from the
  // rectangle while it is -1); anchored to the document window's edges along the strip.
  void SetPopupBounds();
  // The rectangle the popup takes out of the strip now.
  gui::TRect PopupBounds();
  // An out popup keeps to the strip as the document window changes size (the windowing layer
  // does not move anchored controls itself).
  void FollowStrip();
  void ClearAnchors();
  // The depth across the strip (width for a vertical strip, else height).
  int Depth();
  // Paints the content into the bitmap panel's bitmap: the popup's size less the resizer along the
  // strip's axis.
  void PaintBitmap();
  // The focus lies in the popup.
  bool HasFocus();
  // Takes the focus when it can and fires the focus event.
  void FocusPopup();
  // Runs the call once the message that asked for it has been handled, unless the popup went
  // meanwhile: a drag or a pin may free the popup and the control that was pressed.
  void Later(std::function<void()> call);
  // Drag, run later.
  void DragLater();

  TPopupPanelButton* Button = nullptr;
  TPopupPanelResizer* Resizer = nullptr;
  int32_t Size = -1;
  TPanelLayout* PanelLayout = nullptr;
  TPopupPanelEvent FOnClose;
  TPopupPanelEvent FOnPin;
  TPopupBitmapPanel* FBitmapPanel = nullptr;
  TPopupPanelEvent FOnFocus;
  TPopupPanelEvent FOnDrag;
  TPopupPanelEvent FOnPanelMenu;
  TPopupCloseMenuEvent FOnCloseMenu;

 protected:
  // Paints what the popup shows into the bitmap's canvas; `offset` is where the popup's client
  // origin lies in the bitmap.
  virtual void PaintContent(gui::HDC dc, gui::TPoint offset) = 0;
  // The window that takes the focus for the popup (nil: the popup itself).
  virtual gui::TWinControl* FocusTarget() { return nullptr; }
  void Resize() override;
  void WndProc(gui::TMessage& msg) override;
  // The common parts of the two kinds.
  void StartShowAnimation();
  void StartHideAnimation();
  void CreateBitmapPanel();

 private:
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// One view: a header with caption and buttons over the scroll box that holds the view.
class TPopupPanel : public TBasePopupPanel {
 public:
  // 295 x 505.
  explicit TPopupPanel(gui::TComponent* owner);
  ~TPopupPanel() override;
  std::string ClassName() const override { return "TPopupPanel"; }

  void Setup(TViewComponent* view);

  void UpdateLook() override;
  TViewComponent* CurrentView() override { return View; }
  int GetViewCount() override { return View ? 1 : 0; }
  void GetAllViews(std::vector<TViewComponent*>& list) override;
  bool ContainsView(const std::string& viewName) override;
  bool MatchesView(TViewComponent* view) override { return view && view == View; }
  void ShowPanelWithAnimation() override;
  void HidePanelWithAnimation() override { StartHideAnimation(); }
  void ShowBitmapPanel() override;
  void ShowMainPanel() override;
  void Hide() override;
  void Show() override;
  void HideViews() override;
  void Drag() override;
  void UpdateLayoutSize() override;
  void Notification(gui::TComponent* component, gui::TOperation operation) override;

  // Handlers.
  void pnlCaptionMouseDown(::TObject* sender, gui::TMouseButton button, gui::TShiftState shift, int x, int y);
  void PinButtonClick(::TObject* sender);
  void CloseButtonClick(::TObject* sender);
  void PaneListButtonMouseDown(::TObject* sender, gui::TMouseButton button, gui::TShiftState shift, int x, int y);

  TXPExtPanel* MainPanel = nullptr;
  TXPExtPanel* pnlHeader = nullptr;
  TXPPanel* pnlCaption = nullptr;
  TXPButtonEx* PaneListButton = nullptr;
  TXPButtonEx* PinButton = nullptr;
  TXPButtonEx* CloseButton = nullptr;
  TXPExtPanel* ScrollBox = nullptr;
  TViewComponent* View = nullptr;

 protected:
  void PaintContent(gui::HDC dc, gui::TPoint offset) override;
  gui::TWinControl* FocusTarget() override;
  void WndProc(gui::TMessage& msg) override;
  // The panel background colours.
  void Paint() override;

 private:
  void ArrangeButtons();
  void ViewCaptionChanged();
  // The view back into the scroll box, shown over the whole box.
  void HoldView();
  bool FReleasing = false;
};


