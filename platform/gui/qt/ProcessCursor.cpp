// The process-wide cursor over Qt: an application override cursor, replaced on every change.
#include "platform/gui/ProcessCursor.h"

#include "platform/gui/qt/WindowSystem.h"

namespace gui {

namespace {

int32_t gShownCursor = IDC_ARROW;
bool gOverrideSet = false;

// The Qt shape of an identifier; false for one the layer does not know.
bool ShapeOf(int32_t id, Qt::CursorShape& shape) {
  switch (id) {
    case IDC_ARROW: shape = Qt::ArrowCursor; return true;
    case IDC_IBEAM: shape = Qt::IBeamCursor; return true;
    case IDC_WAIT: shape = Qt::WaitCursor; return true;
    case IDC_CROSS: shape = Qt::CrossCursor; return true;
    case IDC_UPARROW: shape = Qt::UpArrowCursor; return true;
    case IDC_SIZE:
    case IDC_SIZEALL: shape = Qt::SizeAllCursor; return true;
    case IDC_ICON: shape = Qt::ArrowCursor; return true;
    case IDC_SIZENWSE: shape = Qt::SizeFDiagCursor; return true;
    case IDC_SIZENESW: shape = Qt::SizeBDiagCursor; return true;
    case IDC_SIZEWE: shape = Qt::SizeHorCursor; return true;
    case IDC_SIZENS: shape = Qt::SizeVerCursor; return true;
    case IDC_NO:
    case IDC_NODROP: shape = Qt::ForbiddenCursor; return true;
    case IDC_APPSTARTING: shape = Qt::BusyCursor; return true;
    case IDC_HELP: shape = Qt::WhatsThisCursor; return true;
    case IDC_HANDPOINT: shape = Qt::PointingHandCursor; return true;
    case IDC_SQLWAIT: shape = Qt::BusyCursor; return true;
    case IDC_MULTIDRAG:
    case IDC_DRAG: shape = Qt::DragMoveCursor; return true;
    case IDC_VSPLIT: shape = Qt::SplitVCursor; return true;
    case IDC_HSPLIT: shape = Qt::SplitHCursor; return true;
    default: return false;
  }
}

}  // namespace

bool IsKnownCursor(int32_t cursorId) {
  Qt::CursorShape shape;
  return ShapeOf(cursorId, shape);
}

void SetProcessCursor(int32_t cursorId) {
  gShownCursor = cursorId;
  if (!qGuiApp) return;
  Qt::CursorShape shape = Qt::BlankCursor;
  ShapeOf(cursorId, shape);
  if (gOverrideSet) {
    QGuiApplication::changeOverrideCursor(QCursor(shape));
  } else {
    QGuiApplication::setOverrideCursor(QCursor(shape));
    gOverrideSet = true;
  }
}

int32_t ProcessCursor() { return gShownCursor; }

BOOL SetCursorPos(int x, int y) {
  // The layer tracks the pointer itself; the override cursor already covers every window.
  detail::gCursorPos = TPoint{x, y};
  return 1;
}

}  // namespace gui
