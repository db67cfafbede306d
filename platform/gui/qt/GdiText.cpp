// Fonts and text: logical fonts on Qt's fonts through one table of family names, text output with
// escapement and world transforms, DrawText with its formatting flags, and text metrics.
#include "platform/gui/qt/QtPrivate.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QRawFont>

#include <algorithm>
#include <cmath>

#include "base/RT_Text.h"

namespace gui {
namespace detail {

// Matching ignores case but needs the whole name, so the table's keys must stay in lower case.
// "Arial" becomes "arial" and maps to "DejaVu Sans", while "Arial Narrow" has no entry and goes to
// Qt exactly as given.
std::string MapFontFamily(std::string_view name) {
  static const struct {
    const char* from;
    const char* to;
  } kMap[] = {
      {"ms sans serif", "DejaVu Sans"},   {"microsoft sans serif", "DejaVu Sans"}, {"tahoma", "DejaVu Sans"},
      {"segoe ui", "DejaVu Sans"},        {"arial", "DejaVu Sans"},                {"verdana", "DejaVu Sans"},
      {"ms shell dlg", "DejaVu Sans"},    {"ms shell dlg 2", "DejaVu Sans"},       {"system", "DejaVu Sans"},
      {"calibri", "DejaVu Sans"},         {"helvetica", "DejaVu Sans"},            {"default", "DejaVu Sans"},
      {"courier new", "DejaVu Sans Mono"}, {"courier", "DejaVu Sans Mono"},        {"consolas", "DejaVu Sans Mono"},
      {"lucida console", "DejaVu Sans Mono"}, {"fixedsys", "DejaVu Sans Mono"},   {"terminal", "DejaVu Sans Mono"},
      {"times new roman", "DejaVu Serif"}, {"times", "DejaVu Serif"},             {"georgia", "DejaVu Serif"},
      {"cambria", "DejaVu Serif"},
  };
  const std::string lower = LowerCase(name);
  if (lower.empty()) return "DejaVu Sans";
  for (const auto& m : kMap)
    if (lower == m.from) return m.to;
  return std::string(name);
}

// The family, style and weight are set before the size, because a positive height is resolved by
// measuring this very font. Callers need a running QGuiApplication.
QFont MakeQFont(const TLogFont& lf) {
  QFont f(QString::fromStdString(MapFontFamily(lf.lfFaceName)));
  f.setStyleStrategy(lf.lfQuality == NONANTIALIASED_QUALITY ? QFont::NoAntialias : QFont::PreferAntialias);
  f.setHintingPreference(QFont::PreferFullHinting);
  // A weight of 0 means unspecified and becomes 400; other values are held to 100..900, so 1000
  // becomes 900.
  f.setWeight(static_cast<QFont::Weight>(std::clamp(lf.lfWeight ? static_cast<int>(lf.lfWeight) : 400, 100, 900)));
  f.setItalic(lf.lfItalic != 0);
  f.setUnderline(lf.lfUnderline != 0);
  f.setStrikeOut(lf.lfStrikeOut != 0);
  // A height of 0 keeps this default. A negative height is the em size itself, so -13 gives 13
  // pixels.
  int px = 16;
  if (lf.lfHeight < 0) px = -lf.lfHeight;
  else if (lf.lfHeight > 0) {
    // A positive height is the cell height: ascent + descent.
    f.setPixelSize(std::max(1, static_cast<int>(lf.lfHeight)));
    const QFontMetrics fm(f);
    const int cell = std::max(1, fm.ascent() + fm.descent());
    // The font is first tried with the cell height as its pixel size, then scaled by the ratio of
    // wanted to measured cell. For height 16 and a measured cell of 19, 16 * 16 / 19 = 13.47 gives
    // 13 pixels.
    px = std::max(1, static_cast<int>(std::lround(double(lf.lfHeight) * lf.lfHeight / cell)));
  }
  f.setPixelSize(std::max(1, std::min(px, 2000)));
  return f;
}

namespace {

// Qt's font classes need a QGuiApplication, so the measuring and drawing functions return 0
// without one. A missing instance or a plain QCoreApplication both yield false.
bool HaveGuiApp() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

// Whether the font the system chose for a logical font is an outline font that scales freely.
bool IsScalableFont(const QFont& font) {
  const QFontInfo info(font);
  return QFontDatabase::isScalable(info.family(), info.styleName());
}

// A font handle that does not resolve falls back to the system font. A font created before the
// application existed gets its QFont here on first use. The returned reference points into the
// font record, so it must not outlive that record.
const QFont& DCFont(DC& dc, GdiFont*& out) {
  GdiFont* f = Font(dc.st.font);
  if (!f) f = Font(GetStockObject(SYSTEM_FONT));
  if (!f->made) {
    f->qfont = MakeQFont(f->log);
    f->made = true;
  }
  out = f;
  return f->qfont;
}

// Draws one line of text with its top-left (before escapement) at a logical point.
void DrawLine(DC& dc, const QFont& font, const GdiFont& gf, const QString& text, QPointF topLeft, QPointF reference,
              const QRect* clipDevice) {
  const QFontMetrics fm(font);
  const double w = fm.horizontalAdvance(text), h = fm.ascent() + fm.descent();
  // Escapement counts tenths of a degree counterclockwise, while Qt turns clockwise for positive
  // angles, hence the minus: 900 becomes -90 and the text runs upwards. The turn is about the
  // reference point, not the text's corner, so aligned text keeps its anchor.
  QTransform rot;
  if (gf.log.lfEscapement) {
    rot.translate(reference.x(), reference.y());
    rot.rotate(-gf.log.lfEscapement / 10.0);
    rot.translate(-reference.x(), -reference.y());
  }
  // The rotation happens in logical space first, then the DC's transform takes the result to the
  // surface. Swapping the factors would turn the text about a wrong point under a world transform.
  const QTransform xf = rot * dc.DeviceTransform();
  QRegion clip = dc.EffectiveClip();
  if (clipDevice) clip &= *clipDevice;
  const QRectF box(topLeft, QSizeF(w, h));
  // The background is mapped as a path because a rotated box is no longer an upright rectangle;
  // filling its bounding box would paint too much.
  if (dc.st.bkMode == OPAQUE && w > 0) {
    QPainterPath p;
    p.addRect(box);
    const QPainterPath dp = xf.map(p);
    QRect b = dp.boundingRect().toAlignedRect() & clip.boundingRect();
    if (!b.isEmpty()) {
      // The mask covers just the part inside the clip's bounds. A new QImage has undefined
      // contents, so it must be cleared before painting.
      QImage mask(b.size(), QImage::Format_Alpha8);
      mask.fill(0);
      {
        QPainter mp(&mask);
        mp.translate(-b.left(), -b.top());
        mp.fillPath(dp, Qt::black);
      }
      // BlendCoverage gets no clip argument, so the extra clip is put into the DC's state for the
      // call and the saved state is restored afterwards. That clip is relative to the DC's origin:
      // with an origin at x 10, a device edge at 50 becomes 40. A DC without a clip starts from a
      // huge rectangle.
      const DCState keep = dc.st;
      if (clipDevice) dc.st.clip = (dc.st.clip ? *dc.st.clip : QRegion(QRect(-100000, -100000, 200000, 200000))) & clipDevice->translated(-dc.origin.X, -dc.origin.Y);
      BlendCoverage(dc, mask, b.topLeft(), dc.st.bkColor, R2_COPYPEN, true);
      dc.st = keep;
    }
  }
  if (text.isEmpty()) return;
  // Ink such as an italic's overhang can leave the advance box, so the mask gets 3 extra pixels on
  // each side before it is cut to the clip.
  QRect dbox = xf.mapRect(box).toAlignedRect().adjusted(-3, -3, 3, 3) & clip.boundingRect();
  if (dbox.isEmpty()) return;
  QImage mask(dbox.size(), QImage::Format_Alpha8);
  mask.fill(0);
  {
    QPainter p(&mask);
    p.setRenderHint(QPainter::TextAntialiasing, gf.log.lfQuality != NONANTIALIASED_QUALITY);
    p.setTransform(xf * QTransform::fromTranslate(-dbox.left(), -dbox.top()));
    p.setFont(font);
    p.setPen(Qt::black);
    // Qt places text by its baseline, so the ascent is added to the top edge.
    p.drawText(QPointF(topLeft.x(), topLeft.y() + fm.ascent()), text);
  }
  const DCState keep = dc.st;
  if (clipDevice) dc.st.clip = (dc.st.clip ? *dc.st.clip : QRegion(QRect(-100000, -100000, 200000, 200000))) & clipDevice->translated(-dc.origin.X, -dc.origin.Y);
  BlendCoverage(dc, mask, dbox.topLeft(), dc.st.textColor, R2_COPYPEN, gf.log.lfQuality == NONANTIALIASED_QUALITY);
  dc.st = keep;
}

// x0 and x1 are offsets from the text's left edge. The line sits at least one pixel below the
// baseline and is at least one pixel thick: top 10, ascent 12 and an underline position of 1 give
// y 23.
void Underline(DC& dc, const QFont& font, QPointF topLeft, double x0, double x1) {
  const QFontMetrics fm(font);
  const int y = static_cast<int>(std::lround(topLeft.y())) + fm.ascent() + std::max(1, fm.underlinePos());
  const int l = static_cast<int>(std::lround(topLeft.x() + x0)), r = static_cast<int>(std::lround(topLeft.x() + x1));
  if (r <= l) return;
  GdiBrush b;
  b.log = TLogBrush{BS_SOLID, dc.st.textColor, 0};
  const QPoint o = dc.ToSurface(l, y);
  FillRegionWithBrush(dc, dc.EffectiveClip() & QRect(o.x(), o.y(), r - l, std::max(1, fm.lineWidth())), &b, R2_COPYPEN);
}

// A line that fits comes back unchanged, which DrawText relies on to detect shortening. The path
// form is tried first, then whole words, then single characters.
QString Ellipsize(const QFontMetrics& fm, const QString& line, int width, UINT format) {
  if (fm.horizontalAdvance(line) <= width) return line;
  const QString dots = QStringLiteral("...");
  if (format & DT_PATH_ELLIPSIS) {
    // The last separator and what follows are kept while the head loses characters from its end,
    // as in "C:\d...\file.txt". Without a separator, or with one only at index 0, the line is cut
    // at its end instead.
    const qsizetype slash = std::max(line.lastIndexOf('\\'), line.lastIndexOf('/'));
    if (slash > 0) {
      const QString tail = line.mid(slash);
      QString head = line.left(slash);
      while (!head.isEmpty() && fm.horizontalAdvance(head + dots + tail) > width) head.chop(1);
      // Once the head is used up the dots and the tail are returned even if they are still wider
      // than the width.
      if (!head.isEmpty() || fm.horizontalAdvance(dots + tail) <= width) return head + dots + tail;
      return dots + tail;
    }
  }
  QString s = line;
  // Words are dropped from the end, so "one two three" may become "one two...". When no space is
  // left to cut at, the character loop below shortens the remaining word, if need be down to the
  // dots alone.
  if (format & DT_WORD_ELLIPSIS) {
    while (!s.isEmpty() && fm.horizontalAdvance(s + dots) > width) {
      const qsizetype sp = s.lastIndexOf(' ');
      if (sp <= 0) break;
      s = s.left(sp);
    }
  }
  while (!s.isEmpty() && fm.horizontalAdvance(s + dots) > width) s.chop(1);
  return s + dots;
}

QStringList WrapLines(const QFontMetrics& fm, const QString& text, int width, bool wrap, bool singleLine) {
  QString t = text;
  if (singleLine) {
    // The pair is replaced before the single characters, otherwise one CR LF would turn into two
    // spaces.
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace('\r', ' ');
    t.replace('\n', ' ');
    return {t};
  }
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace('\r', '\n');
  QStringList out;
  // An empty paragraph still yields a line, so "a\n\nb" takes three line heights and empty text
  // takes one.
  for (const QString& para : t.split('\n')) {
    if (!wrap) {
      out << para;
      continue;
    }
    QString line;
    const QStringList words = para.split(' ');
    for (qsizetype i = 0; i < words.size(); ++i) {
      const QString candidate = line.isEmpty() ? words[i] : line + ' ' + words[i];
      // Filling is greedy and the space at a break is dropped. A word wider than the width is not
      // split; it stands on a line of its own.
      if (!line.isEmpty() && fm.horizontalAdvance(candidate) > width) {
        out << line;
        line = words[i];
      } else {
        line = candidate;
      }
    }
    out << line;
  }
  return out;
}

}  // namespace
}  // namespace detail

using namespace detail;

// Without a GUI application just the logical font is stored, and DCFont builds the QFont later.
// Ownership of the record moves to AddFontRecord.
HFONT CreateFontIndirect(const TLogFont& font) {
  auto f = std::make_unique<GdiFont>();
  f->log = font;
  if (HaveGuiApp()) {
    f->qfont = MakeQFont(font);
    f->made = true;
  }
  return reinterpret_cast<HFONT>(detail::AddFontRecord(std::move(f)));
}

UINT SetTextAlign(HDC hdc, UINT align) {
  DC* dc = GetDCRecord(hdc);
  // An unknown DC gives the GDI error value, since 0 is a valid alignment (left and top).
  if (!dc) return 0xFFFFFFFF;
  return std::exchange(dc->st.textAlign, align);
}
UINT GetTextAlign(HDC hdc) {
  DC* dc = GetDCRecord(hdc);
  return dc ? dc->st.textAlign : 0;
}

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const TRect* rect, std::string_view text) {
  DC* dc = GetDCRecord(hdc);
  if (!dc || !HaveGuiApp()) return 0;
  // The rectangle is filled before the text is drawn, or it would cover the glyphs.
  if ((options & ETO_OPAQUE) && rect) {
    GdiBrush b;
    b.log = TLogBrush{BS_SOLID, dc->st.bkColor, 0};
    const QPoint o = dc->ToSurface(rect->Left, rect->Top);
    FillRegionWithBrush(*dc, dc->EffectiveClip() & QRect(o.x(), o.y(), rect->Width(), rect->Height()), &b, R2_COPYPEN);
  }
  GdiFont* gf;
  const QFont& font = DCFont(*dc, gf);
  const QFontMetrics fm(font);
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  const double w = fm.horizontalAdvance(s);
  double left = x, top = y;
  // Each alignment is a field of several bits: TA_CENTER (6) contains TA_RIGHT (2), and
  // TA_BASELINE (24) contains TA_BOTTOM (8). The fields must therefore be compared whole. With x
  // 100 and a width of 40, right alignment starts at 60 and centred text at 80.
  const UINT h = dc->st.textAlign & 6, v = dc->st.textAlign & 24;
  if (h == TA_RIGHT) left -= w;
  else if (h == TA_CENTER) left -= w / 2;
  if (v == TA_BASELINE) top -= fm.ascent();
  else if (v == TA_BOTTOM) top -= fm.ascent() + fm.descent();
  QRect clipDev;
  const QRect* clip = nullptr;
  if ((options & ETO_CLIPPED) && rect) {
    const QPoint o = dc->ToSurface(rect->Left, rect->Top);
    clipDev = QRect(o.x(), o.y(), rect->Width(), rect->Height());
    clip = &clipDev;
  }
  const int keepMode = dc->st.bkMode;
  // With ETO_OPAQUE the background belongs to the rectangle, so DrawLine must not fill the text's
  // own box, which may reach beyond it. The mode is put back after the call.
  if (options & ETO_OPAQUE) dc->st.bkMode = TRANSPARENT;
  DrawLine(*dc, font, *gf, s, QPointF(left, top), QPointF(x, y), clip);
  dc->st.bkMode = keepMode;
  return 1;
}
BOOL TextOut(HDC hdc, int x, int y, std::string_view text) { return ExtTextOut(hdc, x, y, 0, nullptr, text); }

// The height comes from the font alone, so empty text measures 0 wide but a full line high. On
// failure the size is left untouched.
BOOL GetTextExtentPoint32(HDC hdc, std::string_view text, TSize& size) {
  DC* dc = GetDCRecord(hdc);
  if (!dc || !HaveGuiApp()) return 0;
  GdiFont* gf;
  const QFontMetrics fm(DCFont(*dc, gf));
  size.cx = fm.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  size.cy = fm.ascent() + fm.descent();
  return 1;
}

BOOL GetTextMetrics(HDC hdc, TTextMetric& tm) {
  DC* dc = GetDCRecord(hdc);
  if (!dc || !HaveGuiApp()) return 0;
  GdiFont* gf;
  const QFont& f = DCFont(*dc, gf);
  const QFontMetrics fm(f);
  tm = TTextMetric{};
  tm.tmAscent = fm.ascent();
  tm.tmDescent = fm.descent();
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  // Internal leading is the cell height minus the em size: a 16-pixel font with a 19-pixel cell
  // reports 3.
  tm.tmInternalLeading = std::max(0, tm.tmHeight - f.pixelSize());
  tm.tmExternalLeading = std::max(0, fm.leading());
  tm.tmAveCharWidth = fm.averageCharWidth();
  tm.tmMaxCharWidth = fm.maxWidth();
  tm.tmWeight = gf->log.lfWeight ? gf->log.lfWeight : FW_NORMAL;
  tm.tmItalic = gf->log.lfItalic;
  tm.tmUnderlined = gf->log.lfUnderline;
  tm.tmStruckOut = gf->log.lfStrikeOut;
  tm.tmPitchAndFamily = QFontInfo(f).fixedPitch() ? FIXED_PITCH : VARIABLE_PITCH;
  if (IsScalableFont(f)) tm.tmPitchAndFamily |= TMPF_TRUETYPE;
  tm.tmCharSet = gf->log.lfCharSet;
  return 1;
}
// The caller's array must hold last - first + 1 entries. Fonts that do not scale are refused.
BOOL GetCharABCWidths(HDC hdc, UINT first, UINT last, TABC* widths) {
  DC* dc = GetDCRecord(hdc);
  if (!dc || !HaveGuiApp() || !widths || first > last || last > 0x10FFFF) return 0;
  GdiFont* gf;
  const QFont& font = DCFont(*dc, gf);
  if (!IsScalableFont(font)) return 0;
  const QRawFont raw = QRawFont::fromFont(font);
  if (!raw.isValid()) return 0;
  for (UINT cp = first; cp <= last; ++cp) {
    TABC& abc = widths[cp - first];
    abc = TABC{};
    const char32_t c = cp;
    const QList<quint32> glyphs = raw.glyphIndexesForString(QString::fromUcs4(&c, 1));
    // A character without a glyph keeps three zero widths, and the call still succeeds.
    if (glyphs.isEmpty()) continue;
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
    const int advance = advances.isEmpty() ? 0 : static_cast<int>(std::lround(advances.first().x()));
    const QRectF ink = raw.boundingRect(glyphs.first());
    if (ink.width() <= 0) {
      abc.abcC = advance;  // no ink (a blank)
      continue;
    }
    // The ink is rounded outwards and C takes the remainder, so A + B + C equals the rounded
    // advance. Ink from -0.4 to 8.3 with an advance of 8 gives A = -1, B = 10 and C = -1.
    abc.abcA = static_cast<int>(std::floor(ink.left()));
    abc.abcB = static_cast<UINT>(static_cast<int>(std::ceil(ink.right())) - abc.abcA);
    abc.abcC = advance - abc.abcA - static_cast<int>(abc.abcB);
  }
  return 1;
}

// This reports the name the font was requested with, not the family MapFontFamily put in its
// place. The result is the length in bytes, 0 when the DC or its font is unknown.
int GetTextFace(HDC hdc, std::string& face) {
  DC* dc = GetDCRecord(hdc);
  if (!dc) return 0;
  GdiFont* f = Font(dc->st.font);
  face = f ? f->log.lfFaceName : std::string();
  return static_cast<int>(face.size());
}

// The text passes through prefix removal, tab expansion, line breaking and ellipses in that order,
// then is either measured or drawn. Measuring therefore sees the same lines as drawing.
int DrawText(HDC hdc, std::string_view text, TRect& rect, UINT format) {
  DC* dc = GetDCRecord(hdc);
  if (!dc || !HaveGuiApp()) return 0;
  GdiFont* gf;
  const QFont& font = DCFont(*dc, gf);
  const QFontMetrics fm(font);
  QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // Access-key prefixes: "&" underlines the next character, "&&" is one "&".
  qsizetype underline = -1;
  if (!(format & DT_NOPREFIX)) {
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
      if (s[i] == '&') {
        if (i + 1 < s.size() && s[i + 1] == '&') {
          out += '&';
          ++i;
        } else if (i + 1 < s.size()) {
          // The index refers to the text without its prefixes: "&File" becomes "File" with index
          // 0. With several prefixes the last one wins, and a lone "&" at the end is dropped.
          underline = out.size();
        }
        continue;
      }
      out += s[i];
    }
    s = out;
    if (format & DT_HIDEPREFIX) underline = -1;
  }
  if (format & DT_EXPANDTABS) {
    QString out;
    const int tab = 8;
    for (QChar c : s) {
      if (c == '\t') {
        // Tab stops lie every 8 characters, counted from the last line break, not in pixels. "ab"
        // followed by a tab is at column 2 and gets 6 spaces.
        const qsizetype col = out.size() - std::max<qsizetype>(out.lastIndexOf('\n') + 1, 0);
        out += QString(tab - col % tab, ' ');
      } else {
        out += c;
      }
    }
    s = out;
  }
  const int width = rect.Width();
  const bool single = format & DT_SINGLELINE;
  QStringList lines = WrapLines(fm, s, width, (format & DT_WORDBREAK) && !single, single);
  if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS))
    for (QString& l : lines) {
      const QString e = Ellipsize(fm, l, width, format);
      // Shortening moves or removes characters, so the index of the access key no longer fits and
      // the underline is given up.
      if (e != l) underline = -1;
      l = e;
    }
  const int lineHeight = fm.ascent() + fm.descent();
  const int height = lineHeight * static_cast<int>(lines.size());
  // Measuring draws nothing and moves just the right and bottom edges.
  if (format & DT_CALCRECT) {
    int maxw = 0;
    for (const QString& l : lines) maxw = std::max(maxw, fm.horizontalAdvance(l));
    rect.Right = rect.Left + maxw;  // wrapped text narrower than the rectangle narrows it, as the system does
    rect.Bottom = rect.Top + height;
    return height;
  }
  int y = rect.Top;
  // Vertical placement applies to single-line text alone. A 19-pixel line in a rectangle 30 high
  // starts 5 below its top.
  if (single && (format & DT_VCENTER)) y = rect.Top + (rect.Height() - lineHeight) / 2;
  else if (single && (format & DT_BOTTOM)) y = rect.Bottom - lineHeight;
  QRect clipDev;
  const QRect* clip = nullptr;
  if (!(format & DT_NOCLIP)) {
    const QRect dev = dc->DeviceTransform().mapRect(QRectF(rect.Left, rect.Top, rect.Width(), rect.Height())).toAlignedRect();
    clipDev = dev;
    clip = &clipDev;
  }
  qsizetype consumed = 0;
  for (const QString& line : lines) {
    const int lw = fm.horizontalAdvance(line);
    int x = rect.Left;
    if (format & DT_CENTER) x = rect.Left + (width - lw) / 2;
    else if (format & DT_RIGHT) x = rect.Right - lw;
    const QPointF topLeft(x, y);
    if (!(format & DT_PREFIXONLY)) DrawLine(*dc, font, *gf, line, topLeft, topLeft, clip);
    // Just the line that contains the access key gets the underline, placed by measuring the text
    // before and through that character.
    if (underline >= consumed && underline < consumed + line.size()) {
      const qsizetype k = underline - consumed;
      Underline(*dc, font, topLeft, fm.horizontalAdvance(line.left(k)), fm.horizontalAdvance(line.left(k + 1)));
    }
    // The extra 1 counts the newline or space that ended the line. If "ab cd" breaks after "ab",
    // the second line starts at index 3.
    consumed += line.size() + 1;
    y += lineHeight;
  }
  // For centred or bottom text the result reaches from the rectangle's top to the text's lower
  // edge: offset 5 plus line height 19 returns 24.
  return single && (format & (DT_VCENTER | DT_BOTTOM)) ? (y - rect.Top) : height;
}

}  // namespace gui

// ---- Partial extents ----

#include "platform/gui/TextInput.h"

namespace gui {

BOOL GetTextExtentExPoint(HDC hdc, std::string_view text, int maxExtent, int* fit, std::vector<int>* partialExtents,
                          TSize& size) {
  using namespace detail;
  DC* dc = GetDCRecord(hdc);
  if (!dc || !HaveGuiApp()) return 0;
  GdiFont* gf;
  const QFontMetrics fm(DCFont(*dc, gf));
  const QString all = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  if (partialExtents) partialExtents->clear();
  int fitting = 0;
  bool stopped = false;
  for (qsizetype i = 0; i < all.size(); ++i) {
    // A surrogate pair counts as one character, so the extents and the fit count go by code
    // points, not by bytes of the UTF-8 input.
    if (all[i].isHighSurrogate() && i + 1 < all.size() && all[i + 1].isLowSurrogate()) ++i;
    // The whole prefix is measured each time because kerning and shaping make a sum of single
    // widths inexact.
    const int extent = fm.horizontalAdvance(all.left(i + 1));
    if (partialExtents) partialExtents->push_back(extent);
    // Counting ends for good at the first extent beyond the limit, but extents are still recorded
    // to the end. Extents 7, 14 and 21 with a limit of 15 give a fit of 2 and three entries. A
    // negative limit means none.
    if (!stopped && (maxExtent < 0 || extent <= maxExtent)) ++fitting;
    else stopped = true;
  }
  if (fit) *fit = fitting;
  size.cx = fm.horizontalAdvance(all);
  size.cy = fm.ascent() + fm.descent();
  return 1;
}

}  // namespace gui
