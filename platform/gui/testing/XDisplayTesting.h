// A private X display for tests of what only X has (global hotkeys): an Xvfb server started for
// the test, another client that grabs a key as a rival program would, and key presses sent
// through the XTest extension.
#pragma once

#include <cstdint>
#include <string>

namespace gui::test {

class TPrivateXDisplay {
 public:
  // Starts Xvfb on a free display number; Name() is empty when it cannot be started.
  TPrivateXDisplay();
  ~TPrivateXDisplay();
  TPrivateXDisplay(const TPrivateXDisplay&) = delete;
  TPrivateXDisplay& operator=(const TPrivateXDisplay&) = delete;
  const std::string& Name() const { return FName; }

  // Another client grabs Ctrl+Alt+<the key of the X key symbol> on the root window (until
  // ReleaseGrab); false when it could not.
  bool GrabAsOtherClient(uint32_t keysym);
  void ReleaseGrab();
  // Presses and releases Ctrl+Alt+<key> through XTest.
  bool PressCtrlAlt(uint32_t keysym);

 private:
  std::string FName;
  int FPid = -1;
  void* FRival = nullptr;
};

}  // namespace gui::test
