// Drag and drop from the desktop into the layer's windows.
//
// Two ways to take a drop, looked for from the window under the point up through its parents:
// - a drop target registered for the window (RegisterDragDrop): its IDropTarget is asked on enter,
//   move, leave and drop, at once (the desktop wants the answer while it drags), with an
//   IDataObject over the dragged data;
// - a window that accepts files (DragAcceptFiles): when the drag carries local files, the drop
//   posts WM_DROPFILES with an HDROP in wParam that the window reads with DragQueryFile and frees
//   with DragFinish.
// The dragged data offers the clipboard's formats (platform/gui/Clipbrd.h); CF_HDROP names only
// the dragged entries that are local files.
//
// The in-process drag of controls (TControl::BeginDrag) holds the mouse capture while it runs:
// every mouse move asks the control under the mouse (DragOver: enter, move, leave), releasing the
// left button drops on it when it accepted, the right button, Escape or losing the capture cancel.
// Everything here runs on the main thread.
#pragma once

#include <string>

#include "platform/ComBase.h"
#include "platform/gui/Clipbrd.h"
#include "platform/gui/Controls.h"

namespace gui {

// ---- Dropped files ----------------------------------------------------------------------------

using HDROP = HGLOBAL;

// The header of a CF_HDROP block; the names follow at pFiles, each ending in a zero (UTF-16 units
// when fWide is set, else Windows-1252 bytes), and an empty name ends the list.
struct TDropFiles {
  DWORD pFiles;
  LONG ptX, ptY;  // the drop point: client coordinates unless fNC
  BOOL fNC;
  BOOL fWide;
};
static_assert(sizeof(TDropFiles) == 20);

constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;

// `index` 0xFFFFFFFF: the number of files. With a buffer: the name (UTF-8, native path) written
// with its terminator into at most `size` bytes, never splitting a character; answers the bytes
// written without the terminator. Without a buffer: the name's length in bytes. 0 for an index past
// the end or a stale handle.
UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size);
std::string DragQueryFileString(HDROP drop, UINT index);
// The drop point; true when it lies in the window's client area.
BOOL DragQueryPoint(HDROP drop, TPoint& point);
void DragFinish(HDROP drop);
// Whether the window gets WM_DROPFILES for dropped local files.
void DragAcceptFiles(HWND hwnd, BOOL accept);

// ---- Data objects and drop targets ------------------------------------------------------------

using CLIPFORMAT = WORD;

constexpr DWORD DVASPECT_CONTENT = 1;
constexpr DWORD TYMED_HGLOBAL = 1;
constexpr DWORD DATADIR_GET = 1;
constexpr DWORD DATADIR_SET = 2;

struct TFormatEtc {
  CLIPFORMAT cfFormat = 0;
  void* ptd = nullptr;
  DWORD dwAspect = DVASPECT_CONTENT;
  LONG lindex = -1;
  DWORD tymed = TYMED_HGLOBAL;
};

struct TStgMedium {
  DWORD tymed = 0;
  HGLOBAL hGlobal = nullptr;
  IInterface* pUnkForRelease = nullptr;
};
// Frees the medium's block (or releases the object that owns it).
void ReleaseStgMedium(TStgMedium* medium);

constexpr HRESULT DV_E_FORMATETC = MakeHResult(0x80040064u);
constexpr HRESULT DV_E_TYMED = MakeHResult(0x80040069u);
constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = MakeHResult(0x80040003u);
constexpr HRESULT DRAGDROP_E_NOTREGISTERED = MakeHResult(0x80040100u);
constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = MakeHResult(0x80040101u);
constexpr HRESULT DRAGDROP_E_INVALIDHWND = MakeHResult(0x80040102u);

struct IEnumFormatEtc : IInterface {
  static constexpr GUID IID = MakeGUID("{00000103-0000-0000-C000-000000000046}");
  virtual HRESULT Next(DWORD count, TFormatEtc* formats, DWORD* fetched) = 0;
  virtual HRESULT Skip(DWORD count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumFormatEtc** copy) = 0;

 protected:
  ~IEnumFormatEtc() = default;
};

struct IDataObject : IInterface {
  static constexpr GUID IID = MakeGUID("{0000010E-0000-0000-C000-000000000046}");
  // A new block with the format's bytes in the medium (the caller releases it).
  virtual HRESULT GetData(const TFormatEtc* format, TStgMedium* medium) = 0;
  virtual HRESULT GetDataHere(const TFormatEtc* format, TStgMedium* medium) = 0;
  // S_OK when GetData would give the format.
  virtual HRESULT QueryGetData(const TFormatEtc* format) = 0;
  virtual HRESULT GetCanonicalFormatEtc(const TFormatEtc* in, TFormatEtc* out) = 0;
  virtual HRESULT SetData(const TFormatEtc* format, TStgMedium* medium, BOOL release) = 0;
  virtual HRESULT EnumFormatEtc(DWORD direction, IEnumFormatEtc** formats) = 0;
  virtual HRESULT DAdvise(const TFormatEtc* format, DWORD flags, IInterface* sink, DWORD* connection) = 0;
  virtual HRESULT DUnadvise(DWORD connection) = 0;
  virtual HRESULT EnumDAdvise(IInterface** advisers) = 0;

 protected:
  ~IDataObject() = default;
};

constexpr DWORD DROPEFFECT_NONE = 0;
constexpr DWORD DROPEFFECT_COPY = 1;
constexpr DWORD DROPEFFECT_MOVE = 2;
constexpr DWORD DROPEFFECT_LINK = 4;

// `keyState` holds MK_ flags of the buttons and keys; `pt` is in screen coordinates; `effect` comes
// in as the effects the source allows and goes out as the one the target takes.
struct IDropTarget : IInterface {
  static constexpr GUID IID = MakeGUID("{00000122-0000-0000-C000-000000000046}");
  virtual HRESULT DragEnter(IDataObject* data, DWORD keyState, TPoint pt, DWORD* effect) = 0;
  virtual HRESULT DragOver(DWORD keyState, TPoint pt, DWORD* effect) = 0;
  virtual HRESULT DragLeave() = 0;
  virtual HRESULT Drop(IDataObject* data, DWORD keyState, TPoint pt, DWORD* effect) = 0;

 protected:
  ~IDropTarget() = default;
};

// Registers the window's drop target (held with a reference until revoked or the window is gone).
HRESULT RegisterDragDrop(HWND hwnd, IDropTarget* target);
HRESULT RevokeDragDrop(HWND hwnd);
// Holds (lock) or lets go of (unlock) a reference on the object for the system.
HRESULT CoLockObjectExternal(IInterface* object, BOOL lock, BOOL lastUnlockReleases);

// ---- The in-process drag ----------------------------------------------------------------------

// What is dragged. The targets' DragOver and DragDrop get Source() as the source.
class TDragObject : public ::TObject {
 public:
  ~TDragObject() override = default;
  virtual ::TObject* Source() { return this; }
  // Called when the drag ends, before the source's OnEndDrag.
  virtual void Finished(::TObject* /*target*/, int /*x*/, int /*y*/, bool /*accepted*/) {}
  TPoint DragPos;                  // screen coordinates of the mouse
  TControl* DragTarget = nullptr;  // the control that accepts at DragPos (nil: none)
};

// A control being dragged: the source the targets see is the control.
class TDragControlObject : public TDragObject {
 public:
  explicit TDragControlObject(TControl* control) : Control(control) {}
  ::TObject* Source() override { return Control; }
  TControl* Control;
};

// The drag under way (nil when none).
TDragObject* DragObject();
// The control under the screen point: the layer's windowed control there, or its graphic child.
TControl* FindDragTarget(TPoint screenPos, bool allowDisabled);

}  // namespace gui
