// The queue model's moves at its edges.

#include <gtest/gtest.h>

#include "session/mic/mic_queue.h"

namespace {

using proto::MoveDirection;

// Each case starts from 1, 2, 3, 4 and makes one move; moves at an end (1 up, 4 down) still return
// true but change nothing, while 3 FirstUp gives 3, 1, 2, 4.
TEST(MicQueue, MovesNeverPassAnEnd) {
  struct Case {
    std::uint32_t user;
    MoveDirection direction;
    std::vector<std::uint32_t> after;
  };
  const Case cases[] = {
      {1, MoveDirection::MoveUp, {1, 2, 3, 4}},   {1, MoveDirection::FirstUp, {1, 2, 3, 4}},
      {4, MoveDirection::MoveDown, {1, 2, 3, 4}}, {4, MoveDirection::LastDown, {1, 2, 3, 4}},
      {3, MoveDirection::FirstUp, {3, 1, 2, 4}},  {2, MoveDirection::LastDown, {1, 3, 4, 2}},
      {2, MoveDirection::MoveDown, {1, 3, 2, 4}}, {3, MoveDirection::MoveUp, {1, 3, 2, 4}},
  };
  for (const Case& c : cases) {
    session::MicQueue q;
    q.assign({1, 2, 3, 4});
    EXPECT_TRUE(q.move(c.user, c.direction));
    EXPECT_EQ(q.rows(), c.after) << c.user << " " << int(c.direction);
  }
}

// `assign` keeps a repeated user at his first place, and `add`, `move` and `remove` return false
// for a user already listed or never listed.
TEST(MicQueue, KeepsEachUserOnceAndIgnoresStrangers) {
  session::MicQueue q;
  q.assign({5, 6, 5});
  EXPECT_EQ(q.rows(), (std::vector<std::uint32_t>{5, 6}));
  EXPECT_FALSE(q.add(6));
  EXPECT_FALSE(q.move(9, MoveDirection::FirstUp));
  EXPECT_FALSE(q.remove(9));
  EXPECT_TRUE(q.remove(5));
  EXPECT_EQ(q.rows(), std::vector<std::uint32_t>{6});
  // `canMove` takes a row index, not a user: with one row nothing can go down, and index 3 does
  // not exist.
  EXPECT_FALSE(q.canMove(0, MoveDirection::LastDown));  // one row
  EXPECT_FALSE(q.canMove(3, MoveDirection::MoveUp));    // no such row
}

}  // namespace
