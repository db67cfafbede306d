// Scripts a modal form from inside its own loop: `act` runs once on the first shown form of class T
// while its modal loop runs, and ends it (a form the action leaves open is given up on after a
// while with mrAbort instead of waiting). Uses the application's OnMessage; the caller clears it.
#pragma once

#include <functional>

#include "platform/gui/Forms.h"

namespace gui::test {

template <class T>
void WhenModalShown(std::function<void(T&)> act) {
  gui::Application->OnMessage = [act, done = false, acting = false, spins = 0](gui::TMsg&, bool&) mutable {
    T* form = nullptr;
    for (int i = 0; i < gui::Screen->FormCount() && !form; ++i) form = dynamic_cast<T*>(gui::Screen->Forms(i));
    if (!form || !form->Showing() || acting) return;
    if (!done) {
      done = acting = true;
      act(*form);
      acting = false;
    }
    if (++spins > 5000)
      form->SetModalResult(gui::mrAbort);
    else
      gui::PostMessage(form->Handle(), gui::WM_NULL, 0, 0);
  };
}

}  // namespace gui::test
