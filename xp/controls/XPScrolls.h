// The library's own-drawn scroll bar (module XPScrolls). Owners (the list box) create it as a
// child, drive it through its range, page size and change event, and hear every step through the
// scroll event in the scroll-code vocabulary. It scrolls by mouse (arrow buttons and page areas
// with auto-repeat: a step on the press, the next after 200 ms, then every 30 ms while the pointer
// stays on the pressed element; thumb dragging) and by keyboard.
//
// The largest reachable position is Max - max(PageSize - 1, 0): a page size of 0 does not make
// Max + 1 reachable.
//
// Looks: xlfCustom draws from the bar's colours and images; xlfNative by the look-and-feel mode:
// 0 the classic frames with the "STDSCROLLPATTERN" shaft, 1 the module's own bitmaps
// (xpscrolls::TResourceManager). Timers run on the layer's clock. Main thread.
#pragma once

#include <functional>
#include <memory>

#include "platform/gui/ExtCtrls.h"
#include "xp/XPAlphaImages.h"
#include "xp/XPControlBases.h"
#include "xp/XPControlLook.h"

enum TScrollBarKind { sbHorizontal, sbVertical };
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };
using TScrollEvent = std::function<void(::TObject* sender, TScrollCode code, int& position)>;
enum TXPScrollElem { pseNone, pseStartButton, pseBeforeThumb, pseThumb, pseAfterThumb, pseEndButton };

namespace xpscrolls {

// The bar's shared images, all loaded on the first call of any accessor (cells stacked, one row
// per state: normal, hot, pressed, disabled):
//   ArrowGlyphs "SCROLLARROWGLYPHS" 9 x 144 (rows up 0-3, down 4-7, left 8-11, right 12-15),
//   Arrows "SCROLLARROWS" 17 x 68, ShaftHorizontal/Vertical 17 x 68, ThumbGripper* 8 x 32,
//   ThumbHorizontal 22 x 60, ThumbVertical 15 x 88, and the alpha image ScrollPattern
//   "STDSCROLLPATTERN" (8 x 8, system colours substituted).
class TResourceManager {
 public:
  static gui::TBitmap* ArrowGlyphs();
  static gui::TBitmap* Arrows();
  static TAlphaImage* ScrollPattern();
  static gui::TBitmap* ShaftHorizontal();
  static gui::TBitmap* ShaftVertical();
  static gui::TBitmap* ThumbGripperHorizontal();
  static gui::TBitmap* ThumbGripperVertical();
  static gui::TBitmap* ThumbHorizontal();
  static gui::TBitmap* ThumbVertical();
};

void FreeScrollResources();

}  // namespace xpscrolls

class TCustomXPScrollBar : public TXPCustomControl {
 public:
  explicit TCustomXPScrollBar(gui::TComponent* owner);
  ~TCustomXPScrollBar() override;
  std::string ClassName() const override { return "TCustomXPScrollBar"; }

  // Nothing when all three equal the current values or when max < min. Otherwise stores min and
  // max, sets the position clamped to min .. UsedMax, calls Change (also when the clamped position
  // ends where it was) and repaints.
  void SetParams(int position, int min, int max);
  int Position() const { return FPosition; }
  void SetPosition(int v) { SetParams(v, FMin, FMax); }
  int Min() const { return FMin; }
  int Max() const { return FMax; }
  int UsedMax() const { return FUsedMax; }
  int PageSize() const { return FPageSize; }
  // Clamped to 0 .. Max - Min + 1.
  void SetPageSize(int v);
  int SmallChange = 1;
  int LargeChange = 1;
  TScrollBarKind Kind() const { return FKind; }
  void SetKind(TScrollBarKind v);
  bool BelongsToControl() const { return FBelongsToControl; }
  // Recreates the window.
  void SetBelongsToControl(bool v);
  bool ShowButtons() const { return FShowButtons; }
  void SetShowButtons(bool v);
  TXPLookAndFeel LookAndFeel() const { return FLookAndFeel; }
  void SetLookAndFeel(TXPLookAndFeel v);
  TColor ButtonColor = gui::clDefault, FrameColor = gui::clDefault, HotButtonColor = gui::clDefault,
         ShaftColor = gui::clDefault;
  gui::TPicture& ArrowImage() { return *FArrowImage; }
  TAlphaBitmap& ButtonImage() { return *FButtonImage; }
  TAlphaBitmap& ThumbImage() { return *FThumbImage; }
  TAlphaBitmap& ShaftImage() { return *FShaftImage; }

  gui::TNotifyEvent OnChange;
  TScrollEvent OnScroll;

  // Layout, for the owner and tests.
  int BtnSize() const { return FBtnSize; }
  TRect StartButtonRect();
  TRect EndButtonRect();
  TRect ThumbRect();
  TRect BeforeThumbRect();
  TRect AfterThumbRect();
  TXPScrollElem ElementAt(TPoint p);
  TXPScrollElem HotElement() const { return FHot; }
  TXPScrollElem PressedElement() const { return FPressed; }

  void SetBounds(int left, int top, int width, int height) override;
  // Ignored while the bar belongs to a control (the control places it).
  void ChangeScale(int M, int D) override;
  void Dispatch(gui::TMessage& msg) override;

 protected:
  virtual bool UsesCustomLook() { return FLookAndFeel == xlfCustom; }
  virtual void DrawShaft(const TRect& rect, int state);
  virtual void DrawButton(const TRect& rect, int state, bool startButton, int glyphOffset);
  virtual void DrawThumb(const TRect& rect, int state);
  virtual void Change();
  virtual void Scroll(TScrollCode code, int& position);

  // Inherited; alTop and alBottom then make the bar horizontal, alLeft and alRight vertical (the
  // kind is stored without the setter's steps; a change recomputes the button size).
  void RequestAlign() override;
  void CreateParams(gui::TCreateParams& params) override;
  void CreateHandle() override;
  void Paint() override;
  void MouseEnter(gui::TMessage& msg) override;
  void MouseLeave(gui::TMessage& msg) override;

 private:
  int Length();   // along the bar
  int Breadth();  // across it
  void UpdateButtonSize();
  // The thumb's leading offset and length along the bar.
  void ThumbSpan(int& offset, int& length);
  TRect Along(int from, int to);
  void UpdateHot(TPoint p);
  void ScrollStep(TScrollCode code);
  void TimerTick();
  int StateOf(TXPScrollElem element);
  void WMLButtonDown(gui::TMessage& msg);
  void WMLButtonUp(gui::TMessage& msg);

  TScrollBarKind FKind = sbHorizontal;
  int FMax = 100, FUsedMax = 100, FMin = 0, FPageSize = 1, FPosition = 0;
  bool FBelongsToControl = false;
  TXPScrollElem FHot = pseNone, FPressed = pseNone;
  int FTrackThumbStart = 0, FTrackThumbSize = 0;
  std::unique_ptr<gui::TTimer> FTimer;
  TScrollCode FTimerCode = scLineUp;
  int FBtnSize = 0;
  TXPLookAndFeel FLookAndFeel = xlfNative;
  std::unique_ptr<gui::TPicture> FArrowImage;
  std::unique_ptr<TAlphaBitmap> FButtonImage, FThumbImage, FShaftImage;
  bool FShowButtons = true;
};
