// What the process sets up for itself before and beside the windows: the memory-manager choice
// (recorded for the logs), a message-only window object, and the placement of forms: centring on the
// active monitor and the stored sizes and positions of dialogs.
//
// One copy of the class library, the shared runtime, serves the program and every plug-in, so
// nothing has to be patched between copies: no jump patches, no import hooks. The shared control
// atom is in common/RT_SharedAtom.h.
//
// Monitors, the screen's dots per inch and the active window come from platform/Screen.h; a form is
// described by a geometry record that its owner reads back after the call.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/RT_Classes.h"
#include "platform/gui/Messages.h"
#include "platform/Screen.h"

// ---- Memory manager -----------------------------------------------------------------------------------

enum class TFastMMKind { Unknown, Release, FullDebug };

class TFastMMLoader {
 public:
  // Decides and records the kind: a development build ("Name" of "Preference Location" in the
  // program folder's "System/PrefFolder.ini" ends with "Dev", any case, and is exactly that or has
  // neither a letter nor a digit before it) takes full debug unless the user's key "Software\Korvan"
  // holds "ForceReleaseFastMM" of at most 4 bytes; any other build takes release unless that key holds
  // "Debug" of at most 4 bytes that are not all zero.
  static TFastMMKind DetectMMKind();
  // The one allocator of the process stays in place; an unknown kind (nothing detected) shows
  // "Unknown FastMMKind" with the caption "Startup Error".
  static void Initialize();
  // The recorded kind and its text for the logs: "Unknown", "Release", "FullDebug".
  static TFastMMKind Kind();
  static std::string KindText();
  static bool IsDevelopmentBuildName(std::string_view name);
};

// ---- Message-only window -------------------------------------------------------------------------------

// A hidden window of the main thread (the windowing layer's message-only window) that hands every
// message to OnMessage. Messages it leaves unhandled (or all, while OnMessage is not set) get the
// default answer 0. Posted messages arrive when the main thread pumps.
class TCustomWndProcObject : public TObject {
 public:
  using TMessageEvent = std::function<void(gui::TMessage& message, bool& handled)>;

  TCustomWndProcObject();
  ~TCustomWndProcObject() override;
  TCustomWndProcObject(const TCustomWndProcObject&) = delete;
  TCustomWndProcObject& operator=(const TCustomWndProcObject&) = delete;

  HWND Handle() const { return FWnd; }
  const TMessageEvent& OnMessage() const { return FOnMessage; }
  void SetOnMessage(TMessageEvent event) { FOnMessage = std::move(event); }

 private:
  gui::LRESULT WndProc(HWND hwnd, uint32_t msg, gui::WPARAM wParam, gui::LPARAM lParam);

  HWND FWnd = nullptr;
  TMessageEvent FOnMessage;
};

// ---- Forms on monitors ---------------------------------------------------------------------------------

// The size field is 40 and the rest cleared; then filled for the monitor nearest to the point, when
// there is a monitor.
void GetMonitorInfoFromPoint(TPoint point, TMonitorInfo& info);

// A form's bounds as its owner hands them over and reads them back.
struct TFormGeometry {
  std::string ClassName;  // names the form's stored entries
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  // The form is placed on a default monitor until stored bounds are applied.
  bool DefaultMonitor = true;
};

// Keeps the size and centres the form on the monitor nearest to the active window (the primary one
// without an active window): left = (monitor left + right - width) / 2, top likewise, rounded towards
// zero. Nothing without a monitor.
void CenterFormOnActiveMonitor(TFormGeometry& form);

// Stored entries: GetFormsRegistryKey() + class name, values "Width", "Height", "PixelsPerInch",
// "Left", "Top" (32-bit numbers) under the current user's hive.
//
// Loads the stored size (rescaled from the stored to the current dots per inch) and position; the
// bounds are applied only when the top-left and the bottom-right point (left + width, top + height)
// lie inside the desktop rectangle (right and bottom edges excluded), and the form then stops
// following a default monitor. A missing or unreadable value keeps the form's own.
void LoadDialogBounds(TFormGeometry& dialog, bool loadSize, bool loadPosition);
// Stores the size with the current dots per inch, and the position. Raises ERegistryException when
// the entries cannot be stored.
void SaveDialogBounds(const TFormGeometry& dialog, bool saveSize, bool savePosition);
