// The clipboard calls over QClipboard, the registered formats and the formats' travel in mime data
// (the clipboard and dropped data share it).
#include <QtCore/QUrl>
#include <QtGui/QClipboard>

#include <algorithm>
#include <map>
#include <mutex>

#include "base/RT_Text.h"
#include "platform/CodePages.h"
#include "platform/gui/ClipbrdPrivate.h"
#include "platform/gui/qt/MimeData.h"
#include "platform/gui/qt/QtPrivate.h"

namespace gui {

using namespace detail;

// ---- Registered formats -----------------------------------------------------------------------

namespace {

// Carries clipboard and dropped data between numbered formats and Qt mime types. Registered names
// get numbers from 0xC000 up and travel as percent-encoded mime subtypes, from which a receiver
// can recover the name. OpenClipboard starts a session, SetClipboardData and EmptyClipboard change
// only that session, and CloseClipboard passes the outcome to the desktop. Reads in between look
// at the session's data first, then at the desktop's unless it was emptied. A mutex guards the
// name list; the session has no lock and depends on being opened on the main thread.
constexpr UINT kFirstRegistered = 0xC000;
constexpr std::string_view kMimePrefix = "application/x-zeb-";

// Must be held for as long as the reference from RegisteredNames is in use.
std::mutex gFormatMutex;
std::vector<std::string>& RegisteredNames() {  // index + $C000 = format
  static std::vector<std::string> names;
  return names;
}

bool IsMimeNameChar(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == '+' || c == '_';
}

// A format name as a mime subtype: characters other than letters, digits and ".-+_" as %XX.
std::string EncodeMimeName(std::string_view name) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // The unsigned type keeps bytes above 127 from giving a negative index into hex. The percent
  // sign is encoded too, so decoding is unambiguous; a space becomes %20.
  for (unsigned char c : name) {
    if (IsMimeNameChar(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Reverses EncodeMimeName and also takes lower-case hex digits. A broken escape or an empty name
// gives nothing, so the caller skips that mime type.
std::optional<std::string> DecodeMimeName(std::string_view text) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must be there: "%41" has size 3 and gives 'A', while "%4" is refused.
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = digit(text[i + 1]), lo = digit(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

std::optional<std::string> RegisteredName(UINT format) {
  std::lock_guard lock(gFormatMutex);
  const auto& names = RegisteredNames();
  // The lower bound is tested first, so the unsigned subtraction cannot wrap. The name is returned
  // as a copy and can be used after the lock is gone.
  if (format < kFirstRegistered || format - kFirstRegistered >= names.size()) return std::nullopt;
  return names[format - kFirstRegistered];
}

}  // namespace

// A name that SameText finds in the list gets its existing number back. Names are only ever
// appended, so a number keeps its meaning while the process runs.
UINT RegisterClipboardFormat(std::string_view name) {
  if (name.empty()) return 0;
  std::lock_guard lock(gFormatMutex);
  auto& names = RegisteredNames();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (SameText(names[i], name)) return kFirstRegistered + static_cast<UINT>(i);
  // With at most 0x3FFF names the highest number is 0xFFFE.
  if (names.size() >= 0x3FFF) return 0;
  names.emplace_back(name);
  return kFirstRegistered + static_cast<UINT>(names.size() - 1);
}

int GetClipboardFormatName(UINT format, char* buffer, int size) {
  const std::optional<std::string> name = RegisteredName(format);
  // A negative size would turn into a huge one in the cast below.
  if (!name || size <= 0) return 0;
  return static_cast<int>(CopyUtf8ToBuffer(*name, buffer, static_cast<std::size_t>(size)));
}

// ---- Formats in mime data ---------------------------------------------------------------------

namespace detail {

// Plain text only: Qt also answers a file list as text.
static bool HasPlainText(const QMimeData& mime) { return mime.hasFormat(QStringLiteral("text/plain")); }

// An empty result means the format cannot travel in mime data; IsCarried is built on that.
QString MimeOfFormat(UINT format) {
  switch (format) {
    case CF_TEXT:
    case CF_UNICODETEXT: return QStringLiteral("text/plain");
    case CF_HDROP: return QStringLiteral("text/uri-list");
    case CF_PNG: return QStringLiteral("image/png");
    default: break;
  }
  const std::optional<std::string> name = RegisteredName(format);
  if (!name) return {};
  return QString::fromStdString(std::string(kMimePrefix) + EncodeMimeName(*name));
}

std::vector<std::string> LocalFilesOfMime(const QMimeData& mime) {
  std::vector<std::string> files;
  if (!mime.hasUrls()) return files;
  for (const QUrl& url : mime.urls()) {
    // Links to remote places are skipped, so a list made up of them alone offers no CF_HDROP.
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    if (!path.isEmpty()) files.push_back(path.toStdString());
  }
  return files;
}

// The output is cleared first, so it is empty whenever the result is false.
bool FormatFromMime(const QMimeData& mime, UINT format, std::vector<uint8_t>& out) {
  out.clear();
  switch (format) {
    case CF_UNICODETEXT: {
      if (!HasPlainText(mime)) return false;
      out = Utf16TextBytes(mime.text().toStdString());
      return true;
    }
    case CF_TEXT: {
      if (!HasPlainText(mime)) return false;
      const std::string ansi = Utf8ToAnsi(mime.text().toStdString());
      out.assign(ansi.begin(), ansi.end());
      // CF_TEXT ends with a zero byte, and FormatToMime cuts at the first one on the way back.
      out.push_back(0);
      return true;
    }
    case CF_HDROP: {
      const std::vector<std::string> files = LocalFilesOfMime(mime);
      if (files.empty()) return false;
      out = BuildDropFiles(files, TPoint{0, 0}, false);
      return true;
    }
    default: {
      const QString type = MimeOfFormat(format);
      if (type.isEmpty() || !mime.hasFormat(type)) return false;
      const QByteArray data = mime.data(type);
      out.assign(data.begin(), data.end());
      return true;
    }
  }
}

// Both text formats write the same text/plain entry, so the later call replaces the earlier.
// CloseClipboard therefore passes on only one of them.
void FormatToMime(QMimeData& mime, UINT format, const std::vector<uint8_t>& bytes) {
  switch (format) {
    case CF_UNICODETEXT: {
      mime.setText(QString::fromStdString(TextOfUtf16Bytes(bytes)));
      return;
    }
    case CF_TEXT: {
      const auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
      mime.setText(QString::fromStdString(AnsiToUtf8(std::string(bytes.begin(), end))));
      return;
    }
    case CF_HDROP: {
      QList<QUrl> urls;
      for (const std::string& path : ReadDropFiles(bytes.data(), bytes.size()))
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
      mime.setUrls(urls);
      return;
    }
    default: {
      const QString type = MimeOfFormat(format);
      if (!type.isEmpty())
        mime.setData(type, QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
      return;
    }
  }
}

std::vector<UINT> FormatsOfMime(const QMimeData& mime) {
  std::vector<UINT> formats;
  if (HasPlainText(mime)) {
    // One text entry is offered as both text formats, since FormatFromMime can produce either from
    // it.
    formats.push_back(CF_UNICODETEXT);
    formats.push_back(CF_TEXT);
  }
  if (!LocalFilesOfMime(mime).empty()) formats.push_back(CF_HDROP);
  if (mime.hasFormat(QStringLiteral("image/png"))) formats.push_back(CF_PNG);
  for (const QString& type : mime.formats()) {
    const std::string t = type.toStdString();
    if (!t.starts_with(kMimePrefix)) continue;
    // A format another program registered is registered here too, under the same name.
    if (const std::optional<std::string> name = DecodeMimeName(std::string_view(t).substr(kMimePrefix.size()))) {
      const UINT f = RegisterClipboardFormat(*name);
      // A full name list gives 0, which is dropped, and two spellings of one name share a number,
      // which is listed once.
      if (f && std::find(formats.begin(), formats.end(), f) == formats.end()) formats.push_back(f);
    }
  }
  return formats;
}


}  // namespace detail

// ---- The clipboard calls ----------------------------------------------------------------------

namespace {

struct ClipboardSession {
  bool open = false;
  // Hides the desktop's data from reads and keeps it out of the merge on closing.
  bool emptied = false;
  // Stays false in a session that only reads, and closing then leaves the desktop's clipboard
  // alone.
  bool changed = false;
  std::map<UINT, std::vector<uint8_t>> pending;  // formats set while open
  std::vector<HGLOBAL> owned;                    // blocks to free when it closes or empties
};
ClipboardSession gSession;

QClipboard* DesktopClipboard() {
  EnsureApplication();
  return QGuiApplication::clipboard();
}

void FreeOwned() {
  for (HGLOBAL h : gSession.owned) GlobalFree(h);
  gSession.owned.clear();
}

bool IsCarried(UINT format) { return !MimeOfFormat(format).isEmpty(); }

// The formats there are while the clipboard is open: those set meanwhile, then (unless it was
// emptied) the desktop's.
std::vector<UINT> CurrentFormats() {
  std::vector<UINT> formats;
  for (const auto& [f, bytes] : gSession.pending) {
    formats.push_back(f);
    if (f == CF_UNICODETEXT || f == CF_TEXT) formats.push_back(f == CF_TEXT ? CF_UNICODETEXT : CF_TEXT);
  }
  if (!gSession.emptied) {
    if (const QMimeData* mime = DesktopClipboard()->mimeData())
      for (UINT f : FormatsOfMime(*mime)) formats.push_back(f);
  }
  // Keeps the first place of each format. EnumClipboardFormats finds its position by value, so a
  // repeated format would send it round in a loop.
  std::vector<UINT> unique;
  for (UINT f : formats)
    if (std::find(unique.begin(), unique.end(), f) == unique.end()) unique.push_back(f);
  return unique;
}

bool CurrentBytes(UINT format, std::vector<uint8_t>& out) {
  if (auto it = gSession.pending.find(format); it != gSession.pending.end()) {
    out = it->second;
    return true;
  }
  // Text set in one text format is there in the other as well.
  if (format == CF_TEXT || format == CF_UNICODETEXT) {
    const UINT other = format == CF_TEXT ? CF_UNICODETEXT : CF_TEXT;
    if (auto it = gSession.pending.find(other); it != gSession.pending.end()) {
      // Converts between the text formats through a temporary mime object, the same way as text
      // from the desktop.
      QMimeData mime;
      FormatToMime(mime, other, it->second);
      return FormatFromMime(mime, format, out);
    }
  }
  if (gSession.emptied) return false;
  const QMimeData* mime = DesktopClipboard()->mimeData();
  return mime && FormatFromMime(*mime, format, out);
}

}  // namespace

BOOL OpenClipboard(HWND /*owner*/) {
  // One session at a time: a second open fails until the first is closed.
  if (!IsMainThread() || gSession.open) return 0;
  gSession = ClipboardSession{};
  gSession.open = true;
  return 1;
}

BOOL CloseClipboard() {
  if (!gSession.open) return 0;
  if (gSession.changed) {
    auto* mime = new QMimeData;
    // New mime data replaces the whole clipboard, so the entries already there are copied over
    // first. Without this, adding one format would lose the others.
    if (!gSession.emptied) {
      if (const QMimeData* old = DesktopClipboard()->mimeData())
        for (const QString& type : old->formats()) mime->setData(type, old->data(type));
    }
    // CF_TEXT only speaks when no CF_UNICODETEXT was set.
    for (const auto& [f, bytes] : gSession.pending)
      if (!(f == CF_TEXT && gSession.pending.count(CF_UNICODETEXT))) FormatToMime(*mime, f, bytes);
    // The clipboard takes ownership of the mime object, so it is not deleted here.
    DesktopClipboard()->setMimeData(mime);
  }
  // This also ends the life of the blocks GetClipboardData returned during the session.
  FreeOwned();
  gSession = ClipboardSession{};
  return 1;
}

BOOL EmptyClipboard() {
  if (!gSession.open) return 0;
  // Formats set earlier in the session go as well, with their blocks. The desktop's clipboard
  // keeps its content until CloseClipboard.
  FreeOwned();
  gSession.pending.clear();
  gSession.emptied = true;
  gSession.changed = true;
  return 1;
}

// On success the session owns the block and frees it on closing or emptying, so the caller must
// not. On null it remains the caller's.
HGLOBAL SetClipboardData(UINT format, HGLOBAL mem) {
  if (!gSession.open || !IsCarried(format) || !GlobalLock(mem)) return nullptr;
  GlobalUnlock(mem);
  // The bytes are copied now, so later changes to the block do not reach the clipboard.
  gSession.pending[format] = GlobalBytes(mem);
  gSession.owned.push_back(mem);
  gSession.changed = true;
  return mem;
}

HGLOBAL GetClipboardData(UINT format) {
  if (!gSession.open) return nullptr;
  std::vector<uint8_t> bytes;
  if (!CurrentBytes(format, bytes)) return nullptr;
  HGLOBAL h = GlobalFromBytes(bytes);
  // Each call makes a new block that belongs to the session; a caller who needs the data longer
  // has to copy it before closing.
  if (h) gSession.owned.push_back(h);
  return h;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  if (!IsCarried(format)) return 0;
  // Unlike the other queries this one works without a session and then looks at the desktop alone.
  if (gSession.open) {
    const std::vector<UINT> formats = CurrentFormats();
    return std::find(formats.begin(), formats.end(), format) != formats.end();
  }
  const QMimeData* mime = DesktopClipboard()->mimeData();
  if (!mime) return 0;
  const std::vector<UINT> formats = FormatsOfMime(*mime);
  return std::find(formats.begin(), formats.end(), format) != formats.end();
}

// Start with 0 and pass each result back in to get the next; 0 comes at the end or for a format
// not in the list. The list is rebuilt on every call, so setting formats in between can change the
// order.
UINT EnumClipboardFormats(UINT format) {
  if (!gSession.open) return 0;
  const std::vector<UINT> formats = CurrentFormats();
  if (format == 0) return formats.empty() ? 0 : formats.front();
  auto it = std::find(formats.begin(), formats.end(), format);
  if (it == formats.end() || ++it == formats.end()) return 0;
  return *it;
}

}  // namespace gui
