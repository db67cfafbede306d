// The GoogleTest environment, fake clock, input injection and read-back of the windowing layer.
#include "platform/gui/testing/GuiTesting.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtGui/QDropEvent>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/MessageBox.h"
#include "platform/gui/DragDrop.h"
#include "platform/gui/qt/QtPrivate.h"

namespace gui::test {

namespace {

// Set by SetUp and removed by TearDown; it stays empty when the folder could not be made, and
// TearDown then deletes nothing.
std::string gRuntimeDir;

class TGuiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    char tmpl[] = "/tmp/zeb-gui-test-XXXXXX";
    // mkdtemp writes the final name over the X's, so the template has to be a writable array and
    // not a string literal.
    if (const char* dir = ::mkdtemp(tmpl)) gRuntimeDir = dir;
    ::setenv("XDG_RUNTIME_DIR", gRuntimeDir.c_str(), 1);
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // An unset platform, or an offscreen one without a configuration, gets the file written below.
    // A value such as "xcb" or "offscreen:configfile=/a.json" is kept as the caller set it.
    if (!platform || std::string_view(platform).starts_with("offscreen")) {
      if (!platform || std::string_view(platform).find("configfile=") == std::string_view::npos) {
        const std::string config = gRuntimeDir + "/offscreen.json";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the variable that names it is set.
        std::ofstream(config) << R"({"synchronousWindowSystemEvents": true, "windowFrameMargins": false,
 "screens": [{"name": "screen0", "x": 0, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96,
 "logicalBaseDpi": 96, "dpr": 1}]})";
        ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
      }
    }
    // Both environment variables have to be set before this call, since Qt reads its platform when
    // the application object is created.
    Application->Initialize();
    // The tests answer the windows themselves.
    SetWindowsWatched(true);
  }
  void TearDown() override {
    std::error_code ec;
    // The overload with an error code keeps a failed removal from throwing out of the teardown.
    if (!gRuntimeDir.empty()) std::filesystem::remove_all(gRuntimeDir, ec);
  }
};

// The initializer runs while the binary's static objects are set up, which puts the environment in
// place before the tests start. GoogleTest owns the object from then on, so it must not be deleted
// here.
const bool gRegistered = [] {
  ::testing::AddGlobalTestEnvironment(new TGuiEnvironment);
  return true;
}();

// Input goes to the native window of the top-level window, so a client point has to be moved by
// the control's client origin in that window. With an origin of (10, 30), the client point (5, 5)
// becomes (15, 35). The offset is written only when a top-level window was found.
QWindow* NativeOf(HWND hwnd, QPoint& offset) {
  detail::Window* w = detail::Win(hwnd);
  detail::Window* top = detail::TopLevelOf(w);
  if (!top) return nullptr;
  const TRect cr = detail::ClientRectInSurface(*w);
  offset = QPoint(cr.Left, cr.Top);
  return detail::NativeWindowOf(*top);
}

}  // namespace

std::unique_ptr<TBitmap> GetWindowImage(HWND hwnd) {
  detail::Window* w = detail::Win(hwnd);
  if (!w) return nullptr;
  detail::Window* top = detail::TopLevelOf(w);
  if (!top->native) return nullptr;
  UpdateWindow(top->self);
  const TRect r = detail::WindowRectInSurface(*w);
  auto bmp = std::make_unique<TBitmap>(r.Width(), r.Height(), TPixelFormat::pf32bit);
  detail::TSurface s = top->native->surface->ReadSurface();
  detail::TSurface d = detail::Bitmap(bmp->Handle())->Surface();
  for (int y = 0; y < r.Height(); ++y)
    for (int x = 0; x < r.Width(); ++x) {
      const int sx = r.Left + x, sy = r.Top + y;
      // A window may reach beyond the surface of its top-level window. Those pixels become 0, so
      // the bitmap keeps the full size of the window rectangle.
      d.Row(y)[x] = (sx >= 0 && sy >= 0 && sx < s.width && sy < s.height) ? s.Row(sy)[sx] : 0;
    }
  return bmp;
}

std::unique_ptr<TBitmap> ComposeScreen(const TRect& rect) {
  // Pending paints come first, so that the composition does not show stale surfaces.
  for (HWND h : detail::TopLevelWindowList()) UpdateWindow(h);
  TRect virt;
  // The call fills in virt, whose corner is the screen point at pixel (0, 0) of the composition.
  // With virt.Left at -1024, screen column -1000 is read from pixel column 24; points outside the
  // composition give 0.
  std::unique_ptr<detail::GdiBitmap> screen = detail::ComposeScreenBitmap(virt);
  auto bmp = std::make_unique<TBitmap>(rect.Width(), rect.Height(), TPixelFormat::pf32bit);
  detail::TSurface s = screen->ReadSurface();
  detail::TSurface d = detail::Bitmap(bmp->Handle())->Surface();
  for (int y = 0; y < rect.Height(); ++y)
    for (int x = 0; x < rect.Width(); ++x) {
      const int sx = rect.Left + x - virt.Left, sy = rect.Top + y - virt.Top;
      d.Row(y)[x] = (sx >= 0 && sy >= 0 && sx < s.width && sy < s.height) ? s.Row(sy)[sx] : 0;
    }
  return bmp;
}

// The point must lie inside the bitmap, as the coordinates are not checked. Red and blue change
// places and alpha is dropped: the pixel 0xFF112233 gives the colour 0x332211.
TColor PixelAt(TBitmap& bitmap, int x, int y) {
  const uint32_t p = static_cast<const uint32_t*>(bitmap.ScanLine(y))[x];
  return static_cast<TColor>(((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16));
}

// The kinds are 0 for a click, 1 for a press, 2 for a release and anything else for a move.
// Without a native window nothing is sent and the caller is not told.
static void Mouse(HWND hwnd, TPoint p, int kind) {
  QPoint offset;
  QWindow* q = NativeOf(hwnd, offset);
  if (!q) return;
  const QPoint pos = offset + QPoint(p.X, p.Y);
  switch (kind) {
    case 0: QTest::mouseClick(q, Qt::LeftButton, Qt::NoModifier, pos); break;
    case 1: QTest::mousePress(q, Qt::LeftButton, Qt::NoModifier, pos); break;
    case 2: QTest::mouseRelease(q, Qt::LeftButton, Qt::NoModifier, pos); break;
    default: QTest::mouseMove(q, pos); break;
  }
}
void MouseClick(HWND hwnd, TPoint p) { Mouse(hwnd, p, 0); }
void MousePress(HWND hwnd, TPoint p) { Mouse(hwnd, p, 1); }
void MouseRelease(HWND hwnd, TPoint p) { Mouse(hwnd, p, 2); }
void MouseMove(HWND hwnd, TPoint p) { Mouse(hwnd, p, 3); }
void MouseMoveReported(HWND hwnd, TPoint p, TPoint screen) {
  QPoint offset;
  if (QWindow* q = NativeOf(hwnd, offset)) {
    // The screen point is passed on as given instead of being worked out from the window's
    // position. A move has no button of its own, so the buttons held come from the application's
    // state, which keeps a drag a drag.
    QMouseEvent e(QEvent::MouseMove, QPointF(offset + QPoint(p.X, p.Y)), QPointF(screen.X, screen.Y), Qt::NoButton,
                  QGuiApplication::mouseButtons(), Qt::NoModifier);
    QCoreApplication::sendEvent(q, &e);
  }
}

DWORD DropUrls(HWND hwnd, TPoint p, const std::vector<std::string>& urls) {
  QPoint offset;
  QWindow* q = NativeOf(hwnd, offset);
  if (!q) return DROPEFFECT_NONE;
  const QPoint pos = offset + QPoint(p.X, p.Y);
  // The three events below point to this one object, so it has to outlive them all. Each event is
  // sent synchronously, and the move and the drop follow even when the enter was not accepted;
  // only the state of the drop decides the result.
  QMimeData mime;
  QList<QUrl> list;
  for (const std::string& u : urls) list.push_back(QUrl(QString::fromStdString(u)));
  mime.setUrls(list);
  const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
  QDragEnterEvent enter(pos, actions, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(q, &enter);
  QDragMoveEvent move(pos, actions, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(q, &move);
  QDropEvent drop(QPointF(pos), actions, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(q, &drop);
  if (!drop.isAccepted()) return DROPEFFECT_NONE;
  switch (drop.dropAction()) {
    case Qt::CopyAction: return DROPEFFECT_COPY;
    case Qt::MoveAction: return DROPEFFECT_MOVE;
    case Qt::LinkAction: return DROPEFFECT_LINK;
    default: return DROPEFFECT_NONE;
  }
}

static QFileDialog* VisibleFileDialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) return d;
  return nullptr;
}

// The file dialog on the screen; on a loaded machine the call that answers it may run before the
// dialog shows, so it is waited for (10 seconds at most) rather than missed, which would leave the
// dialog open and the test hanging.
static QFileDialog* ShowingFileDialog() {
  QFileDialog* dialog = VisibleFileDialog();
  // The wait only tells that a dialog showed, so the dialog is looked up again to get its pointer.
  if (!dialog && QTest::qWaitFor([] { return VisibleFileDialog() != nullptr; }, 10000)) dialog = VisibleFileDialog();
  return dialog;
}

bool TypeInFileDialog(std::string_view text) {
  QFileDialog* d = ShowingFileDialog();
  // The field is found by its object name in Qt's own dialog, so a dialog without that field makes
  // the call answer false.
  auto* edit = d ? d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
  if (!edit) return false;
  // Cleared first, since the typed characters would otherwise be added to a name already there.
  edit->clear();
  QTest::keyClicks(edit, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  return true;
}

bool PressKeyInFileDialog(TDialogKey key) {
  QFileDialog* d = ShowingFileDialog();
  if (!d) return false;
  auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  // The name field's completion list would take the key first.
  if (edit && edit->completer() && edit->completer()->popup()) edit->completer()->popup()->hide();
  // Without a name field the key goes to the dialog itself.
  QWidget* target = edit ? static_cast<QWidget*>(edit) : d;
  QTest::keyClick(target, key == TDialogKey::Enter ? Qt::Key_Return : Qt::Key_Escape);
  return true;
}

bool AnswerFileDialog(std::string_view text, TDialogKey key) {
  QFileDialog* d = ShowingFileDialog();
  if (!d) return false;
  // The dialog may be destroyed while events are processed. The guarded pointer then turns null,
  // so it is tested before each use.
  const QPointer<QFileDialog> dialog(d);
  const QString typed = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // Each of the four attempts waits up to 3 seconds for the dialog to close, about 12 seconds in
  // all besides the search for it. A dialog that closed between two attempts counts as answered.
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (!dialog || !dialog->isVisible()) return true;
    // The dialog may still be loading its folder and put a selection into the name field over what
    // was typed: the name is typed again whenever the field holds something else.
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // An empty text leaves the name field as it is and only the key is pressed.
    if (!text.empty() && (!edit || edit->text() != typed) && !TypeInFileDialog(text)) return false;
    PressKeyInFileDialog(key);
    if (QTest::qWaitFor([&] { return !dialog || !dialog->isVisible(); }, 3000)) return true;
  }
  // The result stays false although this closes the dialog, because the answer did not close it.
  if (dialog) dialog->reject();
  return false;
}

static Qt::KeyboardModifiers Modifiers(TShiftState shift) {
  Qt::KeyboardModifiers m;
  if (shift.Contains(ssShift)) m |= Qt::ShiftModifier;
  if (shift.Contains(ssCtrl)) m |= Qt::ControlModifier;
  if (shift.Contains(ssAlt)) m |= Qt::AltModifier;
  return m;
}

static void Key(HWND hwnd, int vk, TShiftState shift, int kind) {
  QPoint offset;
  QWindow* q = NativeOf(hwnd, offset);
  const auto key = static_cast<Qt::Key>(detail::QtKeyFromVirtualKey(vk));
  // A virtual key that maps to no Qt key gives 0 and sends nothing.
  if (!q || !key) return;
  switch (kind) {
    case 0: QTest::keyClick(q, key, Modifiers(shift)); break;
    case 1: QTest::keyPress(q, key, Modifiers(shift)); break;
    default: QTest::keyRelease(q, key, Modifiers(shift)); break;
  }
}
void KeyClick(HWND hwnd, int vk, TShiftState shift) { Key(hwnd, vk, shift, 0); }
void KeyPress(HWND hwnd, int vk, TShiftState shift) { Key(hwnd, vk, shift, 1); }
void KeyRelease(HWND hwnd, int vk, TShiftState shift) { Key(hwnd, vk, shift, 2); }

// One click is sent per UTF-16 unit, so a character outside the basic plane arrives as two. The
// key code comes from the upper case and the text stays as given: "a" is sent as the key A with
// the text "a". Shift is not reported for capitals.
void TypeText(HWND hwnd, std::string_view utf8) {
  QPoint offset;
  if (QWindow* q = NativeOf(hwnd, offset))
    for (QChar c : QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())))
      QTest::sendKeyEvent(QTest::Click, q, static_cast<Qt::Key>(c.toUpper().unicode()), QString(c), Qt::NoModifier);
}

void CommitInputMethodText(HWND hwnd, std::string_view utf8) {
  QPoint offset;
  if (QWindow* q = NativeOf(hwnd, offset)) {
    // The preedit text stays empty, so the whole string arrives as one commit, without key events.
    QInputMethodEvent e;
    e.setCommitString(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    QCoreApplication::sendEvent(q, &e);
  }
}

void MouseWheel(HWND hwnd, TPoint p, int delta) {
  QPoint offset;
  if (QWindow* q = NativeOf(hwnd, offset)) {
    const QPointF pos = offset + QPoint(p.X, p.Y);
    // The delta goes into the vertical angle and the pixel delta stays null, as with a plain wheel
    // mouse.
    QWheelEvent e(pos, q->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(q, &e);
  }
}

void RightClick(HWND hwnd, TPoint p) {
  QPoint offset;
  if (QWindow* q = NativeOf(hwnd, offset)) QTest::mouseClick(q, Qt::RightButton, Qt::NoModifier, offset + QPoint(p.X, p.Y));
}

void RunForeignLoop(int ms) {
  // Declared before the loop, so the scope covers the whole of exec and ends after the loop is
  // gone.
  detail::TForeignLoopScope scope;
  QEventLoop loop;
  // The timer is started first because exec blocks until quit is called.
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// The destructor passes an empty list instead of the earlier one, so overrides do not nest: the
// end of an inner one also ends the outer one.
TMonitorOverride::TMonitorOverride(const std::vector<TMonitorDescription>& monitors) { OverrideMonitors(monitors); }
TMonitorOverride::~TMonitorOverride() { OverrideMonitors({}); }

}  // namespace gui::test
