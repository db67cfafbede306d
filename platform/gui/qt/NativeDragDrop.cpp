// Drops from the desktop: the drop-target registry, the data object over the dragged data, the
// file-list messages, and the application-wide filter that takes Qt's drag events.
#include "platform/gui/DragDrop.h"

#include <QtGui/QDrag>
#include <QtGui/QDropEvent>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>

#include "base/RT_Text.h"
#include "platform/gui/ClipbrdPrivate.h"
#include "platform/gui/qt/MimeData.h"
#include "platform/gui/qt/QtPrivate.h"

namespace gui {

using namespace detail;

// ---- Dropped files ----------------------------------------------------------------------------

UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size) {
  // The block is read anew on each call. The index 0xFFFFFFFF asks for the number of files, and a
  // null buffer asks for the length of the name in bytes, terminator not counted.
  const std::vector<uint8_t> bytes = GlobalBytes(drop);
  const std::vector<std::string> names = ReadDropFiles(bytes.data(), bytes.size());
  if (index == 0xFFFFFFFFu) return static_cast<UINT>(names.size());
  if (index >= names.size()) return 0;
  const std::string& name = names[index];
  if (!buffer) return static_cast<UINT>(name.size());
  return static_cast<UINT>(CopyUtf8ToBuffer(name, buffer, size));
}

std::string DragQueryFileString(HDROP drop, UINT index) {
  const std::vector<uint8_t> bytes = GlobalBytes(drop);
  const std::vector<std::string> names = ReadDropFiles(bytes.data(), bytes.size());
  // An index out of range gives an empty string; 0xFFFFFFFF has no special meaning here.
  return index < names.size() ? names[index] : std::string();
}

BOOL DragQueryPoint(HDROP drop, TPoint& point) {
  const std::vector<uint8_t> bytes = GlobalBytes(drop);
  // A block too short for the header leaves point untouched. Otherwise point is filled in even
  // when the answer is 0, which then means that the drop fell outside the client area.
  if (bytes.size() < sizeof(TDropFiles)) return 0;
  TDropFiles header;
  std::memcpy(&header, bytes.data(), sizeof header);
  point = TPoint{header.ptX, header.ptY};
  return header.fNC == 0;
}

// The receiver of WM_DROPFILES owns the block and gives it back here, after its last query.
void DragFinish(HDROP drop) { GlobalFree(drop); }

// ---- Media and the data object over dragged data ------------------------------------------------

void ReleaseStgMedium(TStgMedium* medium) {
  if (!medium) return;
  // When the medium names an object to release, that object answers for the storage, and freeing
  // hGlobal as well would free it twice.
  if (medium->pUnkForRelease) {
    medium->pUnkForRelease->Release();
  } else if (medium->tymed == TYMED_HGLOBAL && medium->hGlobal) {
    GlobalFree(medium->hGlobal);
  }
  *medium = TStgMedium{};
}

// A lock is an ordinary reference, so each one needs its matching unlock, and an unlock that drops
// the last reference destroys the object.
HRESULT CoLockObjectExternal(IInterface* object, BOOL lock, BOOL /*lastUnlockReleases*/) {
  if (!object) return E_INVALIDARG;
  if (lock)
    object->AddRef();
  else
    object->Release();
  return S_OK;
}

namespace {

// The reference counting and interface answer of the small objects here.
template <class I>
class TCounted : public I {
 public:
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    if (!obj) return E_POINTER;
    if (iid == IInterface::IID || iid == I::IID) {
      *obj = static_cast<I*>(this);
      this->AddRef();
      return S_OK;
    }
    *obj = nullptr;
    return E_NOINTERFACE;
  }
  int32_t AddRef() override { return ++FCount; }
  int32_t Release() override {
    // The count is kept in a local because the object may be gone after the delete, and because
    // only the caller whose decrement reached 0 may delete.
    const int32_t n = --FCount;
    if (n == 0) delete this;
    return n;
  }

 protected:
  virtual ~TCounted() = default;

 private:
  // A new object starts without an owner: whoever creates one takes the first reference, as Clone
  // does with AddRef().
  std::atomic<int32_t> FCount{0};
};

using TFormatBytes = std::vector<std::pair<UINT, std::vector<uint8_t>>>;

// Holds its own copy of the format list, so it can outlive the data object that made it.
class TFormatEnumerator final : public TCounted<IEnumFormatEtc> {
 public:
  explicit TFormatEnumerator(std::vector<UINT> formats, std::size_t at = 0) : FFormats(std::move(formats)), FAt(at) {}
  // S_FALSE tells that fewer were left than asked for: with three formats, Next(2) gives two and
  // S_OK, and the following Next(2) gives one and S_FALSE. The count in fetched is optional.
  HRESULT Next(DWORD count, TFormatEtc* formats, DWORD* fetched) override {
    if (!formats && count) return E_POINTER;
    DWORD n = 0;
    for (; n < count && FAt < FFormats.size(); ++n, ++FAt) {
      formats[n] = TFormatEtc{};
      formats[n].cfFormat = static_cast<CLIPFORMAT>(FFormats[FAt]);
    }
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(DWORD count) override {
    FAt = std::min(FFormats.size(), FAt + count);
    return FAt < FFormats.size() ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    FAt = 0;
    return S_OK;
  }
  // The copy starts at the current position and moves on independently; the caller receives it
  // with one reference.
  HRESULT Clone(IEnumFormatEtc** copy) override {
    if (!copy) return E_POINTER;
    *copy = new TFormatEnumerator(FFormats, FAt);
    (*copy)->AddRef();
    return S_OK;
  }

 private:
  std::vector<UINT> FFormats;
  std::size_t FAt;
};

// The dragged data, read out of Qt's mime data when the drag enters: the object stays usable after
// the drop, when Qt's data is gone.
class TDraggedData final : public TCounted<IDataObject> {
 public:
  explicit TDraggedData(const QMimeData& mime) {
    for (UINT f : FormatsOfMime(mime)) {
      std::vector<uint8_t> bytes;
      // A format whose bytes cannot be read is left out, so that the object offers only what
      // GetData can deliver.
      if (FormatFromMime(mime, f, bytes)) FData.emplace_back(f, std::move(bytes));
    }
  }
  HRESULT GetData(const TFormatEtc* format, TStgMedium* medium) override {
    if (!format || !medium) return E_POINTER;
    // This check also guarantees that Find below does not return null.
    const HRESULT ok = QueryGetData(format);
    if (ok != S_OK) return ok;
    // Each call makes a new block that belongs to the caller. With no pUnkForRelease in the
    // medium, ReleaseStgMedium frees it through GlobalFree.
    HGLOBAL h = GlobalFromBytes(Find(format->cfFormat)->second);
    if (!h) return E_OUTOFMEMORY;
    *medium = TStgMedium{TYMED_HGLOBAL, h, nullptr};
    return S_OK;
  }
  HRESULT GetDataHere(const TFormatEtc*, TStgMedium*) override { return E_NOTIMPL; }
  HRESULT QueryGetData(const TFormatEtc* format) override {
    if (!format) return E_POINTER;
    // tymed is a set of bits: a request that allows other media as well passes as long as global
    // memory is among them.
    if (!(format->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
    return Find(format->cfFormat) ? S_OK : DV_E_FORMATETC;
  }
  HRESULT GetCanonicalFormatEtc(const TFormatEtc*, TFormatEtc* out) override {
    if (out) out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT SetData(const TFormatEtc*, TStgMedium*, BOOL) override { return E_NOTIMPL; }
  HRESULT EnumFormatEtc(DWORD direction, IEnumFormatEtc** formats) override {
    if (!formats) return E_POINTER;
    *formats = nullptr;
    if (direction != DATADIR_GET) return E_NOTIMPL;
    std::vector<UINT> list;
    for (const auto& [f, bytes] : FData) list.push_back(f);
    *formats = new TFormatEnumerator(std::move(list));
    (*formats)->AddRef();
    return S_OK;
  }
  HRESULT DAdvise(const TFormatEtc*, DWORD, IInterface*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT EnumDAdvise(IInterface**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  // The pointer stays good for the object's lifetime, as FData does not change after the
  // constructor.
  const std::pair<UINT, std::vector<uint8_t>>* Find(UINT format) const {
    for (const auto& item : FData)
      if (item.first == format) return &item;
    return nullptr;
  }
  TFormatBytes FData;
};

// ---- Registration and the drag under way --------------------------------------------------------

std::map<HWND, ComPtr<IDropTarget>>& Targets() {
  static std::map<HWND, ComPtr<IDropTarget>> targets;
  return targets;
}

// Clears out windows destroyed without RevokeDragDrop. It runs before each registration and each
// drag event, so that no target of a dead window is called.
void ForgetGoneWindows() {
  auto& targets = Targets();
  for (auto it = targets.begin(); it != targets.end();) it = Win(it->first) ? std::next(it) : targets.erase(it);
}

IDropTarget* TargetOf(HWND hwnd) {
  auto it = Targets().find(hwnd);
  return it != Targets().end() ? it->second.Get() : nullptr;
}

// data lasts from the enter to the leave or drop. target and targetWindow are set and cleared
// together; while they are set, the target has had its DragEnter and is still owed a DragLeave or
// a Drop.
struct TDragUnderWay {
  ComPtr<IDataObject> data;
  HWND targetWindow = nullptr;  // the window whose registered target was entered
  ComPtr<IDropTarget> target;
};
TDragUnderWay gDrag;

DWORD EffectsOf(Qt::DropActions actions) {
  DWORD e = 0;
  if (actions & Qt::CopyAction) e |= DROPEFFECT_COPY;
  if (actions & Qt::MoveAction) e |= DROPEFFECT_MOVE;
  if (actions & Qt::LinkAction) e |= DROPEFFECT_LINK;
  return e;
}

DWORD KeyStateOf(const QDropEvent& e) {
  DWORD keys = 0;
  if (e.buttons() & Qt::LeftButton) keys |= MK_LBUTTON;
  if (e.buttons() & Qt::RightButton) keys |= MK_RBUTTON;
  if (e.buttons() & Qt::MiddleButton) keys |= MK_MBUTTON;
  if (e.modifiers() & Qt::ShiftModifier) keys |= MK_SHIFT;
  if (e.modifiers() & Qt::ControlModifier) keys |= MK_CONTROL;
  return keys;
}

// Answers the drag: the effect the target took, among those the source allows.
void Answer(QDropEvent& e, DWORD effect) {
  // When several effects remain, copy goes before move and move before link. A target that answers
  // copy and move to a source allowing only move gets move; if nothing remains, the event is
  // ignored.
  effect &= EffectsOf(e.possibleActions());
  Qt::DropAction action = Qt::IgnoreAction;
  if (effect & DROPEFFECT_COPY) action = Qt::CopyAction;
  else if (effect & DROPEFFECT_MOVE) action = Qt::MoveAction;
  else if (effect & DROPEFFECT_LINK) action = Qt::LinkAction;
  if (action == Qt::IgnoreAction) {
    e.ignore();
    return;
  }
  e.setDropAction(action);
  e.accept();
}

// The deepest visible window of a top-level window at a point of its surface.
HWND WindowAt(HWND top, QPoint surfacePoint) {
  // top must be an existing window, as it is used unchecked.
  Window* w = Win(top);
  for (;;) {
    HWND next = nullptr;
    // Children are tried from the last to the first, so where siblings overlap the later one in
    // the list wins.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
      Window* c = Win(*it);
      if (!c || !(c->style & WS_VISIBLE)) continue;
      const TRect r = WindowRectInSurface(*c);
      const TRect pc = ClientRectInSurface(*w);
      // A child may reach beyond its parent's client area, but the part outside is cut off and
      // must not catch the drop.
      if (r.Contains(TPoint{surfacePoint.x(), surfacePoint.y()}) && pc.Contains(TPoint{surfacePoint.x(), surfacePoint.y()})) {
        next = *it;
        break;
      }
    }
    if (!next) return w->self;
    w = Win(next);
  }
}

// The window that takes the drop at the point: the first one from the window under it up through
// its parents that has a drop target or accepts files; disabled windows take nothing.
HWND DropWindowAt(HWND top, QPoint surfacePoint) {
  for (HWND h = WindowAt(top, surfacePoint); h;) {
    Window* w = Win(h);
    if (!w) return nullptr;
    // The search ends here instead of going on to the parent, so a disabled child also shields a
    // parent that would take the drop.
    if (w->style & WS_DISABLED) return nullptr;
    if (TargetOf(h) || (w->exStyle & WS_EX_ACCEPTFILES)) return h;
    // The climb does not leave the top-level window, even if that one has a parent.
    if (IsTopLevel(*w)) return nullptr;
    h = w->parent;
  }
  return nullptr;
}

// The data is kept, since the drag may go on over another window. Without an entered target this
// does nothing.
void LeaveTarget() {
  if (gDrag.target) gDrag.target->DragLeave();
  gDrag.target = nullptr;
  gDrag.targetWindow = nullptr;
}

// The application-wide filter sees objects of every kind; null tells it that this one is not a
// native window of the layer.
HWND TopLevelOfNative(QObject* object) {
  auto* q = qobject_cast<QWindow*>(object);
  if (!q) return nullptr;
  for (HWND h : TopLevelWindowList())
    if (Window* w = Win(h); w && NativeWindowOf(*w) == q) return h;
  return nullptr;
}

// Enter, move or drop at the event's point.
void DragAt(HWND top, QDropEvent& e, bool drop) {
  // The point in the native window serves for finding the target, while the target itself is told
  // the screen position.
  const QPoint p = e.position().toPoint();
  const QPoint g = NativeWindowOf(*Win(top))->mapToGlobal(p);
  const TPoint screen{g.x(), g.y()};
  const DWORD allowed = EffectsOf(e.possibleActions());
  const DWORD keys = KeyStateOf(e);
  if (!gDrag.data) gDrag.data = ComPtr<IDataObject>(new TDraggedData(*e.mimeData()));  // a drop without an enter
  if (!gDrag.data) return;
  const HWND h = DropWindowAt(top, p);
  IDropTarget* target = h ? TargetOf(h) : nullptr;
  // The window is compared as well as the target: one target registered for two windows gets a
  // leave and a new enter when the drag crosses between them.
  if (target != gDrag.target.Get() || h != gDrag.targetWindow) {
    LeaveTarget();
    if (target) {
      gDrag.target = ComPtr<IDropTarget>(target);
      gDrag.targetWindow = h;
      // effect goes in as what the source allows and comes back as what the target chose.
      DWORD effect = allowed;
      if (Failed(target->DragEnter(gDrag.data.Get(), keys, screen, &effect))) effect = DROPEFFECT_NONE;
      // For a move the answer of DragEnter is enough and DragOver waits for the next event. A drop
      // goes on below, so a target not entered before gets DragEnter and then Drop.
      if (!drop) {
        Answer(e, effect);
        return;
      }
    }
  }
  if (gDrag.target) {
    // The local reference keeps the target alive during the call, even if it revokes its own
    // registration from inside.
    ComPtr<IDropTarget> t = gDrag.target;
    DWORD effect = allowed;
    HRESULT hr;
    if (drop) {
      // Cleared before Drop() runs, because a drop ends the visit: neither a RevokeDragDrop from
      // inside it nor the LeaveTarget after it may add a DragLeave.
      gDrag.target = nullptr;
      gDrag.targetWindow = nullptr;
      hr = t->Drop(gDrag.data.Get(), keys, screen, &effect);
    } else {
      hr = t->DragOver(keys, screen, &effect);
    }
    Answer(e, Succeeded(hr) ? effect : DROPEFFECT_NONE);
    return;
  }
  // A window that accepts files: only local files, always as a copy.
  const std::vector<std::string> files = h ? LocalFilesOfMime(*e.mimeData()) : std::vector<std::string>{};
  // No files also covers the case of no window, so h is valid from here on.
  if (files.empty()) {
    Answer(e, DROPEFFECT_NONE);
    return;
  }
  if (drop) {
    Window* w = Win(h);
    const TRect cr = ClientRectInSurface(*w);
    // From surface to client coordinates: with the client area at (4, 23), a drop at (104, 123) is
    // reported as (100, 100). On the frame the values can be negative, and the block then carries
    // the mark for outside the client area.
    const TPoint client{p.x() - cr.Left, p.y() - cr.Top};
    const bool inClient = cr.Contains(TPoint{p.x(), p.y()});
    HDROP block = GlobalFromBytes(BuildDropFiles(files, client, !inClient));
    // Once posted, the block belongs to the window, which frees it with DragFinish; if posting
    // fails it is still ours to free. Posting lets Qt's drop event finish before the window works
    // on the files.
    if (!block || !PostMessage(h, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0)) {
      GlobalFree(block);
      Answer(e, DROPEFFECT_NONE);
      return;
    }
  }
  Answer(e, DROPEFFECT_COPY);
}

// Takes Qt's drag events of the layer's native windows before they reach them.
class TDropFilter final : public QObject {
 public:
  bool eventFilter(QObject* object, QEvent* event) override {
    // Every event of the application passes through here, so other types leave before the search
    // for the window.
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::DragLeave:
      case QEvent::Drop: break;
      default: return false;
    }
    const HWND top = TopLevelOfNative(object);
    if (!top) return false;
    ForgetGoneWindows();
    switch (event->type()) {
      case QEvent::DragEnter: {
        auto& e = *static_cast<QDragEnterEvent*>(event);
        // If the previous drag ended without a leave event, its target gets the DragLeave now,
        // before the new data replaces the old.
        LeaveTarget();
        gDrag.data = nullptr;
        gDrag.data = ComPtr<IDataObject>(new TDraggedData(*e.mimeData()));
        DragAt(top, e, false);
        break;
      }
      case QEvent::DragMove: DragAt(top, *static_cast<QDragMoveEvent*>(event), false); break;
      case QEvent::DragLeave:
        LeaveTarget();
        gDrag.data = nullptr;
        break;
      default:
        DragAt(top, *static_cast<QDropEvent*>(event), true);
        LeaveTarget();
        // Gives up only the layer's reference; a target that took its own can go on reading the
        // data.
        gDrag.data = nullptr;
        break;
    }
    // The event is answered in full here and must not reach Qt's own handling, which could change
    // the answer.
    return true;
  }
};

void EnsureDropFilter() {
  static TDropFilter* filter = nullptr;
  if (filter) return;
  // The application object must exist first, as the filter is installed on it and becomes its
  // child. One filter serves all windows and stays installed.
  EnsureApplication();
  filter = new TDropFilter;
  filter->setParent(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(filter);
}

}  // namespace

HRESULT RegisterDragDrop(HWND hwnd, IDropTarget* target) {
  if (!target) return E_INVALIDARG;
  if (!Win(hwnd)) return DRAGDROP_E_INVALIDHWND;
  ForgetGoneWindows();
  // A second target does not replace the first; the window must be revoked before it can register
  // another.
  if (TargetOf(hwnd)) return DRAGDROP_E_ALREADYREGISTERED;
  EnsureDropFilter();
  Targets()[hwnd] = ComPtr<IDropTarget>(target);
  return S_OK;
}

HRESULT RevokeDragDrop(HWND hwnd) {
  auto it = Targets().find(hwnd);
  if (it == Targets().end()) return Win(hwnd) ? DRAGDROP_E_NOTREGISTERED : DRAGDROP_E_INVALIDHWND;
  // A target revoked in the middle of a drag still gets its DragLeave, before the registration's
  // reference is dropped.
  if (gDrag.targetWindow == hwnd) LeaveTarget();
  Targets().erase(it);
  return S_OK;
}

// The style bit is the whole registration, and DropWindowAt reads it at each event. A window that
// also has a drop target gets the calls of that target and no WM_DROPFILES.
void DragAcceptFiles(HWND hwnd, BOOL accept) {
  Window* w = Win(hwnd);
  if (!w) return;
  if (accept) {
    EnsureDropFilter();
    w->exStyle |= WS_EX_ACCEPTFILES;
  } else {
    w->exStyle &= ~WS_EX_ACCEPTFILES;
  }
}

}  // namespace gui
