// A counter raised for the life of a scope: the guard raises it when made and lowers it again when
// the scope is left, by its end, a return or an exception. Controls use such counters to suppress
// their change notifications, key presses or text assignments while they change themselves.
//
//   const TScopedCounter suppress(FSuppressChange);  // lowered again however the scope is left
//   RunWithCounterRaised(fSilent, [&] { SetItemIndex(index); });
#pragma once

#include <utility>

template <class T>
class TScopedCounter {
 public:
  // Raises the counter; with `raise` false the guard does nothing (a counter raised only in some
  // states is still lowered exactly when it was raised).
  explicit TScopedCounter(T& counter, bool raise = true) : FCounter(raise ? &counter : nullptr) {
    if (FCounter) ++*FCounter;
  }
  ~TScopedCounter() {
    if (FCounter) --*FCounter;
  }
  TScopedCounter(const TScopedCounter&) = delete;
  TScopedCounter& operator=(const TScopedCounter&) = delete;

 private:
  T* FCounter;
};

// Runs `body` with the counter raised, lowered again when it returns or throws; answers what the
// body answers.
template <class T, class F>
decltype(auto) RunWithCounterRaised(T& counter, F&& body) {
  const TScopedCounter<T> raised(counter);
  return std::forward<F>(body)();
}
