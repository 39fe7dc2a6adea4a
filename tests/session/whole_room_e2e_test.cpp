// session::Room against the reference server: the room as the window and roomcli both make
// it, parts connected once and driven by tick() and handleMessages(). Its timers reach every
// part: a friend prompt nobody answers runs out and its refusal reaches the asker.

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "mic_clients.h"
#include "session/room/room.h"

namespace session::test {
namespace {

constexpr std::uint32_t kRoom = 1001;

// The gift windows' marquee: the castle notices it was given.
struct MarqueeView : GiftView {
  std::vector<CastleNotice> castles;
  void castleChanged(const CastleNotice& notice) override { castles.push_back(notice); }
};

// A headless user's whole room and the views it draws on.
struct WholeRoom {
  session_test::RecordingView view;
  RecordingMicView mics;
  AdminView admin;
  MarqueeView gifts;
  std::unique_ptr<Room> room;
};

class WholeRoomE2e : public RoomClients {
 protected:
  void SetUp() override { startServer(); }

  // Logs the user in and enters the room as the hall hands it over, as a whole Room.
  WholeRoom* enter(std::int32_t userId) {
    HeadlessUser& c = login(userId);
    clock.clock.advance(2100);
    const std::size_t opened = c.hallView.opened.size();
    EXPECT_TRUE(c.hall->session().onPageLink(clock.now(), "lumroomid:" + std::to_string(kRoom) + ",0"));
    if (!runRooms([&] { return c.hallView.opened.size() > opened; })) return nullptr;
    auto whole = std::make_unique<WholeRoom>();
    RoomParts parts(whole->view, whole->mics, whole->admin);
    parts.giftView = &whole->gifts;
    whole->room = std::make_unique<Room>(*cipher, clock, std::move(parts));
    whole->room->enter(c.hallView.opened.back());
    WholeRoom* made = whole.get();
    rooms_.push_back(std::move(whole));
    if (!runRooms([&] { return made->room->session().state() == RoomState::Joined; })) return nullptr;
    return made;
  }
  // Steps the halls, then each room as its owner does: its timers, and what has arrived
  // when its arrival signal is up.
  template <class Done>
  bool runRooms(Done done) {
    return stepUntil(
        clock,
        [&] {
          stepAll();
          for (auto& r : rooms_) {
            r->room->tick();
            if (r->room->driver().channel().arrivals().raised()) r->room->handleMessages();
          }
        },
        done);
  }
  void TearDown() override {
    rooms_.clear();
    RoomClients::TearDown();
  }

  std::vector<std::unique_ptr<WholeRoom>> rooms_;
};

TEST_F(WholeRoomE2e, AFriendPromptNobodyAnswersRunsOutAndRefuses) {
  WholeRoom* owner = enter(10007);
  WholeRoom* asked = enter(10008);
  ASSERT_TRUE(owner && asked);
  owner->room->mics().requestMic(3);
  ASSERT_TRUE(runRooms([&] { return owner->room->mics().ownKind() == 3; }));

  owner->room->mics().requestFriend(10008);
  ASSERT_TRUE(runRooms([&] { return asked->mics.friendQuestions == std::vector<std::uint32_t>{10007}; }));
  // Nobody answers: the prompt counts down from the room's next tick and says no by itself.
  asked->room->tick();
  clock.clock.advance(21000);
  ASSERT_TRUE(runRooms([&] { return owner->mics.saw("演示8(10008)拒绝你的好友请求!"); }));
  EXPECT_FALSE(owner->room->mics().friends().contains(10008));
  EXPECT_FALSE(asked->room->mics().friends().contains(10007));
}

// The hall's castle notice, handed to the room, becomes the room's chat line and reaches the
// marquee and the owner's view; nobody but the room forwards it.
TEST_F(WholeRoomE2e, ACastleNoticeBecomesAChatLineAndReachesTheMarquee) {
  WholeRoom* w = enter(10007);
  ASSERT_TRUE(w);
  const auto& rows = w->room->chat().router().privateScreen().rows();
  const std::size_t before = rows.size();
  CastleNotice vacant;
  vacant.kind = 1;
  w->room->session().castleNotice(vacant);
  ASSERT_EQ(rows.size(), before + 1);
  EXPECT_NE(rows.back().find("城堡是一座空城"), std::string::npos) << rows.back();
  EXPECT_EQ(w->gifts.castles.size(), 1u);
  EXPECT_EQ(w->view.castle.size(), 1u);

  // Kind 0 changes only the marquee: no line.
  CastleNotice marquee;
  w->room->session().castleNotice(marquee);
  EXPECT_EQ(rows.size(), before + 1);
  EXPECT_EQ(w->gifts.castles.size(), 2u);
}

}  // namespace
}  // namespace session::test
