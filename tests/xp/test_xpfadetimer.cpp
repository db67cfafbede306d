// The shared fade timer on the fake clock, the fade computations (lightness by mode, step and
// strength) and the hot-track record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/RT_Numbers.h"
#include "platform/gui/testing/GuiTesting.h"
#include "xp/XPFadeTimer.h"
#include "xp/XPHotTrack.h"
#include "xp/XPImageLists.h"

using namespace gui;
using xpfade::TTimerManager;
using xpfade::TXPFadeMode;

namespace {

// A control that counts the fade ticks it receives.
class TTickedControl : public TGraphicControl {
 public:
  explicit TTickedControl(TComponent* owner) : TGraphicControl(owner) {}
  std::vector<std::string>* Log = nullptr;
  void Dispatch(TMessage& m) override {
    if (m.Msg == 1030 && m.WParam == 0 && m.LParam == 0 && Log) Log->push_back("control");
    TGraphicControl::Dispatch(m);
  }
};

// The manager's state is static and outlives a test. Shutting it down here keeps consumers of a
// test that stopped early, which point to its local variables, from being ticked later.
struct TFadeTimerFixture : ::testing::Test {
  void TearDown() override { TTimerManager::ShutDown(); }
};

// Repeats one value in all three channels, so the colour has no hue, its lightness is that value,
// and the byte order does not matter.
TColor Gray(int l) { return static_cast<TColor>(l * 0x010101); }

}  // namespace

TEST_F(TFadeTimerFixture, OneTimerTicksEveryConsumerWhileAnyIsRegistered) {
  test::TFakeClock clock;
  std::vector<std::string> log;
  TTickedControl control(nullptr);
  control.Log = &log;
  int other = 0;
  EXPECT_EQ(TTimerManager::TimerId(), 0u);
  TTimerManager::AddFadeTimerConsumer(&control);
  const UINT_PTR timer = TTimerManager::TimerId();
  ASSERT_NE(timer, 0u);
  // The address serves only as the key under which the consumer is registered and removed; the
  // ticks go to the callback.
  TTimerManager::AddFadeTimerConsumer(&other, [&](TMessage& m) {
    EXPECT_EQ(m.Msg, xpfade::WM_FADETIMER);
    log.push_back("other");
  });
  EXPECT_EQ(TTimerManager::TimerId(), timer);  // still the one timer
  // The interval is 20 milliseconds: nothing at 19, the first tick one millisecond later.
  clock.Advance(19);
  EXPECT_TRUE(log.empty());
  clock.Advance(1);
  EXPECT_EQ(log, (std::vector<std::string>{"other", "control"}));  // last registered first
  clock.Advance(40);
  // Forty more milliseconds are two ticks for two consumers, so 4 entries join the 2 already
  // there.
  EXPECT_EQ(log.size(), 6u);

  int never = 0;
  // An address that was never registered is ignored and must not stop the timer the others use.
  TTimerManager::RemoveFadeTimerConsumer(&never);
  EXPECT_EQ(TTimerManager::TimerId(), timer);
  TTimerManager::RemoveFadeTimerConsumer(&control);
  EXPECT_EQ(TTimerManager::TimerId(), timer);
  log.clear();
  clock.Advance(20);
  EXPECT_EQ(log, std::vector<std::string>{"other"});
  TTimerManager::RemoveFadeTimerConsumer(&other);
  // The timer ends with its last consumer, so the 100 milliseconds below, enough for five ticks,
  // add nothing to the log.
  EXPECT_EQ(TTimerManager::TimerId(), 0u);
  EXPECT_EQ(TTimerManager::ConsumerCount(), 0);
  clock.Advance(100);
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(TFadeTimerFixture, AConsumerRemovedDuringATickIsNotReachedAfterwards) {
  test::TFakeClock clock;
  int first = 0, second = 0;
  TTimerManager::AddFadeTimerConsumer(&first, [&](TMessage&) { ++first; });
  // Registered last and so called first, this consumer removes the other one before its turn in
  // the same tick, and then itself from within its own callback. The manager must stand both
  // changes to its list while it is going through it.
  TTimerManager::AddFadeTimerConsumer(&second, [&](TMessage&) {
    ++second;
    TTimerManager::RemoveFadeTimerConsumer(&first);
    TTimerManager::RemoveFadeTimerConsumer(&second);
  });
  clock.Advance(20);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(TTimerManager::TimerId(), 0u);
  EXPECT_THROW(TTimerManager::AddFadeTimerConsumer(nullptr, [](TMessage&) {}), EInvalidOperation);
  EXPECT_THROW(TTimerManager::AddFadeTimerConsumer(&first, nullptr), EInvalidOperation);
  EXPECT_EQ(TTimerManager::TimerId(), 0u);  // a refused consumer starts nothing
}

TEST(FadeColor, LightnessByModeStepAndStrength) {
  struct TCase {
    TXPFadeMode mode;
    int step, strength, lightness, expected;
  };
  // The lightness is multiplied by a number of tenths. Without fading that is 10 - strength.
  // Fading in goes from 10 - strength at step 0 to 10 + strength at step 8: for strength 3 and
  // step 1 it is 7 + 6 / 8 = 7.75 tenths, so 100 gives 77.5. Fading out runs the other way.
  const TCase cases[] = {
      {TXPFadeMode::xfmNone, 0, 0, 100, 100},     // strength 0 keeps the lightness
      {TXPFadeMode::xfmNone, 5, 10, 100, 0},      // strength 10 gives 0
      {TXPFadeMode::xfmNone, 0, 3, 255, 179},     // 178.5: the system multiply-divide rounds up
      {TXPFadeMode::xfmFadeIn, 0, 3, 100, 70},    // from lo tenths ...
      {TXPFadeMode::xfmFadeIn, 1, 3, 100, 78},    // 77.5 to even
      {TXPFadeMode::xfmFadeIn, 3, 3, 100, 92},    // 92.5 to even
      {TXPFadeMode::xfmFadeIn, 4, 3, 100, 100},
      {TXPFadeMode::xfmFadeIn, 8, 3, 100, 130},   // ... to hi tenths
      {TXPFadeMode::xfmFadeOut, 0, 3, 100, 130},
      {TXPFadeMode::xfmFadeOut, 8, 3, 100, 70},
      {TXPFadeMode::xfmFadeIn, 8, 5, 200, 255},   // 300 is capped
      {TXPFadeMode::xfmFadeIn, 8, 259, 100, 130}, // strength taken as a byte: 3
      {TXPFadeMode::xfmFadeIn, 0, 20, 100, 156},  // -100 keeps its low 8 bits
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + " step " + std::to_string(c.step) + " strength " +
                 std::to_string(c.strength));
    EXPECT_EQ(xpfade::FadeColor(Gray(c.lightness), c.mode, c.step, c.strength), Gray(c.expected));
  }
}

TEST(FadeColor, HueAndSaturationStayAndSystemColoursAreResolved) {
  const TColor colour = 0x3060C0;
  uint8_t h = 0, s = 0, l = 0;
  ColorToHSL(colour, h, s, l);
  // Compared with the colour taken to HSL and back, not with the colour itself, because the
  // conversion through whole bytes may already shift a channel.
  EXPECT_EQ(xpfade::FadeColor(colour, TXPFadeMode::xfmNone, 0, 0), HSLToColor(h, s, l));
  EXPECT_EQ(xpfade::FadeColor(colour, TXPFadeMode::xfmFadeIn, 0, 5), HSLToColor(h, s, static_cast<uint8_t>(RoundHalfEven(l * 0.5))));
  // A system colour is a code and not a colour value, so it must be looked up before its lightness
  // is taken; at strength 10 any lightness becomes 0, black.
  EXPECT_EQ(xpfade::FadeColor(clBtnFace, TXPFadeMode::xfmNone, 0, 10), static_cast<TColor>(0));
}

TEST(FadeBitmap, EveryPixelTakesItsFadedColourIn24Bits) {
  TBitmap bitmap(2, 1, TPixelFormat::pf32bit);
  bitmap.Canvas().SetPixel(0, 0, Gray(100));
  bitmap.Canvas().SetPixel(1, 0, Gray(200));
  xpfade::FadeBitmap(bitmap, TXPFadeMode::xfmNone, 0, 5);
  EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
  // Fetched only after the fade, which has changed the pixel format. At 3 bytes a pixel the two
  // pixels fill the first 6 bytes, each halved by strength 5.
  const auto* p = static_cast<const uint8_t*>(bitmap.ScanLine(0));
  EXPECT_EQ(std::vector<int>(p, p + 6), (std::vector<int>{50, 50, 50, 100, 100, 100}));
}

TEST(HotTrack, DefaultsAndAssignCopiesAllSix) {
  TXPHotTrack source;
  EXPECT_FALSE(source.TrackFontColor);
  EXPECT_EQ(source.HotFontColor, clHotLight);
  EXPECT_FALSE(source.TrackFontStyle);
  EXPECT_EQ(source.HotFontStyle, fsUnderline);
  EXPECT_FALSE(source.TrackCursor);
  EXPECT_EQ(source.HotCursor, -21);
  // All six settings are moved away from their defaults, so a field that Assign forgets shows up
  // in the copy.
  source.TrackFontColor = source.TrackFontStyle = source.TrackCursor = true;
  source.HotFontColor = clRed;
  source.HotFontStyle = fsBold | fsItalic;
  source.HotCursor = crCross;
  TXPHotTrack copy;
  copy.Assign(&source);
  EXPECT_TRUE(copy.TrackFontColor && copy.TrackFontStyle && copy.TrackCursor);
  EXPECT_EQ(copy.HotFontColor, clRed);
  EXPECT_EQ(copy.HotFontStyle, fsBold | fsItalic);
  EXPECT_EQ(copy.HotCursor, crCross);
  TFont font;
  // A source of another class is refused with the usual conversion error instead of being ignored.
  EXPECT_THROW(copy.Assign(&font), EConvertError);
}
