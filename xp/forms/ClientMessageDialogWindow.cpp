/*
 * Builds the real window behind a message dialog that has already been laid out as a model.
 * MeasureDialog supplies the text, screen and frame sizes a layout needs, and ShowModal later
 * turns the finished model into a form through CreateForm. Positions and sizes inside the dialog
 * come from the model, while the place on the screen may be worked out again here.
 * InstallMessageDialogWindows registers the single presenter object.
 */
#include "xp/forms/ClientMessageDialogWindow.h"

#include "platform/gui/MessageDialog.h"

namespace {

std::optional<gui::TStockIcon> StockIconOf(TMessageDialogIcon icon) {
  switch (icon) {
    case TMessageDialogIcon::Exclamation: return gui::TStockIcon::Warning;
    case TMessageDialogIcon::Hand: return gui::TStockIcon::Error;
    case TMessageDialogIcon::Asterisk: return gui::TStockIcon::Information;
    case TMessageDialogIcon::Question: return gui::TStockIcon::Question;
    case TMessageDialogIcon::None: break;
  }
  return std::nullopt;
}

}  // namespace

TEDAClientMessageForm::TEDAClientMessageForm(gui::HWND ownerWindow) : gui::TForm(nullptr) {
  Font().Assign(&gui::Screen->MessageFont());
  // A handle that is no longer a window is dropped, so the dialog opens without an owner rather
  // than with a dead one.
  SetParentWindow(gui::IsWindow(ownerWindow) ? ownerWindow : nullptr);
}

TMessageDialogMetrics TWindowedClientMessageDialogPresenter::MeasureDialog(const std::string& message) {
  gui::Application->Initialize();
  TEDAClientMessageForm probe(nullptr);
  probe.SetBorderStyle(gui::TFormBorderStyle::bsDialog);
  // The border style is set before the handle is made, so that the sizes read below include a
  // dialog's frame.
  probe.HandleNeeded();
  const gui::TMessageTextMetrics text = gui::MeasureMessageText(probe.Font(), message);
  TMessageDialogMetrics m;
  m.LetterExtent = text.LetterExtent;
  m.TextHeight = text.TextHeight;
  m.Message = text.Message;
  m.Screen = {gui::Screen->Width(), gui::Screen->Height()};
  // Outer size minus client size: 316 outside and 300 inside give a frame 16 wide.
  m.Frame = {probe.Width() - probe.ClientWidth(), probe.Height() - probe.ClientHeight()};
  m.ApplicationTitle = gui::Application->Title;
  return m;
}

std::unique_ptr<TEDAClientMessageForm> TWindowedClientMessageDialogPresenter::CreateForm(const TClientMessageForm& model) {
  gui::Application->Initialize();
  auto form = std::make_unique<TEDAClientMessageForm>(reinterpret_cast<gui::HWND>(model.OwnerWindow));
  gui::TMessageFormContent content;
  content.Caption = model.Caption;
  content.ClientSize = model.ClientSize;
  content.Icon = model.Image ? StockIconOf(model.Icon) : std::nullopt;
  if (model.Image) content.ImageBounds = model.Image->Bounds;
  content.Message = model.Message;
  content.MessageBounds = model.MessageLabel.Bounds;
  for (const TMessageDialogButtonControl& b : model.Buttons)
    content.Buttons.push_back({b.Name, b.Caption, b.Bounds, b.ModalResult, b.Default, b.Cancel});
  gui::BuildMessageForm(*form, content);
  int left = model.Left, top = model.Top;
  if (model.CenterOnActiveMonitor) {
    // Half the free space of the active window's monitor on each side.
    gui::TMonitorDescription monitor;
    gui::HWND active = gui::GetActiveWindow();
    // With no active window the primary monitor is used. If the query fails, the model's own Left
    // and Top stand.
    if (gui::GetMonitorInfo(active ? gui::MonitorFromWindow(active, gui::MONITOR_DEFAULTTONEAREST)
                                   : gui::MonitorFromPoint({0, 0}, gui::MONITOR_DEFAULTTOPRIMARY),
                            monitor)) {
      // On a monitor that starts at 1920 and is 1920 wide, a form 400 wide gets 1920 + (1920 -
      // 400) / 2 = 2680.
      left = monitor.rcMonitor.Left + (monitor.rcMonitor.Width() - form->Width()) / 2;
      top = monitor.rcMonitor.Top + (monitor.rcMonitor.Height() - form->Height()) / 2;
    }
  }
  form->SetBounds(left, top, form->Width(), form->Height());
  return form;
}

int TWindowedClientMessageDialogPresenter::ShowModal(const TClientMessageForm& model) {
  // The temporary owner keeps the form alive until the modal loop has returned its result, then
  // destroys it.
  return CreateForm(model)->ShowModal();
}

TWindowedClientMessageDialogPresenter& WindowedClientMessageDialogPresenter() {
  // Static, so the pointer registered at installation stays valid after that call returns.
  static TWindowedClientMessageDialogPresenter presenter;
  return presenter;
}

void InstallMessageDialogWindows() {
  SetClientMessageDialogPresenter(&WindowedClientMessageDialogPresenter());
  gui::InstallMessageBoxWindows();
}
