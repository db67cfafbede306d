// Scaling by the form's text height.
#include "xp/edits/XPFormScaling.h"

#include "base/RT_Numbers.h"

using namespace gui;

bool GetFormTextHeights(TCustomForm* form, int& current, int& stored) {
  // Rejecting a stored height of 0 here also keeps the callers' division valid.
  if (!form || form->TextHeight() == 0) return false;
  TCanvas& canvas = form->Canvas();
  canvas.SetFont(form->Font());
  current = canvas.TextHeight("0");
  stored = form->TextHeight();
  return true;
}

int ScaleToFormFont(TCustomForm* form, int length) {
  int current = 0, stored = 0;
  if (!GetFormTextHeights(form, current, stored)) return length;
  // MulDiv multiplies in 64 bits before dividing: 100 at a current height of 16 and a stored 13 is
  // 1600 / 13, so 123.
  return MulDiv(length, current, stored);
}

void ScaleControlsToFormFont(TCustomForm* form, std::span<TControl* const> controls) {
  int current = 0, stored = 0;
  if (!GetFormTextHeights(form, current, stored)) return;
  // Null entries are skipped, so the list may have gaps.
  for (TControl* c : controls)
    if (c) c->ChangeScale(current, stored);
}

void SetFormTextHeight(TCustomForm* form, int height) {
  if (form) form->SetTextHeight(height);
}
