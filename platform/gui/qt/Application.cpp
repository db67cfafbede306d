// The toolkit's application object: made once with the layer's application, the desktop's colours
// and its font families.
#include <QtGui/QFontDatabase>
#include <QtGui/QPalette>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstdlib>

#include "platform/MessageBox.h"
#include "platform/gui/qt/SessionEvents.h"
#include "platform/gui/qt/WindowSystem.h"

namespace gui::detail {

namespace {

// Creates the one QApplication if none exists yet, copies the desktop palette into the system
// colour table and answers questions about fonts from Qt's font database. StartToolkit goes
// through its creation steps once but refreshes the colours on every call. The font functions test
// for an application object first and answer with an empty list or false before there is one.
COLORREF FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// The desktop's colours, as far as the platform tells them, into the system colour table.
void FillSystemColors() {
  const QPalette p = QGuiApplication::palette();
  const struct {
    int index;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
  } kMap[] = {
      {COLOR_WINDOW, QPalette::Active, QPalette::Base},
      {COLOR_WINDOWTEXT, QPalette::Active, QPalette::Text},
      {COLOR_BTNFACE, QPalette::Active, QPalette::Button},
      {COLOR_BTNTEXT, QPalette::Active, QPalette::ButtonText},
      {COLOR_HIGHLIGHT, QPalette::Active, QPalette::Highlight},
      {COLOR_HIGHLIGHTTEXT, QPalette::Active, QPalette::HighlightedText},
      {COLOR_BTNHIGHLIGHT, QPalette::Active, QPalette::Light},
      {COLOR_BTNSHADOW, QPalette::Active, QPalette::Dark},
      {COLOR_3DDKSHADOW, QPalette::Active, QPalette::Shadow},
      {COLOR_GRAYTEXT, QPalette::Disabled, QPalette::Text},
      {COLOR_INFOBK, QPalette::Active, QPalette::ToolTipBase},
      {COLOR_INFOTEXT, QPalette::Active, QPalette::ToolTipText},
  };
  for (const auto& m : kMap) SetSystemColor(m.index, static_cast<TColor>(FromQColor(p.color(m.group, m.role))));
  // These three copy entries that the loop has just filled, so they must come after it.
  SetSystemColor(COLOR_MENU, GetSystemColor(COLOR_BTNFACE));
  SetSystemColor(COLOR_3DLIGHT, GetSystemColor(COLOR_BTNFACE));
  SetSystemColor(COLOR_MENUTEXT, GetSystemColor(COLOR_BTNTEXT));
}

}  // namespace

// True only when this very call created the application and fell back to the offscreen platform;
// later calls return false even while that fallback is in force.
bool StartToolkit() {
  bool withoutDisplay = false;
  if (!QCoreApplication::instance()) {
    // Qt reads QT_QPA_PLATFORM while the application object is constructed, so the fallback must
    // be set before that. A platform chosen by the user is kept.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
      ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
      withoutDisplay = true;
      std::fprintf(stderr, "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): using the offscreen platform\n");
    }
    // QApplication keeps referring to argc and argv, so they are static and outlive this call.
    static int argc = 1;
    static char name[] = "zeb";
    static char* argv[] = {name, nullptr};
    auto* app = new QApplication(argc, argv);
    // Otherwise Qt would end the event loop when the last window closes.
    app->setQuitOnLastWindowClosed(false);
    WatchScreenChanges();
    WatchSessionEvents();
    // No one sees the windows of a platform without a screen.
    const QString platform = QGuiApplication::platformName();
    SetScreenless(platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"));
  }
  FillSystemColors();
  return withoutDisplay;
}

std::vector<std::string> FontFamilies() {
  std::vector<std::string> out;
  if (!QCoreApplication::instance()) return out;
  for (const QString& f : QFontDatabase::families()) out.push_back(f.toStdString());
  return out;
}

bool IsScalableFontFamily(const std::string& family) {
  if (!QCoreApplication::instance()) return false;
  return QFontDatabase::isScalable(QString::fromStdString(family));
}

}  // namespace gui::detail
