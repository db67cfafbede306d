// Drawing and string utilities of the control library.
#include "xp/XPUtils.h"

#include <algorithm>
#include <cmath>

#include "base/RT_Numbers.h"
#include "base/RT_Text.h"
#include "platform/CodePages.h"
#include "platform/gui/Forms.h"

using namespace gui;

// ---- Clip and background ------------------------------------------------------------------------

void BeginClipRect(HDC dc, const TRect& rect, HRGN& saved, bool exclude) {
  // GetClipRgn fills a region that already exists, so an empty one is made first. Any answer but 1
  // (no clip region, or an error) deletes it and leaves `saved` null.
  saved = CreateRectRgn(0, 0, 0, 0);
  if (GetClipRgn(dc, saved) != 1) {
    DeleteObject(saved);
    saved = nullptr;
  }
  if (exclude) ExcludeClipRect(dc, rect.Left, rect.Top, rect.Right, rect.Bottom);
  else IntersectClipRect(dc, rect.Left, rect.Top, rect.Right, rect.Bottom);
}

void EndClipRect(HDC dc, HRGN saved) {
  // SelectClipRgn works with a copy of the region, so the handle still belongs to this code and
  // has to be deleted afterwards.
  SelectClipRgn(dc, saved);
  if (saved) DeleteObject(saved);
}

// Shifts the DC's origin so that the parent, painting in its own coordinates, puts the part
// beneath the control at the control's corner. For a control at (10, 20) whose client area begins
// 2 pixels inside its window, dx and dy are 12 and 22, so the parent's point (12, 22) falls on the
// control's client point (0, 0). Without a control or a parent nothing is painted.
void PaintParentBackground(TControl* control, HDC dc, const TRect* clipRect) {
  if (!control || !control->Parent()) return;
  TWinControl* parent = control->Parent();
  const int saved = SaveDC(dc);
  const bool doubleBuffered = parent->DoubleBuffered;
  parent->DoubleBuffered = false;
  HRGN clip = nullptr;
  // The clip rectangle is given in the control's coordinates, so it must be applied before the
  // origin moves to the parent's.
  if (clipRect) BeginClipRect(dc, *clipRect, clip, false);
  TPoint offset{0, 0};
  auto* windowed = dynamic_cast<TWinControl*>(control);
  if (windowed) {
    TWindowInfo info{};
    if (GetWindowInfo(windowed->Handle(), info))
      offset = {info.rcClient.Left - info.rcWindow.Left, info.rcClient.Top - info.rcWindow.Top};
  }
  const int dx = offset.X + control->Left(), dy = offset.Y + control->Top();
  TPoint org;
  GetWindowOrgEx(dc, org);
  SetWindowOrgEx(dc, org.X + dx, org.Y + dy, nullptr);
  try {
    SendMessage(parent->Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    // A graphic control gets the parent's erased background only; the parent's full painting is
    // asked for under windowed controls.
    if (windowed) SendMessage(parent->Handle(), WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
  } catch (...) {
    // The failing path undoes the same steps as the normal one, so neither the DC nor the parent's
    // DoubleBuffered stays changed.
    SetWindowOrgEx(dc, org.X, org.Y, nullptr);
    if (clipRect) EndClipRect(dc, clip);
    parent->DoubleBuffered = doubleBuffered;
    RestoreDC(dc, saved);
    throw;
  }
  SetWindowOrgEx(dc, org.X, org.Y, nullptr);
  if (clipRect) EndClipRect(dc, clip);
  parent->DoubleBuffered = doubleBuffered;
  RestoreDC(dc, saved);
}

void PaintParentWindowBackground(TWinControl* control, HDC dc) {
  if (!control) return;
  HWND parent = GetParent(control->Handle());
  // For an owned top-level window GetParent answers the owner, which does not lie behind it as a
  // parent does; the root test keeps such windows out.
  if (!parent || GetAncestorRoot(control->Handle()) == control->Handle()) return;
  const int saved = SaveDC(dc);
  TPoint org;
  GetWindowOrgEx(dc, org);
  SetWindowOrgEx(dc, org.X + control->Left(), org.Y + control->Top(), nullptr);
  SendMessage(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  SendMessage(parent, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
  RestoreDC(dc, saved);
}

// Works only for controls that have a canvas of their own, custom or graphic ones; others are left
// without a frame. The canvas keeps the pen and brush set here.
void DrawDesignTimeFrame(TControl* control) {
  if (!control || !control->IsDesigning()) return;
  TCanvas* canvas = nullptr;
  if (auto* c = dynamic_cast<TCustomControl*>(control)) canvas = &c->Canvas();
  else if (auto* g = dynamic_cast<TGraphicControl*>(control)) canvas = &g->Canvas();
  if (!canvas) return;
  canvas->Pen().SetColor(clBtnText);
  canvas->Pen().SetStyle(TPenStyle::psDash);
  // Rectangle fills with the brush as well as drawing the outline, so a solid brush would cover
  // the control's content.
  canvas->Brush().SetStyle(TBrushStyle::bsClear);
  canvas->Rectangle(0, 0, control->ClientWidth(), control->ClientHeight());
}

bool IsGraphicEmpty(const TGraphic* graphic) {
  return !graphic || graphic->Empty() || graphic->Width() == 0 || graphic->Height() == 0;
}

TColor ParentOrOwnColor(TControl* control) { return control->Parent() ? control->Parent()->Color() : control->Color(); }

// ---- Texts --------------------------------------------------------------------------------------

std::string AddTrailingBackslash(std::string_view text) {
  // An empty path stays empty, because a lone backslash would turn it into the root directory.
  if (text.empty() || text.back() == '\\') return std::string(text);
  return std::string(text) + "\\";
}
std::string RemoveTrailingBackslash(std::string_view text) {
  if (!text.empty() && text.back() == '\\') text.remove_suffix(1);
  return std::string(text);
}
std::string DoubleAmpersands(std::string_view text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '&') out += '&';
  }
  return out;
}
// Counts characters rather than bytes while copying. "&File && E&xit" becomes "File & Exit": the
// first mark sets the position to 1, the last one to 9 (the "x"), and the later one wins. A single
// "&" at the very end is dropped and leaves the position as it was.
int StripAmpersandsInPlace(std::string& text) {
  std::string out;
  int position = 0, chars = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out += '&';
        ++chars;
        i += 2;
        continue;
      }
      ++i;
      if (i < text.size()) position = chars + 1;  // the character that follows
      continue;
    }
    std::size_t j = i;
    NextUtf8CodePoint(text, j);
    out.append(text, i, j - i);
    ++chars;
    i = j;
  }
  text = std::move(out);
  return position;
}
std::string StripAmpersands(std::string_view text) {
  std::string s(text);
  StripAmpersandsInPlace(s);
  return s;
}
// "a=b=c" split at "=" gives head "a" and leaves "b=c" in text. When the separator is empty or not
// found, the whole text moves to head and text becomes empty, so a caller can repeat the call
// until text is empty. text and head must be different strings, since text is cleared after the
// copy.
void SplitAtSeparator(std::string& text, std::string_view separator, std::string& head) {
  const std::size_t p = separator.empty() ? std::string::npos : text.find(separator);
  if (p == std::string::npos) {
    head = text;
    text.clear();
    return;
  }
  head = text.substr(0, p);
  text = text.substr(p + separator.size());
}
std::string ReplaceChar(char32_t find, char32_t replacement, std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    const char32_t c = NextUtf8CodePoint(text, i);
    // Characters that do not match are copied as their original bytes, not encoded anew.
    if (c == find) AppendUtf8(out, replacement);
    else out.append(text.substr(start, i - start));
  }
  return out;
}
// The separator is first turned into a line feed, so line breaks in the text split it as well.
// "a;;b;" gives "a", "" and "b": an empty part in the middle is kept, but nothing is added after a
// final separator. The list is not cleared first.
void SplitTextToStrings(std::string_view text, char32_t separator, ::TStringList& list) {
  const std::string t = ReplaceChar(separator, U'\n', text);
  std::size_t i = 0;
  while (i < t.size()) {
    std::size_t e = i;
    while (e < t.size() && t[e] != '\n' && t[e] != '\r') ++e;
    list.Add(std::string_view(t).substr(i, e - i));
    // Taking a CR and then an LF makes the pair count as one break.
    if (e < t.size() && t[e] == '\r') ++e;
    if (e < t.size() && t[e] == '\n') ++e;
    i = e;
  }
}
// A start past the end is cut to the text's length, and a start below 1 finds nothing. "ab" in
// "abcab" is found at 4 from start 4, but at 1 from start 3.
int BackwardPos(std::string_view sub, std::string_view text, int start) {
  const std::u32string s = Utf8ToUtf32(sub), t = Utf8ToUtf32(text);
  if (s.empty() || t.empty() || t.size() < s.size()) return 0;
  for (int i = std::min<int>(start, static_cast<int>(t.size())); i >= 1; --i) {
    if (t[static_cast<std::size_t>(i - 1)] != s[0]) continue;
    if (static_cast<std::size_t>(i - 1) + s.size() <= t.size() && t.compare(static_cast<std::size_t>(i - 1), s.size(), s) == 0) return i;
  }
  return 0;
}
std::string WideToAnsi(std::string_view text) { return Utf8ToAnsi(text); }
std::string AnsiBytesToUnicode(std::string_view bytes) {
  std::string out;
  // The cast keeps bytes from 0x80 up from turning negative where char is signed. Byte 0x80
  // becomes U+0080 and not the euro sign it stands for in Windows-1252, so this does not undo
  // WideToAnsi.
  for (char b : bytes) AppendUtf8(out, static_cast<unsigned char>(b));
  return out;
}
void RemoveBlanks(std::string& text) { std::erase(text, ' '); }

// The point counts as part of a number here, so TakeNumberToken takes "1.10" as one token, while
// IsDigit leaves it out and NaturalCompare sees the runs "1", "." and "10".
static bool IsNumberChar(char32_t c) { return c == U'.' || (c >= U'0' && c <= U'9'); }
static bool IsSignChar(char32_t c) { return c == U'+' || c == U'-'; }

bool HasNumberChar(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return IsNumberChar(static_cast<unsigned char>(c)); });
}
bool TryTextToFloat(std::string_view text, double& value) {
  // Empty text counts as zero; NumberAwareCompare relies on this when one of its texts runs out of
  // tokens.
  if (text.empty()) text = "0";
  const char first = text.front();
  if (!IsNumberChar(static_cast<unsigned char>(first)) && !IsSignChar(static_cast<unsigned char>(first))) return false;
  return TryStrToFloat(text, value);
}
// If either value is NaN both tests fail and the answer is 0.
int CompareFloats(double a, double b) { return a > b ? 1 : (a < b ? -1 : 0); }

namespace {

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
char32_t FoldAZ(char32_t c) { return (c >= U'A' && c <= U'Z') ? c + 32 : c; }
int Sign(long v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

struct Run {
  std::size_t begin = 0, end = 0;  // characters [begin, end) of the text, blanks included
  bool digits = false;
  int length = 0;                  // characters less blanks
};

// Blanks never end a run, so "1 000" is a single digit run of length 4. A position at the end
// gives an empty run, which lets one text run out before the other.
Run NextRun(const std::u32string& t, std::size_t pos) {
  Run r;
  r.begin = r.end = pos;
  if (pos >= t.size()) return r;
  r.digits = IsDigit(t[pos]);
  while (r.end < t.size() && (t[r.end] == U' ' || IsDigit(t[r.end]) == r.digits)) {
    if (t[r.end] != U' ') ++r.length;
    ++r.end;
  }
  return r;
}

// The characters of a run without its blanks.
std::u32string RunChars(const std::u32string& t, const Run& r) {
  std::u32string s;
  for (std::size_t i = r.begin; i < r.end; ++i)
    if (t[i] != U' ') s += t[i];
  return s;
}

// `a` is the shorter run (or of equal length).
long CompareRunsOrdered(const std::u32string& a, bool aDigits, const std::u32string& b, bool bDigits, bool caseSensitive) {
  const std::size_t n = b.size();
  const bool bothDigits = aDigits && bDigits;
  for (std::size_t i = 0; i < n; ++i) {
    char32_t ca, cb = b[i];
    // The shorter number is padded with zeros on the left: "9" against "10" is read as "09", and
    // "0" against "1" decides. Numbers of any length compare this way without overflow. Other runs
    // are padded on the right with code 0, so the shorter one comes first.
    if (bothDigits) ca = i < n - a.size() ? U'0' : a[i - (n - a.size())];
    else ca = i < a.size() ? a[i] : 0;
    if (!bothDigits && !caseSensitive) {
      ca = FoldAZ(ca);
      cb = FoldAZ(cb);
    }
    if (ca != cb) return static_cast<long>(ca) - static_cast<long>(cb);
  }
  return 0;
}

int AsciiFoldCompare(const std::u32string& a, const std::u32string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char32_t x = FoldAZ(a[i]), y = FoldAZ(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

// Compares run by run, and falls back on the plain comparison when all runs tie. "file9" comes
// before "file10", since 9 is less than 10, though plain order says otherwise. "07" and "7" tie as
// numbers, and the plain result then puts "07" first. So 0 comes back only for texts equal under
// the chosen case rule.
int NaturalCompare(std::string_view first, std::string_view second, bool caseSensitive) {
  const std::u32string a = Utf8ToUtf32(first), b = Utf8ToUtf32(second);
  const int plain = caseSensitive ? (a == b ? 0 : (a < b ? -1 : 1)) : AsciiFoldCompare(a, b);
  if (plain == 0) return 0;
  long runs = 0;
  if (a.empty() || b.empty()) {
    runs = static_cast<long>(a.size()) - static_cast<long>(b.size());
  } else {
    std::size_t pa = 0, pb = 0;
    while (pa < a.size() && a[pa] == U' ') ++pa;
    while (pb < b.size() && b[pb] == U' ') ++pb;
    for (;;) {
      if (pa >= a.size() && pb >= b.size()) break;
      const Run ra = NextRun(a, pa), rb = NextRun(b, pb);
      const std::u32string ca = RunChars(a, ra), cb = RunChars(b, rb);
      // CompareRunsOrdered needs the shorter run first, so the arguments are swapped when
      // necessary and the sign is turned back.
      runs = ra.length <= rb.length ? CompareRunsOrdered(ca, ra.digits, cb, rb.digits, caseSensitive)
                                    : -CompareRunsOrdered(cb, rb.digits, ca, ra.digits, caseSensitive);
      if (runs != 0) break;
      pa = ra.end;
      pb = rb.end;
    }
  }
  return Sign(runs == 0 ? plain : runs);
}

// The longest leading run of number characters or of other characters; the first pair may begin
// with a sign.
static std::string TakeNumberToken(std::string& text, bool allowSign) {
  if (text.empty()) return {};
  std::size_t i = 0;
  // The sign is taken only when a number character follows it, so "-5kg" yields "-5" but "-kg"
  // stays one text token.
  if (allowSign && IsSignChar(static_cast<unsigned char>(text[0])) && text.size() > 1 &&
      IsNumberChar(static_cast<unsigned char>(text[1])))
    i = 1;
  const bool number = IsNumberChar(static_cast<unsigned char>(text[i]));
  while (i < text.size() && IsNumberChar(static_cast<unsigned char>(text[i])) == number) ++i;
  std::string token = text.substr(0, i);
  text.erase(0, i);
  return token;
}

// Tries both texts as whole numbers, then token by token, then as plain text. "Item 10" and "Item
// 9" lose their blanks, share the token "Item", and are decided by 10 against 9. Texts that differ
// only in blanks end with two empty tokens, both zero, and so compare equal.
int NumberAwareCompare(std::string_view first, std::string_view second) {
  if (first == second) return 0;
  double x, y;
  if (TryTextToFloat(first, x) && TryTextToFloat(second, y)) return CompareFloats(x, y);
  int result;
  if (HasNumberChar(first) && HasNumberChar(second)) {
    std::string a(first), b(second);
    RemoveBlanks(a);
    RemoveBlanks(b);
    std::string ta, tb;
    bool firstPair = true;
    do {
      ta = TakeNumberToken(a, firstPair);
      tb = TakeNumberToken(b, firstPair);
      // A sign is part of a number only at the start of a text; further on, as in "10-5", it is a
      // token between two numbers.
      firstPair = false;
    } while (ta == tb && !(ta.empty() && tb.empty()));
    if (TryTextToFloat(ta, x) && TryTextToFloat(tb, y)) result = CompareFloats(x, y);
    else result = CompareText(ta, tb);
  } else {
    result = CompareText(first, second);
  }
  return Sign(result);
}

// ---- System, fonts, image lists -----------------------------------------------------------------

bool IsWindowsXPOrLater() {
  const TOSVersionInfo v = GetVersionInfo();
  // Version 5.0 is Windows 2000 and 5.1 is XP, hence the test of the minor number.
  return v.dwMajorVersion > 5 || (v.dwMajorVersion == 5 && v.dwMinorVersion > 0);
}
bool IsWindows7OrLater() {
  const TOSVersionInfo v = GetVersionInfo();
  // Version 6.0 is Vista and 6.1 is Windows 7.
  return v.dwMajorVersion > 6 || (v.dwMajorVersion == 6 && v.dwMinorVersion > 0);
}
bool IsMemberOfAdministrators() { return IsUserAnAdmin(); }

void EnumResourceModuleList(std::vector<HINSTANCE>& list) { list = GetResourceModules(); }
HINSTANCE FindResourceModule(std::string_view name, std::string_view type) {
  // The first module in the list's order that holds the resource wins.
  for (HINSTANCE m : GetResourceModules()) {
    const uint8_t* data;
    std::size_t size;
    if (FindModuleResource(m, name, type, data, size)) return m;
  }
  return nullptr;
}

HICON GetStockIconHandle(int stockIconId, bool large) {
  if (!IsWindowsVistaOrLater()) return nullptr;
  TStockIcon kind;
  switch (stockIconId) {
    case SIID_WARNING: kind = TStockIcon::Warning; break;
    case SIID_ERROR: kind = TStockIcon::Error; break;
    case SIID_INFO: kind = TStockIcon::Information; break;
    case SIID_HELP: kind = TStockIcon::Question; break;
    case SIID_SHIELD: kind = TStockIcon::Shield; break;
    default: return nullptr;
  }
  return CreateStockIcon(kind, GetSystemMetrics(large ? SM_CXICON : SM_CXSMICON));
}

bool IsSameFont(TFont* a, TFont* b) {
  // Two null fonts do not count as the same.
  if (!a || !b) return false;
  return a->Charset() == b->Charset() && a->Color() == b->Color() &&
         (a->Name() == b->Name() || SameText(a->Name(), b->Name())) && a->Orientation() == b->Orientation() &&
         a->Pitch() == b->Pitch() && a->Size() == b->Size() && a->Style() == b->Style();
}

void OffsetRectX(TRect& r, int delta) {
  r.Left += delta;
  r.Right += delta;
}
void OffsetRectY(TRect& r, int delta) {
  r.Top += delta;
  r.Bottom += delta;
}

int AddAlphaBitmapToImageList(TCustomImageList* list, TBitmap* bitmap) {
  // A null list or bitmap raises the same exception as one that is too small; a larger bitmap is
  // let through.
  if (!list || !bitmap || bitmap->Width() < list->Width() || bitmap->Height() < list->Height())
    throw EInvalidOperation("Invalid image size");
  list->Handle();
  return list->AddAlphaBitmapHandle(bitmap->Handle());  // signals the change
}
