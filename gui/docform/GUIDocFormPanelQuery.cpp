// What the window's panel frames answer while the window has none: no panel is shown here, and
// there is no frame bar to disable or enable.
#include "gui/docform/GUIDocForm.h"

bool TDocumentForm::IsPanelVisible(const std::string&) { return false; }

void TDocumentForm::DisableAllPanelFrames() {}

void TDocumentForm::EnableAllPanelFrames() {}
