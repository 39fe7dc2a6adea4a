// Room administration through the RoomServer process, with headless clients over UDP, each
// with the administration desk as its room's hook: who may put out whom and who may make or
// unmake managers (the requests go out as they stand, so the server's judgement is what is
// tested, not the client's own checks), a barred id and a blocked address kept out, the black
// list and its address ranges as the owner's desk reads them, and coming back after a put-out.

#include <algorithm>

#include "room_clients.h"
#include "session/admin/admin_desk.h"
#include "session/admin/admin_texts.h"

namespace session::test {
namespace {

constexpr std::uint32_t kRoom = 1001;

// What an administration desk told its window.
struct RecordingAdminView : AdminView {
  std::vector<std::string> lines;
  std::optional<AdminLists> lists;
  void showLine(const SystemLine& line) override { lines.push_back(line.text); }
  void listsChanged(const AdminLists& l) override {
    lists = l;
    ++listsUpdates;
  }
  int listsUpdates = 0;
  bool saw(const std::string& text) const { return std::find(lines.begin(), lines.end(), text) != lines.end(); }
};

struct AdminClient : HeadlessUser {
  using HeadlessUser::HeadlessUser;
  // The rooms go before the desk that is their administration hook.
  ~AdminClient() override { rooms.closeAll(); }
  RecordingAdminView adminView;
  std::unique_ptr<AdminDesk> desk;
  RoomDriver* room() { return rooms.find(kRoom); }
  bool in() {
    RoomDriver* r = room();
    return r && r->session().state() == RoomState::Joined;
  }
  bool out() {
    RoomDriver* r = room();
    return !r || r->session().ended();
  }
  // The lines the room itself showed (answers the desk does not word).
  std::size_t roomLinesSaying(const std::string& text) {
    std::size_t n = 0;
    for (const auto& l : roomViews[kRoom].lines) n += l.text == text ? 1 : 0;
    return n;
  }
  // Sends a record as it stands, past the client's own checks.
  void sendRaw(const proto::Bytes& record) {
    RoomDriver* r = room();
    r->channel().send(r->session().serverIp(), r->session().serverPort(), record);
  }
  proto::RoomPrefix prefix() { return room()->session().prefix(); }
  const proto::RoomUser* listed(std::uint32_t userId) {
    RoomDriver* r = room();
    return r && r->session().users() ? r->session().users()->store().listedUser(userId) : nullptr;
  }
  bool sawMessage(const std::string& text) const {
    return std::any_of(hallView.messages.begin(), hallView.messages.end(),
                       [&](const std::string& m) { return m.find(text) != std::string::npos; });
  }
};

class AdminE2e : public RoomClients {
 protected:
  void SetUp() override { startServer(); }

  AdminClient& member(std::int32_t userId) {
    AdminClient& c = login<AdminClient>(userId);
    EXPECT_TRUE(enter(c)) << userId;
    return c;
  }
  // Opens the room with a fresh desk as the window would after the last one closed; true once
  // joined, false when the server refused the entry (its text is among the hall's messages).
  bool enter(AdminClient& c) {
    // A room that ended is gone from the list already.
    if (c.room()) c.rooms.close(kRoom);
    c.desk = std::make_unique<AdminDesk>(c.adminView);
    RoomHooks hooks;
    hooks.admin = c.desk.get();
    RoomDriver* room = openRoom(c, kRoom, hooks);
    if (!room) return false;
    c.desk->attach(room->session());
    return runUntil([&] { return c.in(); });
  }
  // Everybody of the demo room's staff and two registered users, in the room.
  void fillRoom() {
    owner = &member(10001);
    vice = &member(10002);
    manager = &member(10003);
    temp = &member(10004);
    alice = &member(10005);
    bob = &member(10006);
  }

 public:
  // Public, so the tables can name them as pointers to members.
  AdminClient* owner = nullptr;
  AdminClient* vice = nullptr;
  AdminClient* manager = nullptr;
  AdminClient* temp = nullptr;
  AdminClient* alice = nullptr;
  AdminClient* bob = nullptr;
};

TEST_F(AdminE2e, WhoMayPutOutWhomAndWhoComesBack) {
  fillRoom();
  const std::string refusal = "踢用户出房间失败！";
  struct Refused {
    const char* name;
    AdminClient* AdminE2e::*by;
    std::uint32_t target;
    std::uint8_t kind;
  };
  const Refused refusals[] = {
      {"a user may not", &AdminE2e::alice, 10006, 1},
      {"a temporary manager may not put out a manager", &AdminE2e::temp, 10003, 1},
      {"a temporary manager may not bar an id", &AdminE2e::temp, 10005, 2},
      {"a manager may not block an address", &AdminE2e::manager, 10005, 3},
      {"nobody puts himself out", &AdminE2e::owner, 10001, 1},
      {"the target must be present", &AdminE2e::owner, 10009, 1},
      {"an unknown kind", &AdminE2e::owner, 10005, 4},
      // Every client here shares one address: blocking it would shut the owner out too.
      // (Blocking another's address is the server tests' case, from addresses of their own.)
      {"nobody blocks the address he shares", &AdminE2e::owner, 10005, 3},
  };
  for (const Refused& c : refusals) {
    AdminClient& by = *(this->*c.by);
    const std::size_t before = by.roomLinesSaying(refusal);
    by.sendRaw(proto::build(proto::RoomKick{by.prefix(), c.kind, c.target}));
    EXPECT_TRUE(runUntil([&] { return by.roomLinesSaying(refusal) > before; })) << c.name;
  }
  // Nobody went anywhere.
  for (AdminClient* c : {owner, vice, manager, temp, alice, bob}) EXPECT_TRUE(c->in());
  EXPECT_TRUE(bob->adminView.lines.empty());

  // Each allowed put-out: the user's room ends with its words, a bystander reads why, and
  // whether he may come back is the kind's.
  struct Allowed {
    AdminClient* AdminE2e::*by;
    std::uint8_t kind;
    const char* told;
    const char* entry;  // empty: he comes back
  };
  const Allowed allowed[] = {
      {&AdminE2e::temp, 1, "演示5(10005) 被 演示4(10004) 请出房间", ""},
      {&AdminE2e::manager, 2, "演示5(10005) 被 演示3(10003) 请出房间并禁止登陆", "您已被列入本房间的黑名单，不能进入！"},
  };
  for (const Allowed& c : allowed) {
    AdminClient& by = *(this->*c.by);
    ASSERT_TRUE(alice->in()) << c.told;
    by.sendRaw(proto::build(proto::RoomKick{by.prefix(), c.kind, 10005}));
    ASSERT_TRUE(runUntil([&] { return alice->out() && bob->adminView.saw(c.told); })) << c.told;
    EXPECT_TRUE(runUntil([&] { return !bob->listed(10005); })) << c.told;
    const std::string entry = c.entry;
    if (entry.empty()) {
      EXPECT_TRUE(enter(*alice)) << c.told;
      continue;
    }
    EXPECT_FALSE(enter(*alice)) << c.told;
    EXPECT_TRUE(alice->sawMessage(entry)) << c.told;
    if (c.kind != 2) continue;
    // The owner takes the id off the black list, and alice is welcome again.
    owner->desk->openSettings();
    ASSERT_TRUE(runUntil([&] { return owner->desk->settings().has_value(); }));
    owner->desk->loadLists();
    ASSERT_TRUE(runUntil([&] {
      return owner->adminView.lists && owner->adminView.lists->blackUsers.size() == 1;
    }));
    EXPECT_EQ(owner->adminView.lists->blackUsers[0].userId, 10005u);
    owner->desk->removeBlackUser(10005);
    ASSERT_TRUE(runUntil([&] { return owner->adminView.saw("将号码 10005 从黑名单中删除成功！"); }));
    EXPECT_TRUE(enter(*alice));
  }
  // The refused block left no range behind: once all four lists have come (the clearing
  // and one update a list), the manager is listed and no address range is.
  const int updates = owner->adminView.listsUpdates;
  owner->desk->loadLists();
  ASSERT_TRUE(runUntil([&] { return owner->adminView.listsUpdates >= updates + 5; }));
  EXPECT_EQ(owner->adminView.lists->managers.size(), 1u);
  EXPECT_TRUE(owner->adminView.lists->blackIPs.empty());
}

TEST_F(AdminE2e, ManagersAndTheirAnswers) {
  fillRoom();
  // Each case builds on the ones before it, as the room's roles change.
  struct Case {
    const char* name;
    AdminClient* AdminE2e::*by;
    bool add;
    std::uint32_t target;
    const char* nick;  // as the asker lists the target; empty when nobody is listed
    std::int32_t result;
    std::uint8_t roleSeen;  // the target's room role at a bystander afterwards
  };
  const Case cases[] = {
      {"a manager may not add managers", &AdminE2e::manager, true, 10005, "演示5", -3, 0},
      {"the vice owner adds a user", &AdminE2e::vice, true, 10005, "演示5", 0, 13},
      {"a manager already", &AdminE2e::owner, true, 10003, "演示3", -2, 13},
      {"no such account", &AdminE2e::owner, true, 4444, "", -1, 0},
      {"a temporary manager is promoted", &AdminE2e::owner, true, 10004, "演示4", 0, 13},
      {"the vice owner is automatic", &AdminE2e::owner, false, 10002, "演示2", -5, 6},
      {"the owner removes a manager", &AdminE2e::owner, false, 10003, "演示3", 0, 0},
      {"a user is no manager", &AdminE2e::owner, false, 10006, "演示6", -4, 0},
  };
  for (const Case& c : cases) {
    AdminClient& by = *(this->*c.by);
    const std::string answer = c.add ? admin_text::managerAddedAnswer(c.nick, c.target, c.result)
                                     : admin_text::managerRemovedAnswer(c.nick, c.target, c.result);
    if (c.add) {
      by.sendRaw(proto::build(proto::RoomAddManager{by.prefix(), c.target}));
    } else {
      by.sendRaw(proto::build(proto::RoomDelManager{by.prefix(), c.target}));
    }
    ASSERT_TRUE(runUntil([&] { return by.adminView.saw(answer); })) << c.name << ": " << answer;
    if (c.target == 4444) continue;
    EXPECT_TRUE(runUntil([&] { return bob->listed(c.target) && bob->listed(c.target)->roomRole == c.roleSeen; }))
        << c.name;
  }
}

}  // namespace
}  // namespace session::test
