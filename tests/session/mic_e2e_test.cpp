// Public mics through the reference server with headless clients: taking them, the queue
// when all are held, the promotion when one frees, stream names handed out per grant, a
// member's departure giving his mic back, and the mics the room's settings close refused by
// the server itself.

#include <set>

#include "mic_clients.h"
#include "proto/room_admin_records.h"

namespace session::test {
namespace {

constexpr std::uint32_t kRoom = 1001;  // three public mics

class MicE2e : public MicClients {
 protected:
  void SetUp() override { startServer(); }
};

TEST_F(MicE2e, PublicMicsFillThenTheQueueTakesOverAndMovesUp) {
  MicClient& a = login(10007);
  MicClient& b = login(10008);
  MicClient& c = login(10009);
  MicClient& d = login(10010);
  MicDesk* deskA = enter(a, kRoom);
  MicDesk* deskB = enter(b, kRoom);
  MicDesk* deskC = enter(c, kRoom);
  MicDesk* deskD = enter(d, kRoom);
  ASSERT_TRUE(deskA && deskB && deskC && deskD);
  RecordingMicView& viewD = *d.micViews[kRoom];

  deskA->requestMic(1);
  ASSERT_TRUE(runUntil([&] { return deskA->ownKind() == 1; }));
  deskB->requestMic(1);
  ASSERT_TRUE(runUntil([&] { return deskB->ownKind() == 1; }));
  deskC->requestMic(1);
  ASSERT_TRUE(runUntil([&] { return deskC->ownKind() == 1; }));
  EXPECT_TRUE(a.micViews[kRoom]->saw("您上麦成功[公麦]！"));

  // Each grant has its own name, and the other members play exactly that name.
  const std::set<std::string> names{deskA->ownStream(), deskB->ownStream(), deskC->ownStream()};
  EXPECT_EQ(names.size(), 3u);
  for (const std::string& name : names) EXPECT_GE(name.size(), 32u);
  ASSERT_TRUE(runUntil([&] { return viewD.panels.size() == 3; }));
  EXPECT_EQ(viewD.panels[0], std::make_pair(10007u, deskA->ownStream()));
  EXPECT_EQ(viewD.panels[1], std::make_pair(10008u, deskB->ownStream()));
  EXPECT_EQ(viewD.panels[2], std::make_pair(10009u, deskC->ownStream()));

  // All three held: D asks for a public mic and waits in the queue instead.
  deskD->requestMic(1);
  ASSERT_TRUE(runUntil([&] { return deskD->ownKind() == 6; }));
  EXPECT_TRUE(viewD.saw("公麦已满,自动转为麦序!"));
  EXPECT_FALSE(deskD->publishing());
  ASSERT_TRUE(runUntil([&] { return a.micViews[kRoom]->queue == std::vector<std::uint32_t>{10010}; }));

  // B leaves his mic: D is promoted onto it under a new name, and everybody sees it.
  const std::string oldName = deskB->ownStream();
  deskB->requestMic(0);
  ASSERT_TRUE(runUntil([&] { return deskD->ownKind() == 1; }));
  EXPECT_EQ(deskB->ownKind(), 0);
  EXPECT_TRUE(b.micViews[kRoom]->saw("您下麦成功！"));
  EXPECT_TRUE(deskD->publishing());
  EXPECT_NE(deskD->ownStream(), oldName);
  ASSERT_TRUE(runUntil([&] {
    return a.micViews[kRoom]->panelUser(1) == 10010 && a.micViews[kRoom]->queue.empty();
  }));
  EXPECT_EQ(a.micViews[kRoom]->panels[1].second, deskD->ownStream());

  // C closes his room: his mic frees and the others' panel clears.
  c.rooms.close(kRoom);
  ASSERT_TRUE(runUntil([&] { return a.micViews[kRoom]->panelUser(2) == 0; }));
  // The freed mic goes to the next who asks.
  deskB->requestMic(1);
  ASSERT_TRUE(runUntil([&] { return deskB->ownKind() == 1; }));
  ASSERT_TRUE(runUntil([&] { return a.micViews[kRoom]->panelUser(2) == 10008; }));
}

TEST_F(MicE2e, ANewcomerSeesWhoHoldsTheMicsAndWhoWaits) {
  MicClient& a = login(10007);
  MicDesk* deskA = enter(a, kRoom);
  ASSERT_NE(deskA, nullptr);
  deskA->requestMic(1);
  ASSERT_TRUE(runUntil([&] { return deskA->ownKind() == 1; }));
  MicClient& b = login(10008);
  MicDesk* deskB = enter(b, kRoom);
  ASSERT_NE(deskB, nullptr);
  deskB->requestMic(6);
  ASSERT_TRUE(runUntil([&] { return deskB->ownKind() == 6; }));

  MicClient& c = login(10009);
  MicDesk* deskC = enter(c, kRoom);
  ASSERT_NE(deskC, nullptr);
  // The list tells the kinds; the panel's stream is asked for and the queue comes in order.
  ASSERT_TRUE(runUntil([&] {
    return c.micViews[kRoom]->panelUser(0) == 10007 && deskC->queue().rows() == std::vector<std::uint32_t>{10008};
  }));
  EXPECT_EQ(c.micViews[kRoom]->panels[0].second, deskA->ownStream());
  // Asking for the queue twice is refused before anything is sent.
  deskB->requestMic(6);
  EXPECT_TRUE(b.micViews[kRoom]->saw("你已经在排麦,不能重复排麦!"));
}

TEST_F(MicE2e, MicsTheRoomsSettingsCloseAreRefusedByTheServer) {
  MicClient& owner = login(10001);
  MicClient& manager = login(10003);
  MicClient& a = login(10007);
  MicClient& b = login(10008);
  MicClient& c = login(10009);
  ASSERT_TRUE(enter(owner, kRoom));
  MicDesk* deskM = enter(manager, kRoom);
  MicDesk* deskA = enter(a, kRoom);
  MicDesk* deskB = enter(b, kRoom);
  MicDesk* deskC = enter(c, kRoom);
  ASSERT_TRUE(deskM && deskA && deskB && deskC);
  // The owner saves the room's mic bits (bit 2i opens public mic i + 1); every member hears
  // the new record. The desks below ask as they stand: no panel's courtesy stands between
  // them and the server, so what is tested is the server's own judgement.
  auto saveMicBits = [&](std::int32_t bits) {
    RoomDriver* room = owner.rooms.find(kRoom);
    proto::RoomInfo info = room->session().room();
    info.micBits = bits;
    room->channel().send(room->session().serverIp(), room->session().serverPort(),
                         proto::build(proto::RoomSaveSettings{room->session().prefix(), info}));
    return runUntil([&] {
      for (MicClient* m : {&a, &b, &c}) {
        if (m->rooms.find(kRoom)->session().room().micBits != bits) return false;
      }
      return true;
    });
  };
  ASSERT_TRUE(saveMicBits(0x04));  // only mic 2 open

  deskA->requestMic(1);
  ASSERT_TRUE(runUntil([&] { return deskA->ownKind() == 1; }));
  EXPECT_EQ(deskA->publicPanels(), (std::vector<std::uint32_t>{0, 10007, 0}));
  // The open mic is held: the next request waits, though mics 1 and 3 stand free, and a
  // manager puts nobody on them.
  deskB->requestMic(1);
  ASSERT_TRUE(runUntil([&] { return deskB->ownKind() == 6; }));
  EXPECT_TRUE(b.micViews[kRoom]->saw("公麦已满,自动转为麦序!"));
  deskM->holdMic(10009, false);
  ASSERT_TRUE(
      runUntil([&] { return manager.micViews[kRoom]->saw("抱用户【演示9(10009)]】上麦失败!(公麦已满)"); }));
  EXPECT_EQ(deskC->ownKind(), 0);

  // Every mic closed: a request is refused outright.
  ASSERT_TRUE(saveMicBits(0));
  deskC->requestMic(1);
  ASSERT_TRUE(runUntil([&] { return c.micViews[kRoom]->saw("上麦失败!"); }));
  EXPECT_EQ(deskC->ownKind(), 0);
  EXPECT_EQ(deskC->publicPanels(), (std::vector<std::uint32_t>{0, 10007, 0}));
}

}  // namespace
}  // namespace session::test
