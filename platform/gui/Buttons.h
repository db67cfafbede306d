// The button vocabulary of the class library: the state a tool button draws in.
#pragma once

namespace gui {

// Up; disabled; pressed while the mouse holds it; down and staying down (a grouped button).
enum class TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };

}  // namespace gui
