/*
 * Checks what listeners hear from a broadcaster, using a listener that appends pairs of its id and
 * the message to a vector owned by the test. The assertions look at the whole log, so a wrong
 * order, a repeated call or a missing one all show up there.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/LBroadcaster.h"

namespace {
struct Recorder : LListener {
  explicit Recorder(std::vector<std::pair<int, int32_t>>* log, int id) : log(log), id(id) {}
  void ListenToMessage(int32_t msg, void*) override {
    log->push_back({id, msg});
    // Runs while the broadcaster is still delivering, so its list changes in mid-broadcast. The
    // entry is logged first and therefore counts even for the call that removes the listener.
    if (removeFrom) removeFrom->RemoveListener(this);
  }
  std::vector<std::pair<int, int32_t>>* log;
  int id;
  LBroadcaster* removeFrom = nullptr;
};
}  // namespace

TEST(LBroadcaster, OrderOfRegistrationOnceEach) {
  std::vector<std::pair<int, int32_t>> log;
  LBroadcaster b;
  Recorder r1(&log, 1), r2(&log, 2);
  b.AddListener(&r1);
  b.AddListener(&r2);
  b.AddListener(&r1);
  b.BroadcastMessage(40001, nullptr);
  EXPECT_EQ(log, (std::vector<std::pair<int, int32_t>>{{1, 40001}, {2, 40001}}));
}

TEST(LBroadcaster, DestroyedListenerLeaves) {
  std::vector<std::pair<int, int32_t>> log;
  LBroadcaster b;
  {
    Recorder r(&log, 1);
    b.AddListener(&r);
  }
  b.BroadcastMessage(1, nullptr);
  EXPECT_TRUE(log.empty());
}

TEST(LBroadcaster, DyingBroadcasterSends202) {
  std::vector<std::pair<int, int32_t>> log;
  // The log and listener stand outside the block so that they outlive the broadcaster, whose
  // destruction sends the message.
  Recorder r(&log, 1);
  {
    LBroadcaster b;
    b.AddListener(&r);
  }
  EXPECT_EQ(log, (std::vector<std::pair<int, int32_t>>{{1, msg_BroadcasterDied}}));
}

TEST(LBroadcaster, ListenerMayRemoveItselfWhileCalled) {
  std::vector<std::pair<int, int32_t>> log;
  LBroadcaster b;
  Recorder r1(&log, 1), r2(&log, 2);
  r1.removeFrom = &b;
  b.AddListener(&r1);
  b.AddListener(&r2);
  b.BroadcastMessage(7, nullptr);
  b.BroadcastMessage(8, nullptr);
  // The first listener leaves during 7, yet the second must not be skipped in that broadcast; only
  // the second hears 8.
  EXPECT_EQ(log, (std::vector<std::pair<int, int32_t>>{{1, 7}, {2, 7}, {2, 8}}));
}
