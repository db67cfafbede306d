#include "platform/gui/ControlInserted.h"

#include <utility>

namespace gui {
namespace {
TControlInsertedEvent& Handler() {
  static TControlInsertedEvent handler;
  return handler;
}
}  // namespace

TControlInsertedEvent SetControlInsertedEvent(TControlInsertedEvent handler) {
  return std::exchange(Handler(), std::move(handler));
}

void detail::RaiseControlInserted(TControl* control) {
  // A copy: the handler may install another.
  if (const TControlInsertedEvent handler = Handler()) handler(control);
}

}  // namespace gui
