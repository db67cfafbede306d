// The buttons on the strip of an unpinned panel frame. Each button stands for one panel view or for
// the frame's whole section tree and owns the popup (GUIPopupPanel.h) that slides out of the strip
// over the document area when the mouse rests on the button, and slides back when the mouse has
// left button and popup for a while. Its five timers live in the shared timer service; the delays
// and the slide step come from the system preferences, read at every check.
//
// The buttons are the frame's popup buttons (GUIPopupButtons.h); InstallPopupButtons makes the
// program offer unpinning with them. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/RT_ClientServerInterface.h"
#include "gui/layout/PanelFrameLayout.h"
#include "gui/panels/GUIPopupButtons.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Graphics.h"

class TBasePopupPanel;
class TSectionNode;
class TViewComponent;
using TGetRectEvent = std::function<void(::TObject* sender, gui::TRect& popupRect)>;

// The intervals (ms) of the timers.
constexpr int32_t kPopupCheckFirstMs = 500;
constexpr int32_t kPopupCheckMs = 50;
constexpr int32_t kPopupStepMs = 10;
constexpr int32_t kPopupCountdownFirstMs = 1000;

// The timing formulas of the system preferences' popup-panel values.
int32_t PopupShowDelay(int32_t popupDelay);      // 100 + popupDelay x 3000 / 100
int32_t PopupHideDelay(int32_t hideDelay);       // 100 + hideDelay x 3000 / 100
int32_t PopupAnimationStep(int32_t speed);       // speed x 100 / 100 + 5 pixels per tick

class TPopupPanelButton : public gui::TCustomControl, public IPopupPanelButton, public IDispatch, public ITimerHandler {
 public:
  // 22 x 22 scaled by the owner form's text height; the check timer registered at once (500 ms).
  explicit TPopupPanelButton(gui::TComponent* owner);
  // Every timer it registered leaves the timer service (while the client exists); the popup goes.
  ~TPopupPanelButton() override;
  std::string ClassName() const override { return "TPopupPanelButton"; }

  // One view of the frame layout; the popup is a child of the document window `form`.
  void Setup(gui::TWinControl* form, TViewComponent* view, TPanelFrameLayout* frameLayout);
  // The frame's whole section tree.
  void Setup(gui::TWinControl* form, TSectionNode* node, TPanelFrameLayout* frameLayout);

  void ShowPanel();
  void HidePanel();
  // The popup went: forgotten, nothing is out or sliding.
  void ClearPanel();
  void RecalculatePopupSize() override;
  bool FormIsActive();
  void DisableAutoShow();
  void EnableAutoShow();
  int32_t GetShowTimerID();
  int32_t GetHideTimerID();
  int32_t GetHoverTimerID();
  int32_t GetLeaveTimerID();
  int32_t CheckTimerID() const { return FCheckHideShowID; }
  void UpdateCaption();

  // The slide, animated.
  void ShowPanelAnimated();
  void HidePanelAnimated();
  // The set-up of a slide out of the strip and back (the popup calls them).
  void BeginSlideOut();
  void BeginSlideIn();
  // The show or hide timer runs.
  bool AnimationRunning();
  bool InitAnimation() const { return FInitAnimation; }
  // While set, the slide's timer steps are ignored.
  void SetInitAnimation(bool value) { FInitAnimation = value; }
  // The step of the slide, from the preferences.
  static int AnimationStep();
  // The preference: slides animated.
  static bool AnimatedPanels();

  TBasePopupPanel* PopupPanel() const { return FPopupPanel; }
  bool PoppedUp() const { return FPoppedUp; }
  bool IsVertical() const { return FIsVertical; }
  TDockSite DockSite() const { return FDockSite; }
  bool SingleViewMode() const { return FSingleViewMode; }
  bool RollMouseFlip() const { return FRollMouseFlip; }
  // The mouse is over the button, over the popup.
  bool MouseOverButton();
  bool MouseOverPopup();
  // The popup rectangle and the resize limits, asked of the frame.
  gui::TRect GetPopupRect();
  void GetResizeRect(gui::TRect& rect);

  gui::TNotifyEvent FOnCaptionChanged;

  // ---- IPopupPanelButton
  gui::TControl* Control() override { return this; }
  bool ShowsExactly(TViewComponent* view) override;
  bool Contains(TViewComponent* view) override;
  std::vector<TViewComponent*> Views() override;
  TViewComponent* PopupCurrentView() override;
  bool PopupVisible() override;
  void ShowPopup(bool immediately) override;
  void HidePopup() override { HidePanel(); }
  void FocusPopup() override;
  void StopAutoShow() override { DisableAutoShow(); }
  void ResumeAutoShow() override { EnableAutoShow(); }

  // ---- ITimerHandler, IDispatch
  HRESULT HandleTimerEvent(int32_t timerId) override;
  HRESULT QueryInterface(const GUID& iid, void** obj) override;
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  HRESULT GetTypeInfoCount(uint32_t* count) override;
  HRESULT GetTypeInfo(uint32_t index, LCID lcid, void** typeInfo) override;
  HRESULT GetIDsOfNames(const GUID& iid, const char* const* names, uint32_t nameCount, LCID lcid,
                        DISPID* dispIds) override;
  HRESULT Invoke(DISPID dispId, const GUID& iid, LCID lcid, uint16_t flags, DISPPARAMS* params, Variant* result,
                 EXCEPINFO* excepInfo, uint32_t* argErr) override;

  // The steps the timers run.
  void CheckStep();
  void LeaveStep();
  void HoverStep();
  void ShowStep();
  void HideStep();

 protected:
  void Paint() override;
  void MouseDown(gui::TMouseButton button, gui::TShiftState shift, int x, int y) override;
  void MouseEnter(gui::TMessage& msg) override;
  void MouseLeave(gui::TMessage& msg) override;

 private:
  void CommonSetup(gui::TWinControl* form, TPanelFrameLayout* frameLayout);
  void WirePopup();
  // Registers or enables the countdown as the check decides.
  void Countdown(int32_t& timerId, int32_t& interval, int32_t delay, bool runs);
  void SetTimerEnabled(int32_t timerId, bool enabled);
  bool TimerEnabled(int32_t timerId);
  int32_t RegisterTimer(int32_t intervalMs, bool enabled);
  void RemoveTimer(int32_t& timerId);
  // The popup is out or sliding.
  void FinishShow();
  void FinishHide();
  // The button's length along the strip.
  void SetLength(int length);
  void PaintFace(gui::TCanvas& canvas, int width, int height);

  bool FPoppedUp = false;
  TBasePopupPanel* FPopupPanel = nullptr;  // owned (a component of the button)
  bool FIsVertical = false;
  TDockSite FDockSite = eDSLeft;
  TGetRectEvent FGetPopupRect;
  TGetRectEvent FGetResizeRect;
  int32_t FLeaveTimerID = 0;
  int32_t FHoverTimerID = 0;
  int32_t FShowTimerID = 0;
  int32_t FHideTimerID = 0;
  int32_t FCheckHideShowID = 0;
  std::unique_ptr<gui::TBitmap> FBitmap;
  bool FRollMouseFlip = false;
  bool FInitAnimation = false;
  int32_t FHideTime = 0;
  int32_t FPopupTime = 0;
  int32_t FCheckHideShowTime = 0;
  TViewComponent* FView = nullptr;
  TSectionNode* FSectionNode = nullptr;
  bool FSingleViewMode = false;
  gui::TWinControl* FForm = nullptr;
};

// The frame's popup-button factory made of these buttons.
class TPopupPanelButtonFactory : public IPopupButtonFactory {
 public:
  std::unique_ptr<IPopupPanelButton> CreateViewButton(gui::TComponent* owner, gui::TWinControl* parent,
                                                      TViewComponent* view, TPanelFrameLayout* layout) override;
  std::unique_ptr<IPopupPanelButton> CreateSectionButton(gui::TComponent* owner, gui::TWinControl* parent,
                                                         TSectionNode* tree, TPanelFrameLayout* layout) override;
};

// Installs the factory when no other is installed; frames offer unpinning from then on.
void InstallPopupButtons();
// Removes it when it is the one installed.
void RemovePopupButtons();
