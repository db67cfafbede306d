// The navigation bar frame (interim: history only).
#include "vfs/navigation/NavigationFrame.h"

#include "common/RT_OpenLink.h"

TfrmNavigation::TfrmNavigation(gui::TComponent* owner) : gui::TFrame(owner) {
  SetVisible(false);
  SetHeight(26);
}

void TfrmNavigation::SetCurrentAddress(const std::string& address, const std::string& caption) {
  // The range check also covers the empty history, whose index is -1.
  if (FCurrentIndex >= 0 && FCurrentIndex < static_cast<int>(FHistory.size()) &&
      FHistory[static_cast<size_t>(FCurrentIndex)].Address == address)
    return;
  // With 5 entries and index 1, entries 2 to 4 go, the new one becomes entry 2 and the index
  // follows it.
  if (FCurrentIndex + 1 < static_cast<int>(FHistory.size()))
    FHistory.resize(static_cast<size_t>(FCurrentIndex + 1));
  FHistory.push_back({address, caption.empty() ? address : caption});
  FCurrentIndex = static_cast<int>(FHistory.size()) - 1;
}

bool TfrmNavigation::GoToHistoryItem(int index) {
  if (index < 0 || index >= static_cast<int>(FHistory.size())) return false;
  // Set before the link opens, so a SetCurrentAddress call with this address during the opening
  // finds it current and leaves the later entries in place.
  FCurrentIndex = index;
  OpenLink(FHistory[static_cast<size_t>(index)].Address);
  return true;
}

void TfrmNavigation::SetHistory(std::vector<THistoryEntry> history, int currentIndex) {
  FHistory = std::move(history);
  FCurrentIndex = currentIndex;
}
