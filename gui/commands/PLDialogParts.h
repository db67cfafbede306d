// Private to the command dialogs: the few control kinds they are laid out from, each placed on a
// parent at its design bounds.
#pragma once

#include <string>

#include "platform/gui/ExtCtrls.h"
#include "xp/XPLabels.h"
#include "xp/controls/WinXPButtons.h"
#include "xp/controls/XPGroupBoxes.h"
#include "xp/edits/XPEdits.h"

namespace pldialogs {

template <class T>
T* Place(gui::TWinControl* parent, gui::TComponent* owner, const std::string& name, gui::TRect bounds) {
  auto* control = new T(owner);
  if (!name.empty()) control->SetName(name);
  control->SetParent(parent);
  control->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  return control;
}

inline TXPLabel* Label(gui::TWinControl* parent, gui::TComponent* owner, const std::string& caption, int x, int y) {
  auto* label = Place<TXPLabel>(parent, owner, "", ::Rect(x, y, x + 100, y + 13));
  label->SetCaption(caption);
  return label;
}

inline TXPGroupBox* Group(gui::TWinControl* parent, gui::TComponent* owner, const std::string& name,
                          const std::string& caption, gui::TRect bounds) {
  auto* group = Place<TXPGroupBox>(parent, owner, name, bounds);
  group->SetCaption(caption);
  return group;
}

// A button; a modal result other than mrNone closes the dialog with it.
inline TXPBitBtn* Button(gui::TWinControl* parent, gui::TComponent* owner, const std::string& name,
                         const std::string& caption, gui::TRect bounds, gui::TModalResult result = gui::mrNone) {
  auto* button = Place<TXPBitBtn>(parent, owner, name, bounds);
  button->SetCaption(caption);
  button->SetModalResult(result);
  return button;
}

inline TXPEdit* Edit(gui::TWinControl* parent, gui::TComponent* owner, const std::string& name, gui::TRect bounds) {
  return Place<TXPEdit>(parent, owner, name, bounds);
}

// The dialogs' picture browse: the layer's open dialog on the current file with the bitmap
// filter; the chosen file, empty when cancelled.
std::string BrowseForPicture(const std::string& current);
// Shows the picture of the file in the image when the file exists; hides the image otherwise.
void ShowPreview(gui::TImage& image, const std::string& fileName);

}  // namespace pldialogs
