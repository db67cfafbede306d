// The input context's composition window and font per window, told to the platform's input method
// through the native window's queries.
#include "platform/gui/qt/InputMethodPrivate.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QInputMethod>
#include <QtGui/QStyleHints>

#include <map>

#include "platform/gui/TextInput.h"
#include "platform/gui/qt/QtPrivate.h"

namespace gui {
namespace detail {
namespace {

// Keeps, per window, the composition form and font last given to the Imm setters, in one map that
// the getters and the two readers in detail look up. A setter stores the value with its flag, then
// has Qt query the cursor rectangle and font again. An entry appears with the first set and stays
// until ForgetComposition. The wheel-scroll query at the end shares none of this state.
struct TComposition {
  bool HasForm = false, HasFont = false;
  TCompositionForm Form;
  TLogFont Font{};
};

std::map<HWND, TComposition>& Compositions() {
  static std::map<HWND, TComposition> map;
  return map;
}

// The context is the window handle under another type, so it counts only while Win finds that
// window.
HWND ContextWindow(HIMC context) {
  HWND hwnd = reinterpret_cast<HWND>(context);
  return Win(hwnd) ? hwnd : nullptr;
}

// The cast gives null without an application or with a plain QCoreApplication; settings made then
// are only stored.
void TellInputMethod() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle | Qt::ImFont);
}

}  // namespace

bool CompositionCursorRect(HWND hwnd, QRect& rect) {
  const auto it = Compositions().find(hwnd);
  // A form of another style is kept for ImmGetCompositionWindow but counts as unset here.
  if (it == Compositions().end() || !it->second.HasForm || it->second.Form.dwStyle != CFS_POINT) return false;
  int height = 16;
  if (it->second.HasFont) height = QFontMetrics(MakeQFont(it->second.Font)).height();
  rect = QRect(it->second.Form.ptCurrentPos.X, it->second.Form.ptCurrentPos.Y, 1, height);
  return true;
}

bool CompositionFont(HWND hwnd, QFont& font) {
  const auto it = Compositions().find(hwnd);
  if (it == Compositions().end() || !it->second.HasFont) return false;
  font = MakeQFont(it->second.Font);
  return true;
}

void ForgetComposition(HWND hwnd) { Compositions().erase(hwnd); }

}  // namespace detail

using namespace detail;

BOOL ImmSetCompositionWindow(HIMC context, const TCompositionForm& form) {
  HWND hwnd = ContextWindow(context);
  if (!hwnd) return 0;
  TComposition& c = Compositions()[hwnd];
  c.Form = form;
  c.HasForm = true;
  TellInputMethod();
  // Sent after the store, so a handler that reads the form gets the new one; c is not touched
  // afterwards, as the handler could erase the entry.
  SendMessage(hwnd, WM_IME_NOTIFY, IMN_SETCOMPOSITIONWINDOW, 0);
  return 1;
}

BOOL ImmSetCompositionFont(HIMC context, const TLogFont& font) {
  HWND hwnd = ContextWindow(context);
  if (!hwnd) return 0;
  TComposition& c = Compositions()[hwnd];
  c.Font = font;
  c.HasFont = true;
  TellInputMethod();
  return 1;
}

bool ImmGetCompositionWindow(HIMC context, TCompositionForm& form) {
  // A dead context looks up null, which the setters never insert, so the answer is false.
  const auto it = Compositions().find(ContextWindow(context));
  if (it == Compositions().end() || !it->second.HasForm) return false;
  form = it->second.Form;
  return true;
}

bool ImmGetCompositionFont(HIMC context, TLogFont& font) {
  const auto it = Compositions().find(ContextWindow(context));
  if (it == Compositions().end() || !it->second.HasFont) return false;
  font = it->second.Font;
  return true;
}

BOOL ImmSetOpenStatus(HIMC context, BOOL) {
  HWND hwnd = ContextWindow(context);
  if (!hwnd) return 0;
  SendMessage(hwnd, WM_IME_NOTIFY, IMN_SETOPENSTATUS, 0);
  return 1;
}

BOOL SystemParametersInfo(UINT action, UINT, void* value, UINT) {
  if (action != SPI_GETWHEELSCROLLLINES || !value) return 0;
  // Stands when there is no GUI application. A negative count is stored as 0, since the cast would
  // make 4294967295 of -1.
  int lines = 3;
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) lines = app->styleHints()->wheelScrollLines();
  *static_cast<UINT*>(value) = static_cast<UINT>(lines < 0 ? 0 : lines);
  return 1;
}

}  // namespace gui
