/*
 * Holds what reading and writing a layout file share, and the step that puts the written text on
 * disk. One macro list yields both the token codes and their spellings, so the two cannot drift
 * apart. Rectangles are turned into percentages of one monitor's bounds and back, with a fixed
 * 100-pixel square standing in when no usable display is known. A save builds its whole text in a
 * TTLTWriter first and touches the file only in Commit.
 */
#include "gui/layout/TLTFile.h"

#include <charconv>
#include <algorithm>
#include <cmath>

#include "gui/layout/TLTKeywords.h"
#include "base/RT_Text.h"
#include "platform/AtomicFile.h"
#include "platform/CodePages.h"
#include "platform/UnchangedSave.h"

// ---- Keywords ------------------------------------------------------------------------------------

namespace {
constexpr std::string_view kKeywordNames[] = {
#define ZEB_TLT_NAME(name) #name,
    ZEB_TLT_KEYWORDS(ZEB_TLT_NAME)
#undef ZEB_TLT_NAME
};
}  // namespace

std::string_view TLTKeywordName(uint8_t code) {
  if (code == tkEnd) return "End";
  // Both bounds are markers without a spelling. The first real keyword, ToolsLayout, has the code
  // kwBeforeFirst + 1 and so lands on index 0 of the table.
  if (code <= kwBeforeFirst || code >= kwAfterLast) return {};
  return kKeywordNames[code - kwBeforeFirst - 1];
}

void TTLTFileTokenizer::AddReservedWords(TReservedWords& words) {
  TFileTokenizer::AddReservedWords(words);
  words.BeginUpdate();
  for (int code = kwBeforeFirst + 1; code < kwAfterLast; ++code)
    words.Add(TLTKeywordName(static_cast<uint8_t>(code)), static_cast<uint8_t>(code));
  words.EndUpdate();
}

// ---- Percentage rectangles -----------------------------------------------------------------------

namespace {

// Without a known display the percentages are taken of a 100-pixel square, so that they are pixels.
constexpr TRect kNoDisplay{0, 0, 100, 100};

// Keeps a zero or negative extent out of the divisions in TLTPercentText.
TRect Usable(const TRect& reference) {
  return reference.Width() > 0 && reference.Height() > 0 ? reference : kNoDisplay;
}

void AppendPercent(std::string& text, double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  text.append(buffer, result.ptr);
}

double ParsePercent(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  // from_chars accepts neither blanks nor a leading plus, so both are removed first. It does
  // accept "inf" and "nan", hence the isfinite test below; trailing characters, as in "12x", also
  // make the value 0.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value)) return 0;
  return value;
}

int32_t Scale(double percent, int32_t extent) {
  const double pixels = std::round(percent * extent / 100.0);
  // Converting a double beyond the int32_t range is undefined, so huge percentages are clamped
  // before the cast.
  if (pixels > 1e9) return 1000000000;
  if (pixels < -1e9) return -1000000000;
  return static_cast<int32_t>(pixels);
}

}  // namespace

TTLTReference TLTReferenceFor(const TScreenState& screen, const TRect& rect) {
  // The sum is taken in 64 bits because two large edges could overflow 32.
  const TPoint centre{static_cast<int32_t>((int64_t{rect.Left} + rect.Right) / 2),
                      static_cast<int32_t>((int64_t{rect.Top} + rect.Bottom) / 2)};
  const int monitor = MonitorNearestPoint(screen, centre);
  if (monitor < 0) return {kNoDisplay, 0};
  return {screen.Monitors[static_cast<size_t>(monitor)].BoundsRect, monitor};
}

TRect TLTMonitorBounds(const TScreenState& screen, int monitor) {
  if (screen.Monitors.empty()) return kNoDisplay;
  // With two monitors, number 5 gives index 1. The subtraction relies on the empty list having
  // been answered above.
  const size_t index = monitor < 0 ? 0 : std::min(static_cast<size_t>(monitor), screen.Monitors.size() - 1);
  return screen.Monitors[index].BoundsRect;
}

std::string TLTPercentText(const TRect& rect, const TRect& reference) {
  const TRect ref = Usable(reference);
  const double width = ref.Width(), height = ref.Height();
  std::string text;
  // The leading double factor makes the subtraction run in floating point, where it cannot
  // overflow. Left 640 on a monitor 1920 wide starting at 0 gives 33.33, which Scale turns back
  // into 639.936 and rounds to 640.
  AppendPercent(text, (double{1} * rect.Left - ref.Left) * 100.0 / width);
  text += ", ";
  AppendPercent(text, (double{1} * rect.Top - ref.Top) * 100.0 / height);
  text += ", ";
  AppendPercent(text, (double{1} * rect.Right - ref.Left) * 100.0 / width);
  text += ", ";
  AppendPercent(text, (double{1} * rect.Bottom - ref.Top) * 100.0 / height);
  return text;
}

TRect TLTPercentRect(std::string_view text, const TRect& reference) {
  const TRect ref = Usable(reference);
  double values[4] = {};
  // Missing numbers stay 0 and anything after the fourth is ignored. Against a reference of 1920,
  // 0, 3840, 1080 the text "25, 50, 75, 100" gives 2400, 540, 3360, 1080.
  for (int i = 0; i < 4 && !text.empty(); ++i) {
    const size_t comma = text.find(',');
    values[i] = ParsePercent(text.substr(0, comma));
    text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
  }
  return {ref.Left + Scale(values[0], ref.Width()), ref.Top + Scale(values[1], ref.Height()),
          ref.Left + Scale(values[2], ref.Width()), ref.Top + Scale(values[3], ref.Height())};
}

// ---- Saving --------------------------------------------------------------------------------------

namespace {
TLayoutFileReplacer& Replacer() {
  static TLayoutFileReplacer replacer;
  return replacer;
}
}  // namespace

TLayoutFileReplacer SetLayoutFileReplacer(TLayoutFileReplacer replacer) {
  TLayoutFileReplacer previous = std::move(Replacer());
  Replacer() = std::move(replacer);
  return previous;
}

bool TTLTWriter::Commit(std::string& error) {
  // Windows-1252 when it holds every character of the text, else UTF-8 with a byte-order mark.
  std::string bytes = Utf8ToAnsi(FText);
  // A character the code page lacks does not survive the way there and back, so comparing with the
  // original text detects the loss.
  if (AnsiToUtf8(bytes) != FText) bytes = "\xEF\xBB\xBF" + FText;
  // A save in stages whose final file already holds these bytes writes nothing.
  if (SkipUnchangedStagedSave(FFileName, bytes)) return true;
  const TLayoutFileReplacer& replacer = Replacer();
  if (replacer) return replacer(FFileName, bytes, error);
  return ReplaceFileAtomically(FFileName, bytes, 0644, error);
}

bool SaveWorkspaceLayoutToFile(const TWorkspaceLayout& layout, const std::string& fileName, bool saveDocuments,
                               bool saveFormInfo, std::string* error) {
  std::string message;
  try {
    TTLTWriter writer(fileName);
    for (int i = 0; i < layout.ToolsLayoutCount(); ++i)
      writer.SaveToolsLayoutToFile(*layout.GetToolsLayout(i), saveDocuments, saveFormInfo);
    // Commit comes after every layout has been added, so an exception while building the text
    // leaves the old file alone.
    if (writer.Commit(message)) return true;
  } catch (const std::exception& e) {
    message = "cannot write '" + fileName + "': " + e.what();
  }
  if (error) *error = message;
  return false;
}
