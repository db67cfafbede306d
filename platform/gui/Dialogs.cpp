// The file and folder dialogs of the class library; the back-end runs them (qt/FileDialogs.cpp).
#include "platform/gui/Dialogs.h"

#include "platform/gui/GuiPrivate.h"

namespace gui {

bool TOpenDialog::Run(HWND owner, bool save) { return detail::RunFileDialog(*this, owner, save); }
bool TOpenDialog::Execute(HWND owner) { return Run(owner, false); }
bool TSaveDialog::Execute(HWND owner) { return Run(owner, true); }

bool TBrowseFolderDialog::Execute(HWND owner) { return detail::RunFolderDialog(*this, owner); }

}  // namespace gui
