// The framework's message dialog and the windowed message boxes.
#include "platform/gui/MessageDialog.h"

#include <algorithm>

#include "base/RT_Numbers.h"
#include "platform/FrameworkTexts.h"

namespace gui {

namespace {

// The captions, in button order; nullptr: the framework's text.
constexpr const char* kCaptions[kMsgDlgBtnCount] = {"&Yes",   "&No",  "OK",         nullptr,       "&Abort", "&Retry",
                                                    "&Ignore", "&All", "N&o to All", "Yes to &All", "&Help"};
// The shared button table answers the framework's modal results.
static_assert([] {
  // The results stand in button order, the same order as kCaptions, and the final 0 belongs to
  // "&Help", which has no modal result. Reordering or changing kMessageButtonKinds without this
  // list stops the build.
  const int results[kMsgDlgBtnCount] = {mrYes, mrNo, mrOk, mrCancel, mrAbort, mrRetry, mrIgnore, mrAll, mrNoToAll, mrYesToAll, 0};
  for (int i = 0; i < kMsgDlgBtnCount; ++i)
    if (kMessageButtonKinds[i].ModalResult != results[i]) return false;
  return true;
}());

// Empty for mtCustom. The layout is then computed without an icon and BuildMessageForm creates no
// image.
std::optional<TStockIcon> IconOf(TMsgDlgKind kind) {
  switch (kind) {
    case TMsgDlgKind::mtWarning: return TStockIcon::Warning;
    case TMsgDlgKind::mtError: return TStockIcon::Error;
    case TMsgDlgKind::mtInformation: return TStockIcon::Information;
    case TMsgDlgKind::mtConfirmation: return TStockIcon::Question;
    case TMsgDlgKind::mtCustom: break;
  }
  return std::nullopt;
}

std::string CaptionOf(TMsgDlgKind kind) {
  switch (kind) {
    case TMsgDlgKind::mtWarning: return StandardMessageBoxCaption(TMsgDlgType::Warning);
    case TMsgDlgKind::mtError: return StandardMessageBoxCaption(TMsgDlgType::Error);
    case TMsgDlgKind::mtInformation: return StandardMessageBoxCaption(TMsgDlgType::Information);
    case TMsgDlgKind::mtConfirmation: return StandardMessageBoxCaption(TMsgDlgType::Confirmation);
    case TMsgDlgKind::mtCustom: break;
  }
  // Reached for mtCustom, which has no standard caption.
  return Application->Title;
}

void SetStockIcon(TImage& image, TStockIcon icon, int size) {
  image.Picture().Icon().SetHandle(CreateStockIcon(icon, size));
}

}  // namespace

TMessageForm::TMessageForm(TComponent* owner) : TForm(owner) {}

// Measures in a memory device context with the font selected, so no window has to exist yet.
// LetterExtent is the summed width of all 52 letters, not an average.
TMessageTextMetrics MeasureMessageText(TFont& font, const std::string& message) {
  TMessageTextMetrics m;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font.Handle());
  TSize size;
  GetTextExtentPoint32(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", size);
  m.LetterExtent = size.cx;
  m.TextHeight = size.cy;
  // The text wraps at half the screen width, for example at 960 pixels on a screen 1920 wide.
  // DT_CALCRECT draws nothing: it sets the height the wrapped text needs and narrows the rectangle
  // for shorter text.
  TRect r = Rect(0, 0, Screen->Width() / 2, 0);
  DrawText(dc, message, r, DT_EXPANDTABS | DT_CALCRECT | DT_WORDBREAK);
  m.Message = {r.Width(), r.Height()};
  // The font must leave the context before the context is deleted; its handle still belongs to the
  // TFont.
  SelectObject(dc, old);
  DeleteDC(dc);
  return m;
}

// Applies finished pixel bounds and computes no layout itself. The form is the owner of every
// control created here, so nothing is freed in this function.
void BuildMessageForm(TCustomForm& form, const TMessageFormContent& content) {
  form.SetBorderStyle(TFormBorderStyle::bsDialog);
  form.SetCaption(content.Caption);
  form.SetClientSize(content.ClientSize.cx, content.ClientSize.cy);
  if (content.Icon) {
    auto* image = new TImage(&form);
    // ShowMessageBoxWindow looks the image up by this name to resize it.
    image->SetName("Image");
    image->SetBoundsRect(content.ImageBounds);
    image->Stretch = true;
    // The icon is square, so the smaller side counts: bounds of 40 by 32 give 32. The lower limit
    // of 1 covers empty bounds.
    SetStockIcon(*image, *content.Icon, std::max(1, std::min(content.ImageBounds.Width(), content.ImageBounds.Height())));
    image->SetParent(&form);
  }
  auto* label = new TLabel(&form);
  label->SetName("Message");
  // Switched off before the caption is set, so the label keeps the bounds from the layout.
  label->SetAutoSize(false);
  label->SetWordWrap(true);
  label->SetCaption(content.Message);
  label->SetBoundsRect(content.MessageBounds);
  label->SetParent(&form);
  for (const TMessageFormButton& b : content.Buttons) {
    auto* button = new TButton(&form);
    button->SetName(b.Name);
    button->SetCaption(b.Caption);
    button->ModalResult = b.ModalResult;
    button->SetDefault(b.Default);
    button->Cancel = b.Cancel;
    button->SetBoundsRect(b.Bounds);
    button->SetParent(&form);
    // The default button gets the focus when the dialog opens.
    if (b.Default) form.ActiveControl = button;
  }
}

std::unique_ptr<TMessageForm> CreateMessageDialog(const std::string& message, TMsgDlgKind kind, TMsgDlgBtnSet buttons) {
  auto form = std::make_unique<TMessageForm>(nullptr);
  // The font has to be set before MeasureMessageText runs, because the layout is derived from its
  // metrics.
  form->Font().Assign(&Screen->MessageFont());
  TMessageFormContent c;
  c.Caption = CaptionOf(kind);
  c.Icon = IconOf(kind);
  c.Message = message;
  const TMessageLayout layout =
      LayoutMessageDialog(MeasureMessageText(form->Font(), message), c.Icon.has_value(), buttons.Bits());
  c.ClientSize = layout.ClientSize;
  c.ImageBounds = layout.ImageBounds;
  c.MessageBounds = layout.MessageBounds;
  for (const TMessageButtonPlace& place : layout.Buttons) {
    // place.Button indexes both kCaptions and kMessageButtonKinds. Only Cancel has a null caption
    // and takes the framework's text.
    const char* caption = kCaptions[place.Button];
    c.Buttons.push_back({kMessageButtonKinds[place.Button].Name,
                         caption ? caption : GetFrameworkText(TFrameworkText::CancelButton), place.Bounds,
                         kMessageButtonKinds[place.Button].ModalResult, place.Default, place.Cancel});
  }
  BuildMessageForm(*form, c);
  form->SetBounds(Screen->Width() / 2 - form->Width() / 2, Screen->Height() / 2 - form->Height() / 2, form->Width(),
                  form->Height());
  return form;
}

// The last parameter is ignored. The temporary form lives until ShowModal has returned its result.
int MessageDlg(const std::string& message, TMsgDlgKind kind, TMsgDlgBtnSet buttons, int) {
  return CreateMessageDialog(message, kind, buttons)->ShowModal();
}

int ShowMessageBoxWindow(const TMessageBoxRequest& request) {
  Application->Initialize();
  TMsgDlgKind kind = TMsgDlgKind::mtInformation;
  switch (request.Type) {
    case TMsgDlgType::Warning: kind = TMsgDlgKind::mtWarning; break;
    case TMsgDlgType::Error: kind = TMsgDlgKind::mtError; break;
    case TMsgDlgType::Information: kind = TMsgDlgKind::mtInformation; break;
    case TMsgDlgType::Confirmation: kind = TMsgDlgKind::mtConfirmation; break;
  }
  // OK alone remains for any request other than OKCancel and YesNo.
  TMsgDlgBtnSet buttons{TMsgDlgBtn::mbOK};
  if (request.Buttons == ::TMsgDlgButtons::OKCancel) buttons = {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel};
  if (request.Buttons == ::TMsgDlgButtons::YesNo) buttons = {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo};
  std::unique_ptr<TMessageForm> form = CreateMessageDialog(request.Message, kind, buttons);
  form->PixelsPerInch = 96;
  form->SetTextHeight(13);
  // The picture follows the current font size: 32 pixels at the text height of 13.
  if (auto* image = dynamic_cast<TImage*>(form->FindComponent("Image"))) {
    // A text height of 16 gives 32 * 16 / 13, rounded to 39. The empty message is enough here, as
    // only TextHeight is used.
    const int size = MulDiv(kMessageIconSize, std::max(1, MeasureMessageText(form->Font(), "").TextHeight), 13);
    image->SetBounds(image->Left(), image->Top(), size, size);
    // Creates the icon again at the new size instead of stretching the earlier one.
    if (auto icon = IconOf(kind)) SetStockIcon(*image, *icon, size);
  }
  form->SetCaption(request.Caption.empty() ? StandardMessageBoxCaption(request.Type) : request.Caption);
  // Centres again with the form's present size, which may differ from the one CreateMessageDialog
  // used.
  form->SetBounds(Screen->Width() / 2 - form->Width() / 2, Screen->Height() / 2 - form->Height() / 2, form->Width(),
                  form->Height());
  if (request.StayOnTop) form->SetFormStyle(TFormStyle::fsStayOnTop);
  return form->ShowModal();
}

void InstallMessageBoxWindows() { SetMessageBoxBackEnd(&ShowMessageBoxWindow); }

}  // namespace gui
