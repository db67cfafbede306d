// What an unpinned panel frame needs of its popup buttons: the buttons on the strip of an unpinned
// frame, each sliding out a popup with one view or with the frame's whole section tree. The popup
// panels module makes them through the installed factory; until one is installed the program
// offers no unpinning. The frame owns the buttons it creates and wires their events.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/gui/Controls.h"

class TPanelFrameLayout;
class TSectionNode;
class TViewComponent;

class IPopupPanelButton;

// The events a frame wires into a button and its popup.
struct TPopupButtonEvents {
  // The rectangle in which the popup shows (the document window's client coordinates).
  std::function<gui::TRect()> OnGetPopupRect;
  // The rectangle within which the popup may be resized; the resizer's own answer comes in.
  std::function<void(gui::TRect&)> OnGetResizeRect;
  std::function<void()> OnCaptionChanged;
  std::function<void(IPopupPanelButton*)> OnPopupClose;
  std::function<void(IPopupPanelButton*)> OnPin;
  std::function<void(IPopupPanelButton*)> OnDrag;
  std::function<void(IPopupPanelButton*)> OnFocus;
  std::function<void(IPopupPanelButton*, gui::TControl* sender)> OnPanelMenu;
  std::function<void(IPopupPanelButton*, gui::TPoint screenPoint)> OnCloseMenu;
};

class IPopupPanelButton {
 public:
  virtual ~IPopupPanelButton() = default;
  // The button on the strip (parented to the frame's UnpinnedPanel).
  virtual gui::TControl* Control() = 0;
  // Its popup shows that view and no other.
  virtual bool ShowsExactly(TViewComponent* view) = 0;
  virtual bool Contains(TViewComponent* view) = 0;
  // The views its popup holds.
  virtual std::vector<TViewComponent*> Views() = 0;
  // The view the popup shows now; nil when none.
  virtual TViewComponent* PopupCurrentView() = 0;
  virtual bool PopupVisible() = 0;
  // At once, without sliding (an unpin in progress), or as usual.
  virtual void ShowPopup(bool immediately) = 0;
  virtual void HidePopup() = 0;
  virtual void FocusPopup() = 0;
  virtual void RecalculatePopupSize() = 0;
  virtual void StopAutoShow() = 0;
  virtual void ResumeAutoShow() = 0;
  TPopupButtonEvents Events;
};

class IPopupButtonFactory {
 public:
  virtual ~IPopupButtonFactory() = default;
  // A button for one view of the frame layout; `owner` is the frame's document window.
  virtual std::unique_ptr<IPopupPanelButton> CreateViewButton(gui::TComponent* owner, gui::TWinControl* parent,
                                                              TViewComponent* view, TPanelFrameLayout* layout) = 0;
  // A button for the whole section tree.
  virtual std::unique_ptr<IPopupPanelButton> CreateSectionButton(gui::TComponent* owner, gui::TWinControl* parent,
                                                                 TSectionNode* tree, TPanelFrameLayout* layout) = 0;
};

// Installs the factory (nil removes it; not owned) and answers the previous one.
IPopupButtonFactory* SetPopupButtonFactory(IPopupButtonFactory* factory);
IPopupButtonFactory* PopupButtonFactory();
