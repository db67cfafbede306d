#include "xp/XPServices.h"

#include <map>
#include <vector>

#include "platform/FloatingPoint.h"

namespace {

struct TStatusPanes {
  std::map<int, std::string> Texts;
  std::vector<std::map<int, std::string>> Kept;  // innermost last
};

TStatusPanes& Panes() {
  static TStatusPanes panes;
  return panes;
}

}  // namespace

void SetStatusBarText(int index, const std::string& text) {
  TStatusPanes& panes = Panes();
  if (index >= 0) {
    panes.Texts[index] = text;
  } else if (index == -1) {
    panes.Texts.clear();
  } else if (index == -3) {
    panes.Kept.push_back(panes.Texts);
  } else if (index == -4 && !panes.Kept.empty()) {
    panes.Texts = std::move(panes.Kept.back());
    panes.Kept.pop_back();
  }
}

std::string GetStatusBarText(int index) {
  const TStatusPanes& panes = Panes();
  auto it = panes.Texts.find(index);
  return it == panes.Texts.end() ? std::string() : it->second;
}

// Part of the form text-height scaling (xp/edits/XPFormScaling.h), kept here for the runtime.
int GetImageScaleMode() { return 0; }


void ResetFPUControl() { ResetFloatingPointControl(); }
