// The back-end's font system: faces resolve through the layer's family table and Qt's font
// matching (fontconfig underneath), so a face the machine lacks reports the family it falls back
// to. The default user-interface font reports the ANSI character set: the program's ANSI code page
// is Windows-1252.
#include "platform/gui/qt/QtPrivate.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>
#include <QtGui/QGuiApplication>

#include "platform/gui/FontSystem.h"

namespace gui {
namespace {

class TQtFontSystem final : public TFontSystem {
 public:
  bool HasScreen() override {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr &&
           QGuiApplication::primaryScreen() != nullptr;
  }
  std::string ReportedFace(const TLogFont& font) override {
    if (!HasScreen()) return {};
    // A face the system has keeps its own spelling; any other reports the family it falls back to.
    const QString face = QString::fromStdString(font.lfFaceName);
    const QFont made = detail::MakeQFont(font);
    if (made.family() == face && QFontDatabase::hasFamily(face)) return font.lfFaceName;
    return QFontInfo(made).family().toStdString();
  }
  std::string SubstitutedFace(const TLogFont& font) override {
    if (!HasScreen()) return {};
    return QFontInfo(detail::MakeQFont(font)).family().toStdString();
  }
  std::vector<std::string> InstalledFamilies(BYTE) override { return detail::FontFamilies(); }
  BYTE DefaultCharset() override { return ANSI_CHARSET; }
};

TFontSystem*& InstalledFontSystem() {
  static TFontSystem* installed = nullptr;
  return installed;
}

}  // namespace

TFontSystem& GetFontSystem() {
  static TQtFontSystem backEnd;
  TFontSystem* installed = InstalledFontSystem();
  return installed ? *installed : backEnd;
}

TFontSystem* SetFontSystem(TFontSystem* system) {
  TFontSystem* previous = InstalledFontSystem();
  InstalledFontSystem() = system;
  return previous;
}

}  // namespace gui
