// The file and folder dialogs of the class library; the back-end runs them (qt/FileDialogs.cpp).
#include "platform/gui/Dialogs.h"

#include "platform/gui/GuiPrivate.h"

namespace gui {

namespace {

TDialogExecuteWrapper& InstalledWrapper() {
  static TDialogExecuteWrapper wrapper;
  return wrapper;
}

}  // namespace

TDialogExecuteWrapper SetDialogExecuteWrapper(TDialogExecuteWrapper wrapper) {
  TDialogExecuteWrapper previous = std::move(InstalledWrapper());
  InstalledWrapper() = std::move(wrapper);
  return previous;
}

bool TCommonDialog::ExecuteWrapped(HWND owner, const TDialogRun& run) {
  // A copy: the wrapper may be replaced while the dialog runs.
  const TDialogExecuteWrapper wrapper = InstalledWrapper();
  return wrapper ? wrapper(*this, owner, run) : run(owner);
}

bool TOpenDialog::Run(HWND owner, bool save) { return detail::RunFileDialog(*this, owner, save); }
bool TOpenDialog::Execute(HWND owner) {
  return ExecuteWrapped(owner, [this](HWND o) { return Run(o, false); });
}
bool TSaveDialog::Execute(HWND owner) {
  return ExecuteWrapped(owner, [this](HWND o) { return Run(o, true); });
}

bool TBrowseFolderDialog::Execute(HWND owner) {
  return ExecuteWrapped(owner, [this](HWND o) { return detail::RunFolderDialog(*this, o); });
}

}  // namespace gui
