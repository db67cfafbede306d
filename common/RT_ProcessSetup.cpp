/*
 * Handles three start-up matters: which memory-manager kind is recorded, a message-only window
 * whose messages go through a callback, and where forms land on the monitors. DetectMMKind
 * combines the build name from an INI file with override values in the registry and stores the
 * answer in one process-wide atomic. Initialize, Kind and KindText merely read that atomic, so
 * detection has to run before them. The form functions work on a geometry record and a freshly
 * taken screen state; SaveDialogBounds writes the registry values that LoadDialogBounds later
 * rescales and checks against the desktop.
 */
#include "common/RT_ProcessSetup.h"

#include <atomic>
#include <filesystem>
#include <system_error>

#include "base/RT_Numbers.h"
#include "base/RT_Text.h"
#include "common/Rt_Locations.h"
#include "common/Rt_RuntimeUtils.h"
#include "platform/IniFiles.h"
#include "platform/Registry.h"

namespace {

// A local static with a constant initial value: code that asks before DetectMMKind has run gets
// Unknown.
std::atomic<TFastMMKind>& RecordedKind() {
  static std::atomic<TFastMMKind> kind{TFastMMKind::Unknown};
  return kind;
}

// ASCII only and independent of the locale; a byte of a multi-byte UTF-8 letter counts as neither
// letter nor digit.
bool IsAsciiLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A missing or unreadable file gives an empty name, which IsDevelopmentBuildName rejects.
std::string DevelopmentNameCandidate() {
  std::string file = GetProgramFolder() + "System/PrefFolder.ini";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return {};
  try {
    return TIniFile(file).ReadString("Preference Location", "Name", "");
  } catch (const EIniFileException&) {
    return {};
  }
}

// The value's stored bytes, when it has at most four: (found, any byte not zero).
struct TSmallValue {
  bool Found = false;
  bool NonZero = false;
};

// A negative size or one above 4 leaves both flags false, so a longer value acts as if it were
// absent. A value of size 0 is Found but not NonZero. In a string the character codes count, not
// the number they spell: the text "0" is NonZero, because its code is 48.
TSmallValue ReadSmallValue(const TRegistry& reg, const char* name) {
  TSmallValue v;
  int size = reg.GetDataSize(name);
  if (size < 0 || size > 4) return v;
  v.Found = true;
  switch (reg.GetDataType(name)) {
    case TRegDataType::rdInteger: v.NonZero = reg.ReadInteger(name) != 0; break;
    case TRegDataType::rdString:
    case TRegDataType::rdExpandString:
      for (char c : reg.ReadString(name)) v.NonZero = v.NonZero || c != 0;
      break;
    case TRegDataType::rdBinary:
    case TRegDataType::rdUnknown:
      for (uint8_t b : reg.ReadBinaryData(name)) v.NonZero = v.NonZero || b != 0;
      break;
    default: break;
  }
  return v;
}

// A value of another type and a registry exception both give the default, so one damaged entry
// does not stop the others from loading.
int32_t ReadStoredInteger(const TRegistry& reg, const char* name, int32_t defaultValue) {
  try {
    if (reg.GetDataType(name) == TRegDataType::rdInteger) return reg.ReadInteger(name);
  } catch (const ERegistryException&) {
  }
  return defaultValue;
}

std::string DialogKey(const TFormGeometry& dialog) { return GetFormsRegistryKey() + dialog.ClassName; }

}  // namespace

// ---- Memory manager -----------------------------------------------------------------------------------

bool TFastMMLoader::IsDevelopmentBuildName(std::string_view name) {
  if (name.size() < 3 || !AsciiSameText(name.substr(name.size() - 3), "Dev")) return false;
  // "Korvan Dev" passes because a space stands before the ending; "KorvanDev" fails on the "n".
  return name.size() == 3 || !IsAsciiLetterOrDigit(name[name.size() - 4]);
}

TFastMMKind TFastMMLoader::DetectMMKind() {
  const bool development = IsDevelopmentBuildName(DevelopmentNameCandidate());
  TFastMMKind kind = development ? TFastMMKind::FullDebug : TFastMMKind::Release;
  try {
    TRegistry reg(HKEY_CURRENT_USER);
    if (reg.OpenKeyReadOnly("Software\\Korvan")) {
      // Presence alone counts here, so even a stored 0 forces release, whereas "Debug" below needs
      // a non-zero byte.
      if (development && ReadSmallValue(reg, "ForceReleaseFastMM").Found) kind = TFastMMKind::Release;
      if (!development && ReadSmallValue(reg, "Debug").NonZero) kind = TFastMMKind::FullDebug;
    }
  } catch (const ERegistryException&) {
    // an unreadable switch leaves the build's own choice
  }
  // Reached after a registry exception too, so the recorded kind is no longer Unknown once this
  // returns.
  RecordedKind() = kind;
  return kind;
}

void TFastMMLoader::Initialize() {
  if (Kind() == TFastMMKind::Unknown) ShowErrorBox("Unknown FastMMKind", "Startup Error");
}

TFastMMKind TFastMMLoader::Kind() { return RecordedKind(); }

std::string TFastMMLoader::KindText() {
  switch (Kind()) {
    case TFastMMKind::Release: return "Release";
    case TFastMMKind::FullDebug: return "FullDebug";
    case TFastMMKind::Unknown: break;
  }
  return "Unknown";
}

// ---- Message-only window -------------------------------------------------------------------------------

TCustomWndProcObject::TCustomWndProcObject() {
  // The callback captures this, so the object must keep its address until the destructor frees the
  // window.
  FWnd = gui::AllocateHWnd(
      [this](HWND hwnd, uint32_t msg, gui::WPARAM wParam, gui::LPARAM lParam) { return WndProc(hwnd, msg, wParam, lParam); });
}

TCustomWndProcObject::~TCustomWndProcObject() { gui::DeallocateHWnd(FWnd); }

gui::LRESULT TCustomWndProcObject::WndProc(HWND hwnd, uint32_t msg, gui::WPARAM wParam, gui::LPARAM lParam) {
  gui::TMessage message{msg, wParam, lParam, 0};
  bool handled = false;
  // A handler that sets handled must leave its answer in message.Result, which starts at 0.
  if (FOnMessage) FOnMessage(message, handled);
  if (!handled) message.Result = gui::DefWindowProc(hwnd, msg, wParam, lParam);  // FWnd is not set while it is made
  return message.Result;
}

// ---- Forms on monitors ---------------------------------------------------------------------------------

void GetMonitorInfoFromPoint(TPoint point, TMonitorInfo& info) {
  info = TMonitorInfo{};
  info.cbSize = sizeof(TMonitorInfo);
  TScreenState screen = GetScreenState();
  int monitor = MonitorNearestPoint(screen, point);
  if (monitor < 0) return;
  const TMonitorRecord& m = screen.Monitors[static_cast<size_t>(monitor)];
  info.rcMonitor = m.BoundsRect;
  info.rcWork = m.WorkareaRect;
  info.dwFlags = m.Primary ? MONITORINFOF_PRIMARY : 0;
}

void CenterFormOnActiveMonitor(TFormGeometry& form) {
  TScreenState screen = GetScreenState();
  int monitor = screen.ActiveWindow ? MonitorNearestRect(screen, *screen.ActiveWindow) : PrimaryMonitor(screen);
  if (monitor < 0) return;
  const TRect& r = screen.Monitors[static_cast<size_t>(monitor)].BoundsRect;
  // Summed in 64 bits so that large coordinates cannot overflow before the division. A monitor
  // from -1920 to 0 and a form 601 wide give -2521 / 2 = -1260.
  form.Left = static_cast<int32_t>((int64_t(r.Left) + r.Right - form.Width) / 2);
  form.Top = static_cast<int32_t>((int64_t(r.Top) + r.Bottom - form.Height) / 2);
}

void LoadDialogBounds(TFormGeometry& dialog, bool loadSize, bool loadPosition) {
  if ((!loadSize && !loadPosition) || dialog.ClassName.empty()) return;
  TScreenState screen = GetScreenState();
  TRegistry reg(HKEY_CURRENT_USER);
  if (!reg.OpenKeyReadOnly(DialogKey(dialog))) return;  // nothing stored: the form keeps its bounds
  // Works on copies: the record changes only after the checks below, so refused bounds leave the
  // form entirely as it was.
  int32_t left = dialog.Left, top = dialog.Top, width = dialog.Width, height = dialog.Height;
  if (loadSize) {
    width = ReadStoredInteger(reg, "Width", width);
    height = ReadStoredInteger(reg, "Height", height);
    // A missing entry reads as the current resolution, which skips the scaling. A width of 400
    // stored at 96 becomes 600 at 144.
    int32_t stored = ReadStoredInteger(reg, "PixelsPerInch", screen.PixelsPerInch);
    if (stored > 0 && stored != screen.PixelsPerInch) {
      width = MulDiv(width, screen.PixelsPerInch, stored);
      height = MulDiv(height, screen.PixelsPerInch, stored);
    }
  }
  if (loadPosition) {
    left = ReadStoredInteger(reg, "Left", left);
    top = ReadStoredInteger(reg, "Top", top);
  }
  if (width <= 0 || height <= 0) return;  // damaged entries
  const TRect desktop = DesktopRect(screen);
  const TPoint bottomRight{static_cast<int32_t>(int64_t(left) + width), static_cast<int32_t>(int64_t(top) + height)};
  // On a desktop from 0 to 1920, left 1520 with width 400 ends at 1920 and is refused. When only
  // the size is loaded, it is tested at the form's present position.
  if (!desktop.Contains({left, top}) || !desktop.Contains(bottomRight)) return;
  dialog.Left = left;
  dialog.Top = top;
  dialog.Width = width;
  dialog.Height = height;
  dialog.DefaultMonitor = false;
}

void SaveDialogBounds(const TFormGeometry& dialog, bool saveSize, bool savePosition) {
  if (!saveSize && !savePosition) return;
  // Loading quietly ignores a form without a class name; saving raises, since such forms would all
  // write to the bare forms key.
  if (dialog.ClassName.empty()) throw ERegistryException("A form without a class name has no stored bounds");
  TRegistry reg(HKEY_CURRENT_USER);
  if (!reg.OpenKey(DialogKey(dialog), true))
    throw ERegistryException("The stored bounds of \"" + dialog.ClassName + "\" cannot be kept under \"" +
                             DialogKey(dialog) + "\"");
  if (saveSize) {
    reg.WriteInteger("Width", dialog.Width);
    reg.WriteInteger("Height", dialog.Height);
    // LoadDialogBounds rescales by this value, so it must be written together with the size it
    // belongs to.
    reg.WriteInteger("PixelsPerInch", GetScreenState().PixelsPerInch);
  }
  if (savePosition) {
    reg.WriteInteger("Left", dialog.Left);
    reg.WriteInteger("Top", dialog.Top);
  }
}
