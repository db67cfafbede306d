// The navigation bar frame that a document window hosts: the history of visited addresses (each
// entry an address and its caption) with the current entry. Interim: the frame is hidden and has
// no address box or buttons yet; it keeps the history, takes new current addresses and goes back
// and forward through OpenLink.
#pragma once

#include <string>
#include <vector>

#include "platform/gui/Frames.h"

class TfrmNavigation : public gui::TFrame {
 public:
  struct THistoryEntry {
    std::string Address;
    std::string Caption;
  };

  // A hidden frame with an empty history (current index -1).
  explicit TfrmNavigation(gui::TComponent* owner);
  std::string ClassName() const override { return "TfrmNavigation"; }

  // A new current address: nothing when it is the current entry's address already; otherwise the
  // entries after the current one are dropped and the address is appended and made current (its
  // caption is the address until a caption is known).
  void SetCurrentAddress(const std::string& address, const std::string& caption = {});
  // Makes entry `index` current and opens its address (OpenLink) without adding an entry. False
  // (nothing changes) for an index outside the history.
  bool GoToHistoryItem(int index);

  const std::vector<THistoryEntry>& History() const { return FHistory; }
  int CurrentIndex() const { return FCurrentIndex; }
  // For the window's navigator and tests: replaces the history and the current index.
  void SetHistory(std::vector<THistoryEntry> history, int currentIndex);

 private:
  std::vector<THistoryEntry> FHistory;
  int FCurrentIndex = -1;
};
