// The file and folder dialogs over QtWidgets' own (not the desktop's native) file dialog, run as
// modal loops of the layer.
#include "platform/gui/Dialogs.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include "platform/MessageBox.h"
#include "platform/gui/Forms.h"
#include "platform/gui/qt/QtPrivate.h"

namespace gui::detail {

namespace {

// "Description|pattern;pattern|..." as Qt's name filters: "Description (pattern pattern)".
QStringList NameFilters(const std::string& filter) {
  // Empty parts are kept here, unlike in the pattern split below; dropping one would pair later
  // descriptions with the wrong patterns.
  QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
  QStringList result;
  // Takes the parts in pairs and ignores a last description without a pattern.
  // "Text|*.txt;*.md|All|*.*" gives "Text (*.txt *.md)" and "All (*)". An empty filter splits into
  // one part and gives an empty list.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (QString p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      p = p.trimmed();
      if (p == QLatin1String("*.*")) p = QStringLiteral("*");  // every name, with or without a dot
      if (!p.isEmpty()) patterns << p;
    }
    // A pair without patterns still yields an entry, so positions in the result match the pairs
    // that FilterIndex counts.
    if (patterns.isEmpty()) patterns << QStringLiteral("*");
    result << parts[i].trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return result;
}

// Compares the cleaned absolute paths as text, and the root counts as inside itself. The added
// slash keeps "/database" from passing as part of "/data"; a root of "/" already ends with one.
bool IsInside(const QString& path, const QString& root) {
  const QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  const QString r = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
  return p == r || p.startsWith(r.endsWith(QLatin1Char('/')) ? r : r + QLatin1Char('/'));
}

void ShowDialogError(const std::string& text) {
  TMessageBoxRequest request;
  request.Message = text;
  request.Type = TMsgDlgType::Error;
  ShowMessageDialog(request);
}

// Puts the checks of the dialog options in front of Qt's own acceptance. The Run functions set the
// fields before the dialog is shown. A refused choice shows an error and returns without closing,
// so the user can correct it.
class TLayerFileDialog final : public QFileDialog {
 public:
  bool FolderMode = false;
  bool PathMustExist = false;
  bool NoReadOnlyReturn = false;
  QString Root;
  // Set by accept() in folder mode and empty until then.
  QString ChosenFolder;  // the folder the picker was confirmed with

  QString TypedText() const {
    // Qt gives the name field this object name. If it is not found the text counts as empty, and
    // accept() falls back on the selection.
    const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    return edit ? edit->text() : QString();
  }

  void accept() override {
    const QStringList files = selectedFiles();
    const QString path = files.isEmpty() ? QString() : files.first();
    if (FolderMode) {
      // A typed path names the folder (relative to the one shown); without one, the selection.
      const QString typed = TypedText().trimmed();
      // An absolute path passes through unchanged, while "sub" typed with "/home/a" shown becomes
      // "/home/a/sub".
      const QString folder = typed.isEmpty() ? path : QDir(directory()).absoluteFilePath(typed);
      if (folder.isEmpty() || !QFileInfo(folder).isDir() || (!Root.isEmpty() && !IsInside(folder, Root))) {
        ShowDialogError("\"" + (typed.isEmpty() ? folder : typed).toStdString() + "\" is an invalid path");
        return;
      }
      ChosenFolder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
      // Calls QDialog's version directly, since the folder has been checked and stored and Qt's
      // file checks are not wanted on top.
      QDialog::accept();
      return;
    }
    if (PathMustExist && !path.isEmpty() && !QFileInfo(QFileInfo(path).absolutePath()).isDir()) {
      ShowDialogError("The folder \"" + QFileInfo(path).absolutePath().toStdString() + "\" does not exist");
      return;
    }
    // A name that does not exist yet passes, because a file still to be created cannot be
    // read-only.
    if (NoReadOnlyReturn && !path.isEmpty() && QFileInfo(path).exists() && !QFileInfo(path).isWritable()) {
      ShowDialogError("\"" + path.toStdString() + "\" is read-only. Choose another file name.");
      return;
    }
    // Qt's acceptance comes last and applies the file mode and the overwrite question.
    QFileDialog::accept();
  }
};

// Tries the given owner, then the active form, then the main form, passing over forms without a
// handle. The handle may be a child's, so the native window is taken from its top-level window.
// Null means that there is none.
QWindow* OwnerNativeWindow(HWND owner) {
  HWND h = owner;
  if (!h && Screen && Screen->ActiveForm() && Screen->ActiveForm()->HandleAllocated()) h = Screen->ActiveForm()->Handle();
  if (!h && Application && Application->MainForm() && Application->MainForm()->HandleAllocated())
    h = Application->MainForm()->Handle();
  Window* top = TopLevelOf(Win(h));
  return top ? NativeWindowOf(*top) : nullptr;
}

// Follows the same order as OwnerNativeWindow but returns the handle itself, which also picks the
// monitor. With null the dialog goes to the primary one.
HWND OwnerWindow(HWND owner) {
  if (owner) return owner;
  if (Screen && Screen->ActiveForm() && Screen->ActiveForm()->HandleAllocated()) return Screen->ActiveForm()->Handle();
  if (Application && Application->MainForm() && Application->MainForm()->HandleAllocated())
    return Application->MainForm()->Handle();
  return nullptr;
}

// Runs the dialog modally: the other windows disabled, the layer's queue dispatched, a WM_QUIT
// cancelling it (the quit stays posted).
bool RunModal(TLayerFileDialog& dialog, TCommonDialog& component, HWND owner) {
  CheckModalTestMode("Running modal dialog " + component.ClassName() + " " + component.Title);
  // Without a visible screen the loop is not entered and the answer supplied here decides. A
  // folder dialog still reports failure then, because accept() has not set ChosenFolder.
  if (AreWindowsUnseen()) return AnswerUnseenBox(component.Title, component.ClassName() + " cancelled: no screen shows it", 0) != 0;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    throw EInvalidOperation("The file dialogs need TApplication::Initialize");
  owner = OwnerWindow(owner);

  // The name field and the new-folder button are looked up by name among Qt's own widgets, which a
  // native dialog would not have.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setWindowTitle(QString::fromStdString(component.Title));
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.winId();  // the native window exists from here on
  // The transient parent ties the dialog to its owner's window. windowHandle() would be null
  // before winId() has created the native window.
  if (QWindow* parent = OwnerNativeWindow(owner)) dialog.windowHandle()->setTransientParent(parent);
  // Centred on the work area of the owner's monitor.
  if (Screen) {
    TMonitor* m = owner ? Screen->MonitorFromWindow(owner) : Screen->PrimaryMonitor();
    if (m) {
      // The larger of the current and the preferred size is used, as the dialog has not been shown
      // yet. On a work area 1920 wide starting at 0, a dialog 800 wide starts at (1920 - 800) / 2
      // = 560.
      const QSize size = dialog.size().expandedTo(dialog.sizeHint());
      const TRect& wa = m->WorkareaRect;
      dialog.setGeometry(wa.Left + (wa.Width() - size.width()) / 2, wa.Top + (wa.Height() - size.height()) / 2,
                         size.width(), size.height());
    }
  }

  ReleaseCapture();
  const HWND previous = GetActiveWindow();
  // The list has to go back to EnableTaskWindows on both ways out of the loop, or the program's
  // windows would stay disabled.
  const std::vector<HWND> disabled = DisableTaskWindows(nullptr);
  bool quit = false;
  QTimer quitWatch;
  QObject::connect(&quitWatch, &QTimer::timeout, &dialog, [&] {
    TMsg msg;
    // dialog.exec() runs Qt's loop, which does not look for the layer's WM_QUIT, so a timer polls
    // for it. PM_NOREMOVE leaves the message for the outer loop, which has to end as well.
    if (PeekMessage(msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE | PM_NOYIELD)) {
      quit = true;
      dialog.reject();
    }
    if (Application && Application->ModalLoopsEnding()) dialog.reject();
  });
  quitWatch.start(20);
  if (component.OnShow) component.OnShow(&component);
  int result = QDialog::Rejected;
  try {
    // Lives inside the try block, so the scope ends before the windows are enabled again, also
    // when exec() throws.
    TForeignLoopScope scope;
    result = dialog.exec();
  } catch (...) {
    EnableTaskWindows(disabled);
    throw;
  }
  quitWatch.stop();
  EnableTaskWindows(disabled);
  // Has to follow EnableTaskWindows, because SetActiveWindow refuses a disabled window. The
  // handlers that ran meanwhile may have destroyed or hidden it.
  if (previous && IsWindow(previous) && IsWindowVisible(previous) && IsWindowEnabled(previous)) SetActiveWindow(previous);
  if (component.OnClose) component.OnClose(&component);
  // A quit overrides an acceptance that came in at the same time.
  return result == QDialog::Accepted && !quit;
}

std::string Native(const QString& path) { return QDir::toNativeSeparators(path).toStdString(); }

}  // namespace

// Translates the options into Qt's settings, runs the dialog and writes Files, FileName and
// FilterIndex back after an acceptance. A cancelled dialog returns false before any of them is
// written.
bool RunFileDialog(TOpenDialog& d, HWND owner, bool save) {
  TLayerFileDialog dialog;
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  if (save)
    dialog.setFileMode(QFileDialog::AnyFile);
  else if (d.Options & ofAllowMultiSelect)
    dialog.setFileMode(QFileDialog::ExistingFiles);
  else
    dialog.setFileMode((d.Options & ofFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  // The Qt option is a negative one: the question is asked when saving with ofOverwritePrompt and
  // switched off otherwise.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !(save && (d.Options & ofOverwritePrompt)));
  dialog.PathMustExist = (d.Options & ofPathMustExist) != 0;
  dialog.NoReadOnlyReturn = (d.Options & ofNoReadOnlyReturn) != 0;
  if (d.Options & ofForceShowHidden) dialog.setFilter(dialog.filter() | QDir::Hidden);

  const QFileInfo given(QString::fromStdString(d.FileName));
  QString folder = QString::fromStdString(d.InitialDir);
  // InitialDir comes first, then the folder part of FileName if it has one, then the current
  // directory. The next line also replaces a folder that does not exist.
  if (folder.isEmpty() && !d.FileName.empty() && d.FileName.find_first_of("/\\") != std::string::npos) folder = given.absolutePath();
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::currentPath();
  dialog.setDirectory(folder);
  const QStringList filters = NameFilters(d.Filter);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // FilterIndex counts from 1, so 2 selects filters[1]. A value out of range leaves the dialog's
    // own choice.
    if (d.FilterIndex >= 1 && d.FilterIndex <= filters.size()) dialog.selectNameFilter(filters[d.FilterIndex - 1]);
  }
  // The suffix is passed without its leading dot: ".txt" becomes "txt".
  if (!d.DefaultExt.empty()) dialog.setDefaultSuffix(QString::fromStdString(d.DefaultExt).remove(0, d.DefaultExt.front() == '.' ? 1 : 0));
  if (!d.FileName.empty()) dialog.selectFile(given.fileName());

  if (!RunModal(dialog, d, owner)) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return false;
  d.Files.clear();
  for (const QString& f : chosen) d.Files.push_back(Native(QFileInfo(f).absoluteFilePath()));
  d.FileName = d.Files.front();
  // Back to counting from 1. A filter that is not in the list gives -1 + 1 = 0.
  if (!filters.isEmpty()) d.FilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
  return true;
}

bool RunFolderDialog(TBrowseFolderDialog& d, HWND owner) {
  TLayerFileDialog dialog;
  dialog.FolderMode = true;
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, !(d.Options & bfIncludeFiles));
  const QString root = QString::fromStdString(d.Root);
  // A root that is empty or no existing folder sets no limit at all.
  if (!root.isEmpty() && QFileInfo(root).isDir()) dialog.Root = root;
  QString start = QString::fromStdString(d.Folder);
  const bool hasStart = !start.isEmpty() && QFileInfo(start).isDir() && (dialog.Root.isEmpty() || IsInside(start, dialog.Root));
  if (hasStart) {
    const QFileInfo info(start);
    // Opens the parent and selects the folder in it: "/home/a/docs" shows "/home/a" with "docs"
    // selected.
    dialog.setDirectory(info.absolutePath());
    dialog.selectFile(info.fileName());
  } else {
    dialog.setDirectory(dialog.Root.isEmpty() ? QDir::homePath() : dialog.Root);
  }
  if (!dialog.Root.isEmpty()) {
    QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog, [&dialog](const QString& dir) {
      // Browsing out of the root goes back to it; a path being typed is judged when confirmed.
      if (!IsInside(dir, dialog.Root) && dialog.TypedText().isEmpty()) dialog.setDirectory(dialog.Root);
    });
  }
  if (!(d.Options & bfNewFolderButton))
    if (auto* button = dialog.findChild<QToolButton*>(QStringLiteral("newFolderButton"))) button->hide();

  if (!RunModal(dialog, d, owner) || dialog.ChosenFolder.isEmpty()) return false;
  d.Folder = Native(dialog.ChosenFolder);
  return true;
}

}  // namespace gui::detail
