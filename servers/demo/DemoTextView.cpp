/*
 * Fills a form with one read-only memo and converts its scroll position to text and back, so what
 * BuildViewState writes, SetViewState can restore.
 */
#include "servers/demo/DemoTextView.h"

#include <charconv>

#include "platform/SafeCall.h"
#include "platform/gui/Memo.h"

namespace {

constexpr int kTextFontSize = 10;
constexpr const char* kTopLineName = "TopLine=";

}  // namespace

TDemoTextView::TDemoTextView(IServerDocument* owner, const std::string& text)
    : TAbstractServerView("TextView", new TServerViewForm(nullptr)), FOwner(owner) {
  gui::TCustomForm* form = Form();
  form->SetCaption("Text");
  FMemo = new gui::TMemo(form);
  FMemo->SetAlign(gui::TAlign::alClient);
  FMemo->ReadOnly = true;
  FMemo->ScrollBars = gui::TScrollStyle::ssBoth;
  FMemo->Font().SetName("Monospace");
  FMemo->Font().SetSize(kTextFontSize);
  FMemo->SetText(text);
  FMemo->SetParent(form);
}

HRESULT TDemoTextView::GetOwnerDocument(IServerDocument** document) {
  if (!document) return E_POINTER;
  *document = FOwner;
  // The caller gets a counted reference of its own, though the view holds none; after Detach the
  // result is null with S_OK.
  if (FOwner) FOwner->AddRef();
  return S_OK;
}

std::string TDemoTextView::BuildViewState() { return kTopLineName + std::to_string(FMemo->TopLine()); }

HRESULT TDemoTextView::SetViewState(const std::string& state) {
  return SafeCall([&] {
    const std::string prefix = kTopLineName;
    // A state shorter than the prefix, even an empty one, simply compares unequal here.
    if (state.compare(0, prefix.size(), prefix) != 0) return;
    int line = 0;
    const char* first = state.data() + prefix.size();
    const char* last = state.data() + state.size();
    const auto [end, error] = std::from_chars(first, last, line);
    // "TopLine=12x" stops before the end, "TopLine=" has no digits and "TopLine=-3" is negative,
    // so each leaves the memo unscrolled.
    if (error != std::errc() || end != last || line < 0) return;
    FMemo->SetTopLine(line);
  });
}
