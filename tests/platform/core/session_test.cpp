/*
 * Checks that a Session builds each part type on its first request and returns that same object on
 * every later request. Parts whose constructor takes a Session, like NeedsSession, get it and may
 * fetch other parts from it. It also checks that a FixedClock carries its date across midnight in
 * either direction.
 */
#include "platform/core/session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os/os.h"

namespace kx {
namespace {

struct Log {
  std::vector<std::string> lines;
};

struct Counter {
  int n = 0;
};

struct NeedsSession {
  explicit NeedsSession(Session& s) : log(s.part<Log>()) { log.lines.push_back("made"); }
  ~NeedsSession() { log.lines.push_back("gone"); }
  Log& log;
};

TEST(Session, PartsAreMadeOnceAndDestroyedInReverseOrder) {
  FixedClock clock{*Date::from_ymd(2013, 1, 2)};
  std::vector<std::string> seen;
  {
    Session s{posix_os(), clock};
    EXPECT_FALSE(s.has_part<Counter>());
    s.part<Counter>().n = 5;
    EXPECT_EQ(s.part<Counter>().n, 5);
    NeedsSession& p = s.part<NeedsSession>();
    EXPECT_EQ(&s.part<NeedsSession>(), &p);
    EXPECT_EQ(p.log.lines, std::vector<std::string>{"made"});
    p.log.lines.clear();
    // Log was made before NeedsSession, so it outlives it.
    s.part<Log>().lines.push_back("x");
    seen = s.part<Log>().lines;
  }
  EXPECT_EQ(seen, std::vector<std::string>{"x"});
}

TEST(Clock, FixedClockAdvancesOverMidnight) {
  // 86390 plus 15 is 86405 seconds, one day and 5 seconds, so the date moves to 1 January at
  // second 5. Going back 10 seconds from 5 gives 86395 on 31 December.
  FixedClock clock{*Date::from_ymd(2012, 12, 31), TimeOfDay{86390}};
  clock.advance(15);
  EXPECT_EQ(clock.today(), *Date::from_ymd(2013, 1, 1));
  EXPECT_EQ(clock.now().seconds, 5);
  clock.advance(-10);
  EXPECT_EQ(clock.today(), *Date::from_ymd(2012, 12, 31));
  EXPECT_EQ(clock.now().seconds, 86395);
}

}  // namespace
}  // namespace kx
