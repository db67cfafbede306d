// The shared images of one control module, loaded on the first request and kept until the control
// library's end frees them (no static destructor runs at exit). Main thread.
#pragma once

#include <memory>

template <class TImages>
class TXPModuleImages {
 public:
  // The loaded images; on the first call (or the first after Free) `load` makes them. A failure of
  // `load` leaves nothing loaded, so the next request tries again and raises the same error.
  template <class TLoad>
  TImages& Get(TLoad load) {
    if (!FImages) FImages = load().release();
    return *FImages;
  }
  void Free() {
    delete FImages;
    FImages = nullptr;
  }

 private:
  TImages* FImages = nullptr;
};
