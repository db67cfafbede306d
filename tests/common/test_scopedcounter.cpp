/*
 * Checks that the scope guard and its function wrapper bring a counter back to its earlier value
 * after a normal end and after an exception. The first test crosses raising with throwing, and the
 * second nests the wrapper around one shared counter.
 */
#include "base/RT_ScopedCounter.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// How each way of leaving the scope leaves the counter: lowered again, whatever the body did.
TEST(ScopedCounter, LowersTheCounterHoweverTheScopeIsLeft) {
  struct Case {
    const char* name;
    bool raise;
    bool throws;
    int inside;  // the counter seen inside, starting from 2
  };
  const Case cases[] = {
      {"raised, ends", true, false, 3},
      {"raised, throws", true, true, 3},
      {"not raised, ends", false, false, 2},
      {"not raised, throws", false, true, 2},
  };
  for (const Case& c : cases) {
    int counter = 2;
    // No case expects -1, so a body that never ran would be noticed.
    int seen = -1;
    try {
      const TScopedCounter guard(counter, c.raise);
      seen = counter;
      if (c.throws) throw std::runtime_error("leaving");
    } catch (const std::runtime_error&) {
      EXPECT_TRUE(c.throws) << c.name;
    }
    EXPECT_EQ(seen, c.inside) << c.name;
    EXPECT_EQ(counter, 2) << c.name;
  }
}

TEST(ScopedCounter, RunWithCounterRaisedNestsAndPassesTheExceptionAndTheAnswerOn) {
  int counter = 0;
  // Both levels raise the same counter, so the inner body sees 2 and its answer, 20, passes
  // through both wrappers.
  EXPECT_EQ(RunWithCounterRaised(counter, [&] { return RunWithCounterRaised(counter, [&] { return counter * 10; }); }), 20);
  EXPECT_EQ(counter, 0);
  EXPECT_THROW(RunWithCounterRaised(counter, [&] {
                 RunWithCounterRaised(counter, [] { throw std::logic_error("inner"); });
               }),
               std::logic_error);
  EXPECT_EQ(counter, 0);
}

}  // namespace
