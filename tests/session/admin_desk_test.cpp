// The administration desk on a room session: what each request checks before anything is
// sent and what it sends, the settings dialog's record in both directions, the user-
// management lists, and the lines of every answer and broadcast.

#include <gtest/gtest.h>

#include <functional>

#include "proto/record.h"
#include "room_fixture.h"
#include "session/admin/admin_desk.h"
#include "session/admin/admin_forms.h"
#include "user_fixtures.h"

namespace {

using session::ChatScreen;
using session::SystemLine;
using session_test::kOwnId;
using session_test::kRoomId;
using session_test::U;

// Each callback is stored as it arrives, in call order, so a test reads afterwards what the desk
// showed; nothing is ever cleared here, and Desk::reset clears only `lines`.
struct View : session::AdminView {
  std::vector<SystemLine> lines;
  std::vector<session::RoomSettingsModel> dialogs;
  std::vector<session::AdminLists> lists;
  std::vector<std::vector<std::uint32_t>> vices;
  std::vector<std::pair<std::string, std::string>> boxes;
  std::vector<std::pair<std::string, std::string>> previews;
  void showLine(const SystemLine& l) override { lines.push_back(l); }
  void showSettings(const session::RoomSettingsModel& m) override { dialogs.push_back(m); }
  void listsChanged(const session::AdminLists& l) override { lists.push_back(l); }
  void viceOwnersChanged(const std::vector<std::uint32_t>& v) override { vices.push_back(v); }
  void previewWelcome(const std::string& s, const std::string& t) override { previews.emplace_back(s, t); }
  void showMessageBox(const std::string& c, const std::string& t) override { boxes.emplace_back(c, t); }
};

// Every administration right, usable on registered users and guests.
proto::Rights ownerRights() {
  // Every flag is set, and each right set is built from 15 and 16: the default Desk level and the
  // level of guest 8 in the list.
  proto::Rights r;
  r.roomSettings = true;
  r.postNotice = true;
  // The tests below swap one of these sets for `nobody`, or clear one flag, to take away just that
  // right.
  for (proto::RightSet* set : {&r.managers, &r.tempManagers, &r.blackUsers, &r.blackIPs, &r.kick,
                               &r.banChat}) {
    *set = proto::makeRightSet({15, 16});
  }
  return r;
}

// An entered room whose list holds the own user, 7 "阿七" (registered), 8 "游客8" (a guest)
// and 9 "九" (a temporary manager); the desk is its administration hook.
struct Desk {
  // The steps run in order: the desk is attached before the room is entered, the own SelfInfo
  // carries the given rights and role, the user list arrives as a real message, and reset then
  // drops whatever the setup showed or sent, so each test starts with no lines and no sends.
  explicit Desk(proto::Rights rights = ownerRights(), std::uint8_t level = 15,
                std::uint8_t roomRole = 5)
      : h(clock, hooks()) {
    desk.attach(h.room());
    proto::SelfInfo self = session_test::demoSelf(level);
    self.levelRights = rights;
    self.roomRole = roomRole;
    h.enter(self);
    proto::RoomUserList list;
    list.roomId = kRoomId;
    list.users = {U(kOwnId).nick("me").level(level).role(roomRole).get(), U(7).nick("阿七").get(),
                  U(8).nick("游客8").level(16).get(), U(9).nick("九").role(14).get()};
    receive(proto::build(list));
    reset();
  }
  // Only the admin hook is set, so the desk is the room's single hook in these tests.
  session::RoomHooks hooks() {
    session::RoomHooks hk;
    hk.admin = &desk;
    return hk;
  }
  // Each call queues one message, moves the fake clock 30 ms and ticks once, so the message goes
  // through the room's ordinary tick, as a datagram would.
  void receive(const proto::Bytes& message) {
    h.queue(message);
    clock.advance(30);
    h.tick();
  }
  // Only the lines and the send log are cleared; dialogs, lists and boxes are kept.
  void reset() {
    view.lines.clear();
    h.view.lines.clear();
    h.sent.clear();
  }
  // Opens the dialog as the server's answer to "btnSetRoom" would.
  void openDialog(const proto::RoomInfo& room = session_test::demoRoom()) {
    // The server's RoomSettings answer carries the own id, the room id and the record, and the
    // desk turns it into a showSettings call.
    receive(proto::build(proto::RoomSettings{kOwnId, kRoomId, room}));
  }
  // These are command codes in the order they were sent, as the harness logged them.
  std::vector<std::uint32_t> sent() const { return h.sentCommands(); }
  template <class Record>
  Record lastSent() const {
    // Precondition: at least one record has been sent and the latest one decodes as Record.
    return *proto::read<Record>(h.sent.back().data);
  }
  // The one line shown by the desk or the room, whichever showed it.
  std::vector<SystemLine> allLines() const {
    // The desk's lines come first, then the room's; the refusal cases expect exactly one line from
    // either source.
    std::vector<SystemLine> out = view.lines;
    out.insert(out.end(), h.view.lines.begin(), h.view.lines.end());
    return out;
  }
  View view;
  session::AdminDesk desk{view};
  base::FakeClock clock{1000};
  session_test::RoomHarness h;
};

// A copy of the full owner rights with one change applied, so each case loses exactly one right.
proto::Rights without(std::function<void(proto::Rights&)> take) {
  proto::Rights r = ownerRights();
  take(r);
  return r;
}

// Each case builds a fresh Desk with its own rights, level and role, runs one request and checks
// that nothing went out; a nullptr text means no line at all, and any other text must be the only
// line, of kind 1 on the private screen.
TEST(AdminDeskRequests, RefusalsShowTheirLineAndSendNothing) {
  struct Case {
    const char* name;
    proto::Rights rights;
    std::uint8_t level;
    std::uint8_t roomRole;
    std::function<void(session::AdminDesk&)> act;
    const char* text;  // nullptr: refused without a word
  };
  // This set takes the place of a right's {15, 16} set, so that right no longer covers the desk's
  // level-15 user or its targets.
  const proto::RightSet nobody = proto::makeRightSet({0});
  // Role 13 marks a manager and role 5 is the default Desk role. With full rights, adding a vice
  // owner is refused at role 13 but allowed at role 5. Adding and removing black users share one
  // refusal text.
  const Case cases[] = {
      {"settings without +0", without([](auto& r) { r.roomSettings = false; }), 15, 13,
       [](auto& d) { d.openSettings(); }, "您没有设置房间信息的权限！"},
      {"notice without +1", without([](auto& r) { r.postNotice = false; }), 15, 13,
       [](auto& d) { d.postNotice("hi"); }, "您没有发房间公告的权限！"},
      {"force clear without +0", without([](auto& r) { r.roomSettings = false; }), 15, 13,
       [](auto& d) { EXPECT_FALSE(d.askForceClear(0)); }, "您的权限不够！"},
      {"black user: a guest", ownerRights(), 15, 5, [](auto& d) { d.addBlackUser(8); },
       "游客不能被加入黑名单！"},
      {"black user add without +66", without([&](auto& r) { r.blackUsers = nobody; }), 15, 5,
       [](auto& d) { d.addBlackUser(7); }, "你没有设置黑名单的权限！"},
      {"black user remove without +66", without([&](auto& r) { r.blackUsers = nobody; }), 15, 5,
       [](auto& d) { d.removeBlackUser(7); }, "你没有设置黑名单的权限！"},
      {"black user: oneself", ownerRights(), 15, 5, [](auto& d) { d.addBlackUser(kOwnId); }, nullptr},
      {"black user: id 0", ownerRights(), 15, 5, [](auto& d) { d.addBlackUser(0); }, nullptr},
      {"black IP without +98", without([&](auto& r) { r.blackIPs = nobody; }), 15, 5,
       [](auto& d) { d.addBlackIP(1, 2); }, nullptr},
      {"vice owner by a manager", ownerRights(), 15, 13, [](auto& d) { d.addViceOwner(7); },
       "提示：您没有添加副房主的权限！"},
      {"vice owner removed without +0", without([](auto& r) { r.roomSettings = false; }), 2, 0,
       [](auto& d) { d.removeViceOwner(7); }, "提示：您没有删除副房主的权限！"},
      {"vice owner: oneself", ownerRights(), 15, 5, [](auto& d) { d.addViceOwner(kOwnId); }, nullptr},
      {"manager: a guest", ownerRights(), 15, 5, [](auto& d) { d.addManager(8); }, "游客不能被加管！"},
      {"manager without +2", without([&](auto& r) { r.managers = nobody; }), 15, 5,
       [](auto& d) { d.addManager(7); }, "您没有添加管理员的权限！"},
      {"temp manager removed without +34", without([&](auto& r) { r.tempManagers = nobody; }), 15, 5,
       [](auto& d) { d.removeTempManager(9); }, nullptr},
  };
  for (const Case& c : cases) {
    Desk d(c.rights, c.level, c.roomRole);
    c.act(d.desk);
    EXPECT_TRUE(d.sent().empty()) << c.name;
    const auto lines = d.allLines();
    if (c.text == nullptr) {
      EXPECT_TRUE(lines.empty()) << c.name;
    } else {
      ASSERT_EQ(lines.size(), 1u) << c.name;
      EXPECT_EQ(lines[0], (SystemLine{1, ChatScreen::Private, c.text})) << c.name;
    }
  }
}

// With the default owner Desk, each request sends its own record, checked one at a time through
// lastSent, and none of them shows a line.
TEST(AdminDeskRequests, AllowedRequestsSendTheirRecords) {
  Desk d;
  const proto::RoomPrefix p = d.h.room().prefix();

  d.desk.openSettings();
  EXPECT_EQ(d.lastSent<proto::RoomGetSettings>().prefix, p);
  d.desk.addBlackUser(7);
  EXPECT_EQ(d.lastSent<proto::RoomAddBlackUser>().user, 7u);
  d.desk.removeBlackUser(123456);  // not in the room: the dialog's list names him
  EXPECT_EQ(d.lastSent<proto::RoomDelBlackUser>().user, 123456u);
  d.desk.addBlackIP(0x0A000001, 0x0A000009);
  auto ip = d.lastSent<proto::RoomEditBlackIP>();
  EXPECT_EQ(ip.type, proto::ModifyType::Add);
  EXPECT_EQ(ip.entryId, 0u);
  EXPECT_EQ(ip.first, 0x0A000001u);
  EXPECT_EQ(ip.last, 0x0A000009u);
  d.desk.removeBlackIP(42);
  ip = d.lastSent<proto::RoomEditBlackIP>();
  EXPECT_EQ(ip.type, proto::ModifyType::Delete);
  EXPECT_EQ(ip.entryId, 42u);
  EXPECT_EQ(ip.first, 0u);
  // The vice owner record uses operation 1 to add and 2 to remove.
  d.desk.addViceOwner(7);
  EXPECT_EQ(d.lastSent<proto::RoomSetViceOwner>().operation, 1);
  d.desk.removeViceOwner(7);
  EXPECT_EQ(d.lastSent<proto::RoomSetViceOwner>().operation, 2);
  d.desk.addManager(7);
  EXPECT_EQ(d.lastSent<proto::RoomAddManager>().user, 7u);
  d.desk.removeTempManager(9);
  EXPECT_EQ(d.lastSent<proto::RoomDelTempManager>().user, 9u);
  d.desk.postNotice("今晚八点 <b>开播</b>");
  EXPECT_EQ(d.lastSent<proto::RoomPostNotice>().text, "今晚八点 <b>开播</b>");
  d.desk.setWelcomeStyle("font:bold 12pt 黑体;color:#FF0000");
  EXPECT_EQ(d.lastSent<proto::RoomSetWelcomeStyle>().style, "font:bold 12pt 黑体;color:#FF0000");
  EXPECT_TRUE(d.allLines().empty());
}

// askForceClear only returns the question to ask: id 0 asks to clear the whole screen, and a
// listed user is named as nick(id). Only confirmForceClear sends, with the room prefix fields and
// confirmed set.
TEST(AdminDeskForceClear, AsksFirstAndSendsOnlyOnConfirmation) {
  Desk d;
  EXPECT_EQ(d.desk.askForceClear(7), "是否强制清除阿七(7)聊天信息？");
  EXPECT_EQ(d.desk.askForceClear(0), "是否强制清屏？");
  EXPECT_TRUE(d.sent().empty());
  d.desk.confirmForceClear(7);
  const auto clear = d.lastSent<proto::RoomForceClear>();
  EXPECT_EQ(clear.user, 7u);
  EXPECT_EQ(clear.userId, kOwnId);
  EXPECT_EQ(clear.roomId, kRoomId);
  EXPECT_EQ(clear.sessionValue, d.h.room().prefix().sessionValue);
  EXPECT_TRUE(clear.confirmed);
}

// Every field the dialog carries is set to a value other than its default, so a field lost in
// either direction fails the equality checks. A 70 ms gift interval is choice 3 in the speed table
// below.
proto::RoomInfo fullRecord() {
  proto::RoomInfo r;
  r.roomId = kRoomId;
  r.name = "欢乐大厅";
  r.ownerId = kOwnId;
  r.password = "pw";
  r.description = "说明";
  r.welcome = "欢迎";
  r.welcome2 = "再欢迎";
  r.maxUsers = 300;
  r.roomType = 3;
  r.minCoins = 50;
  r.giftsPerShow = 7;
  r.chatIntervalSeconds = 12;
  r.giftShowIntervalMs = 70;
  r.chatBits = 0b1010;
  r.freeMicMinutes = 9;
  r.banMinutes = 30;
  r.adNames = {"一", "二", "三", "四"};
  r.adLinks = {"http://a", "http://b", "http://c", "http://d"};
  r.micBits = 0b011101;  // mic 1 open, mic 2 open and free, mic 3 open
  r.honouredGuestPrivateMic = true;
  return r;
}

TEST(RoomSettingsModel, ARecordSurvivesTheDialogBothWays) {
  // Record → dialog → record keeps every field the dialog carries.
  const proto::RoomInfo record = fullRecord();
  // The last two arguments are the own level and room role. Speed 3 comes from the 70 ms interval,
  // and freeMic 1 is the free mic that the micBits comment calls mic 2.
  const session::RoomSettingsModel model = session::settingsFromRecord(record, 15, 5);
  EXPECT_EQ(session::recordFromSettings(model), record);
  EXPECT_EQ(model.giftShowSpeed, 3);
  EXPECT_EQ(model.freeMic, 1);
  // Whether minCoins can be edited follows roomType: true here with type 3, false below once the
  // type is 1.
  EXPECT_TRUE(model.minCoinsEditable());

  // Dialog → record → dialog as well.
  session::RoomSettingsModel edited = model;
  edited.name = "新名字";
  edited.welcome = "新的欢迎";
  edited.roomType = 1;
  edited.chatSwitches = {true, false, false, true};
  edited.giftShowSpeed = 5;
  // Closing mic index 1 clears the free choice, which then moves to index 2. The round trip must
  // then reproduce the edited bits.
  edited.setMicOpen(1, false);
  edited.chooseFreeMic(2);
  const session::RoomSettingsModel again =
      session::settingsFromRecord(session::recordFromSettings(edited), 15, 5);
  EXPECT_EQ(again, edited);
  EXPECT_FALSE(again.minCoinsEditable());
}

TEST(RoomSettingsModel, SavedFieldsFollowTheDialogsRules) {
  session::RoomSettingsModel m = session::settingsFromRecord(fullRecord(), 15, 5);
  // The show-speed choices and what they save; an index outside the list saves 0.
  const std::pair<int, std::int32_t> speeds[] = {{0, 200}, {1, 125}, {2, 100}, {3, 70},
                                                 {4, 50},  {5, 30},  {6, 0},   {-1, 0}};
  for (auto [index, ms] : speeds) {
    m.giftShowSpeed = index;
    EXPECT_EQ(session::recordFromSettings(m).giftShowIntervalMs, ms) << index;
  }
  // A closed mic has no free radio: unchecking clears it, and it cannot be chosen.
  m.setMicOpen(1, false);
  EXPECT_EQ(m.freeMic, -1);
  m.chooseFreeMic(1);
  EXPECT_EQ(m.freeMic, -1);
  m.setMicOpen(1, true);
  m.chooseFreeMic(1);
  // Reopening mic 1 and choosing it as free again gives back fullRecord's exact bits.
  EXPECT_EQ(session::recordFromSettings(m).micBits, 0b011101);
  // The record carries nothing the dialog does not hold.
  proto::RoomInfo withExtras = fullRecord();
  // viceOwners, line, publicMics and welcomeStyle are not carried back into the saved record; the
  // welcome style has a request of its own (setWelcomeStyle).
  withExtras.viceOwners = {7, 0, 9};
  withExtras.line = 2;
  withExtras.publicMics = 3;
  withExtras.welcomeStyle = "color:red";
  const proto::RoomInfo saved =
      session::recordFromSettings(session::settingsFromRecord(withExtras, 15, 5));
  EXPECT_EQ(saved, fullRecord());
}

TEST(RoomSettingsModel, ViceOwnerButtonsFollowTheOwnLevelAndRole) {
  const proto::RoomInfo record = fullRecord();
  // Only these four points are checked: enabled at level 3 role 0 and at level 15 role 11,
  // disabled at role 12 and at level 5 role 0.
  EXPECT_TRUE(session::settingsFromRecord(record, 3, 0).viceOwnerButtonsEnabled);
  EXPECT_TRUE(session::settingsFromRecord(record, 15, 11).viceOwnerButtonsEnabled);
  EXPECT_FALSE(session::settingsFromRecord(record, 15, 12).viceOwnerButtonsEnabled);
  EXPECT_FALSE(session::settingsFromRecord(record, 5, 0).viceOwnerButtonsEnabled);
}

TEST(AdminDeskDialog, SettingsOpenTheDialogAndTheListsFillIt) {
  Desk d;
  proto::RoomInfo room = fullRecord();
  // Zero entries are empty slots, so the dialog shows only 7.
  room.viceOwners = {7, 0, 0};
  d.openDialog(room);
  ASSERT_EQ(d.view.dialogs.size(), 1u);
  EXPECT_EQ(d.view.dialogs[0].viceOwners, std::vector<std::uint32_t>{7});
  ASSERT_TRUE(d.desk.settings());

  d.desk.loadLists();
  // loadLists sends its four requests in this order: temporary managers, managers, black IPs,
  // black users.
  EXPECT_EQ(d.sent(), (std::vector<std::uint32_t>{proto::cmdRoomGetTempManagers, proto::cmdRoomGetManagers,
                                                  proto::cmdRoomGetBlackIPs, proto::cmdRoomGetBlackUsers}));
  d.receive(proto::build(proto::RoomManagers{kOwnId, kRoomId, {{11, "<b>甲</b>"}, {12, "乙"}}}));
  d.receive(proto::build(proto::RoomBlackUsers{kOwnId, kRoomId, {{21, "坏人"}}}));
  d.receive(proto::build(proto::RoomBlackIPs{kOwnId, kRoomId, {{5, 0x0A000001, 0x0A000009}}}));
  d.receive(proto::build(proto::RoomTempManagers{kOwnId, kRoomId, {{9, "九"}}}));
  const session::AdminLists& lists = d.desk.lists();
  ASSERT_EQ(lists.managers.size(), 2u);
  // Only the angle brackets are removed from the listed nick, so "<b>甲</b>" keeps its tag letters
  // as "b甲/b".
  EXPECT_EQ(lists.managers[0].nick, "b甲/b");
  EXPECT_EQ(session::blackIPText(lists.blackIPs.at(0)), "10.0.0.1-10.0.0.9");
  // Equal ends are shown as a single address, and a real range as "first-last".
  EXPECT_EQ(session::blackIPText({6, 0xC0A80001, 0xC0A80001}), "192.168.0.1");

  // Answers change one row each.
  d.receive(proto::build(proto::RoomAddManagerAck{kOwnId, kRoomId, 7, 0}));
  d.receive(proto::build(proto::RoomDelManagerAck{kOwnId, kRoomId, 11, 0}));
  d.receive(proto::build(proto::RoomAddBlackUserAck{kOwnId, kRoomId, 22, 0}));
  d.receive(proto::build(proto::RoomDelBlackUserAck{kOwnId, kRoomId, 21, 0}));
  d.receive(proto::build(proto::RoomEditBlackIPAck{kOwnId, kRoomId, proto::ModifyType::Add,
                                                   {8, 0x0B000001, 0x0B000001}, 0}));
  d.receive(proto::build(proto::RoomEditBlackIPAck{kOwnId, kRoomId, proto::ModifyType::Delete,
                                                   {5, 0, 0}, 0}));
  d.receive(proto::build(proto::RoomSetViceOwnerAck{kOwnId, kRoomId, 12, 1, ""}));
  auto ids = [](const std::vector<proto::NamedUser>& rows) {
    std::vector<std::uint32_t> out;
    for (const auto& r : rows) out.push_back(r.userId);
    return out;
  };
  // 12 stays and 7 is appended after it; 11 is gone.
  EXPECT_EQ(ids(lists.managers), (std::vector<std::uint32_t>{12, 7}));
  EXPECT_EQ(ids(lists.blackUsers), (std::vector<std::uint32_t>{22}));
  ASSERT_EQ(lists.blackIPs.size(), 1u);
  EXPECT_EQ(lists.blackIPs[0].entryId, 8u);
  EXPECT_EQ(d.desk.settings()->viceOwners, (std::vector<std::uint32_t>{7, 12}));
  // Every change is also passed to the view, and its latest copy equals the desk's lists.
  EXPECT_EQ(d.view.lists.back(), lists);

  // Opening the page again empties the lists before the answers come.
  d.desk.loadLists();
  EXPECT_EQ(d.desk.lists(), session::AdminLists{});
}

TEST(AdminDeskDialog, TheSettingsTextsComeWithoutTheirTags) {
  Desk d;
  proto::RoomInfo room = fullRecord();
  // The name and description lose their tags, the description keeps only its first line, and the
  // style is cut at its tag.
  room.name = "<b>好</b>房间";
  room.description = "<i>说明</i>第一行\r\n第二行";
  room.welcomeStyle = "color:red<img src=x onerror=alert(1)>";
  room.welcome = "<b>欢迎</b>";  // the welcome texts are not among them
  d.openDialog(room);
  ASSERT_EQ(d.view.dialogs.size(), 1u);
  EXPECT_EQ(d.view.dialogs[0].name, "好房间");
  EXPECT_EQ(d.view.dialogs[0].description, "说明第一行");
  EXPECT_EQ(d.view.dialogs[0].welcomeStyle, "color:red");
  EXPECT_EQ(d.view.dialogs[0].welcome, "<b>欢迎</b>");
}

// With three vice owners the list is full: adding a new id (12) or one already there (9) sends
// nothing, while removing 9 still sends.
TEST(AdminDeskDialog, AFourthViceOwnerCannotBeAdded) {
  Desk d;
  proto::RoomInfo room = fullRecord();
  room.viceOwners = {7, 9, 11};
  d.openDialog(room);
  d.reset();
  d.desk.addViceOwner(12);
  d.desk.addViceOwner(9);
  EXPECT_TRUE(d.sent().empty());
  d.desk.removeViceOwner(9);
  EXPECT_EQ(d.sent(), std::vector<std::uint32_t>{proto::cmdRoomSetViceOwner});
}

// Without an open dialog, list answers are not stored or reported. An ack still shows its line,
// with the target named from the room list.
TEST(AdminDeskDialog, AnswersWithoutADialogOnlyShowTheirLines) {
  Desk d;
  d.receive(proto::build(proto::RoomManagers{kOwnId, kRoomId, {{11, "甲"}}}));
  d.receive(proto::build(proto::RoomAddManagerAck{kOwnId, kRoomId, 7, 0}));
  EXPECT_FALSE(d.desk.settings());
  EXPECT_EQ(d.desk.lists(), session::AdminLists{});
  EXPECT_TRUE(d.view.lists.empty());
  ASSERT_EQ(d.view.lines.size(), 1u);
  EXPECT_EQ(d.view.lines[0].text, "设置用户 阿七(7) 为管理员成功！");
}

// A target found in the room list is named as nick(id), and one that is not is shown by its
// number. The black-list lines always use the plain number, even for listed user 7. The vice owner
// ack shows its own text as a kind-1 line.
TEST(AdminDeskAnswers, EachAnswerShowsItsLine) {
  struct Case {
    proto::Bytes message;
    SystemLine line;
  };
  const auto priv = ChatScreen::Private;
  const Case cases[] = {
      {proto::build(proto::RoomAddManagerAck{kOwnId, kRoomId, 4444, -1}),
       {2, priv, "设置用户 4444 为管理员失败！原因：指定号码不存在！"}},
      {proto::build(proto::RoomAddManagerAck{kOwnId, kRoomId, 7, -2}),
       {2, priv, "设置用户 阿七(7) 为管理员失败！原因：对方是管理员或已具有管理权限！"}},
      {proto::build(proto::RoomDelManagerAck{kOwnId, kRoomId, 7, -5}),
       {2, priv, "取消用户 阿七(7) 的管理员权限失败！原因：对方为自动管理员！"}},
      {proto::build(proto::RoomDelManagerAck{kOwnId, kRoomId, 4444, -3}),
       {2, priv, "取消用户 4444 的管理员权限失败！原因：权限不够！"}},
      {proto::build(proto::RoomAddBlackUserAck{kOwnId, kRoomId, 7, 0}), {2, priv, "将号码 7 成功添加到黑名单！"}},
      {proto::build(proto::RoomAddBlackUserAck{kOwnId, kRoomId, 7, -1}),
       {2, priv, "将号码 7 添加到黑名单失败！原因：号码不存在或不可用！"}},
      {proto::build(proto::RoomDelBlackUserAck{kOwnId, kRoomId, 7, -2}),
       {2, priv, "将号码 7 从黑名单中删除失败！原因：权限不够！"}},
      {proto::build(proto::RoomDelBlackUserAck{kOwnId, kRoomId, 7, 0}), {2, priv, "将号码 7 从黑名单中删除成功！"}},
      {proto::build(proto::RoomEditBlackIPAck{kOwnId, kRoomId, proto::ModifyType::Add, {}, 1}),
       {2, priv, "你没有设置黑IP的权限！"}},
      {proto::build(proto::RoomEditBlackIPAck{kOwnId, kRoomId, proto::ModifyType::Add, {}, 2}),
       {2, priv, "增加黑IP失败！"}},
      {proto::build(proto::RoomEditBlackIPAck{kOwnId, kRoomId, proto::ModifyType::Delete, {}, 3}),
       {2, priv, "取消黑IP失败！"}},
      {proto::build(proto::RoomSetViceOwnerAck{kOwnId, kRoomId, 7, 1, "副房主已满"}), {1, priv, "副房主已满"}},
      {proto::build(proto::RoomBanChatAck{kOwnId, kRoomId, 0, false, 7}), {2, priv, "禁言操作成功！"}},
      {proto::build(proto::RoomBanChatAck{kOwnId, kRoomId, 0, true, 7}), {2, priv, "解除禁言操作成功！"}},
      {proto::build(proto::RoomBanChatAck{kOwnId, kRoomId, 1, false, 7}), {2, priv, "你要禁言的用户已经不在房间"}},
      {proto::build(proto::RoomBanChatAck{kOwnId, kRoomId, 2, false, 7}),
       {2, priv, " 禁言操作失败，你没有禁该用户的权限"}},
  };
  for (const Case& c : cases) {
    Desk d;
    d.receive(c.message);
    ASSERT_EQ(d.view.lines.size(), 1u) << c.line.text;
    EXPECT_EQ(d.view.lines[0], c.line);
  }
  Desk d;
  // A failed room close is shown as a message box with its title and text, not as a line.
  d.receive(proto::build(proto::RoomCloseRoomAck{kOwnId, kRoomId, -1}));
  ASSERT_EQ(d.view.boxes.size(), 1u);
  EXPECT_EQ(d.view.boxes[0], (std::pair<std::string, std::string>{"查封房间", "您的权限不够！"}));
}

// The record is operator, room, lifted, minutes, user. The line is private when the own user is
// either party and public otherwise, and operator 0 is the system lifting an expired ban. The
// listed user's flag and the room's own ban flag both follow the broadcast.
TEST(AdminDeskBroadcasts, BanLinesForEachSideAndTheFlags) {
  struct Case {
    const char* name;
    proto::RoomChatBanned message;
    SystemLine line;
  };
  const auto priv = ChatScreen::Private;
  const auto pub = ChatScreen::Public;
  const Case cases[] = {
      {"me banned", {7, kRoomId, false, 5, kOwnId}, {1, priv, "你被 阿七(7) 禁言5分钟"}},
      {"I banned", {kOwnId, kRoomId, false, 5, 7}, {1, priv, "阿七(7) 被 你 禁言5分钟!"}},
      {"others", {9, kRoomId, false, 5, 7}, {1, pub, "阿七(7) 被 九(9) 禁言5分钟!"}},
      {"me lifted", {7, kRoomId, true, 0, kOwnId}, {1, priv, "你被 阿七(7) 解除禁言"}},
      {"I lifted", {kOwnId, kRoomId, true, 0, 7}, {1, priv, "阿七(7) 被 你 解除禁言!"}},
      {"others lifted", {9, kRoomId, true, 0, 7}, {1, pub, "阿七(7) 被 九(9) 解除禁言!"}},
      {"system lifts mine", {0, kRoomId, true, 0, kOwnId}, {1, priv, "你因为禁言时间过期而被系统解除禁言"}},
      {"system lifts another", {0, kRoomId, true, 0, 7}, {1, pub, "阿七(7) 因为禁言时间过期而被系统解除禁言!"}},
  };
  for (const Case& c : cases) {
    Desk d;
    d.receive(proto::build(c.message));
    ASSERT_EQ(d.view.lines.size(), 1u) << c.name;
    EXPECT_EQ(d.view.lines[0], c.line) << c.name;
    const proto::RoomUser* user = d.h.room().users()->store().listedUser(c.message.user);
    EXPECT_EQ(user->chatBanned, !c.message.lifted) << c.name;
    EXPECT_EQ(d.h.room().chatBanned(), c.message.user == kOwnId && !c.message.lifted) << c.name;
  }
  // An unlisted operator or user changes nothing and says nothing.
  Desk d;
  d.receive(proto::build(proto::RoomChatBanned{4444, kRoomId, false, 5, kOwnId}));
  d.receive(proto::build(proto::RoomChatBanned{7, kRoomId, false, 5, 4444}));
  EXPECT_TRUE(d.view.lines.empty());
  EXPECT_FALSE(d.h.room().chatBanned());
}

// The record is operator, room, kind, user, and kinds 1, 2 and 3 give the three endings. Even with
// an operator who is not listed (-4 or 4444) and no line shown, user 7 is removed from the list.
TEST(AdminDeskBroadcasts, PutOutLinesThenTheUserIsGone) {
  struct Case {
    proto::RoomKicked message;
    std::vector<SystemLine> lines;
  };
  const Case cases[] = {
      {{kOwnId, kRoomId, 1, 7}, {{2, ChatScreen::Private, "阿七(7) 被 你 请出房间"}}},
      {{9, kRoomId, 2, 7}, {{2, ChatScreen::Public, "阿七(7) 被 九(9) 请出房间并禁止登陆"}}},
      {{9, kRoomId, 3, 7}, {{2, ChatScreen::Public, "阿七(7) 被 九(9) 请出房间并封锁IP"}}},
      {{-4, kRoomId, 1, 7}, {}},
      {{4444, kRoomId, 1, 7}, {}},
  };
  for (const Case& c : cases) {
    Desk d;
    d.receive(proto::build(c.message));
    EXPECT_EQ(d.view.lines, c.lines) << c.message.operatorId;
    EXPECT_EQ(d.h.room().users()->store().listedUser(7), nullptr) << c.message.operatorId;
  }
}

TEST(AdminDeskBroadcasts, RoleChangesReachTheListsAndTheOwnRights) {
  // The desk starts with no rights at role 0, so only the broadcast's role and rights can allow
  // the settings request afterwards.
  Desk d(proto::Rights{}, 15, 0);
  proto::Rights managerRights;
  managerRights.roomSettings = true;
  d.receive(proto::build(proto::RoomManagerAdded{7, kRoomId, kOwnId, {13, "M", "管理", 0, 5}, 0, managerRights}));
  ASSERT_EQ(d.view.lines.size(), 1u);
  EXPECT_EQ(d.view.lines[0], (SystemLine{2, ChatScreen::Private, "你被 阿七(7) 加为本房间的管理员!"}));
  EXPECT_EQ(d.h.room().users()->self().roomRole, 13);
  // The new role's rights hold at once: the settings may now be asked for.
  d.h.sent.clear();
  d.desk.openSettings();
  EXPECT_EQ(d.sent(), std::vector<std::uint32_t>{proto::cmdRoomGetSettings});
}

// Removing a temporary manager takes him out of the open dialog's list and sets his listed role
// from 14 back to 0.
TEST(AdminDeskBroadcasts, ARemovedTempManagerLeavesTheOperatorsDialogList) {
  Desk d;
  d.openDialog();
  d.receive(proto::build(proto::RoomTempManagers{kOwnId, kRoomId, {{9, "九"}}}));
  proto::RoomUser nine = U(9).nick("九").get();
  d.receive(proto::build(proto::RoomTempManagerRemoved{kOwnId, kRoomId, "me", nine}));
  EXPECT_TRUE(d.desk.lists().tempManagers.empty());
  EXPECT_EQ(d.h.room().users()->store().listedUser(9)->roomRole, 0);
}

TEST(AdminDeskWelcome, PreviewGoesToTheViewAndOkSetsTheStyle) {
  Desk d;
  d.openDialog();
  // A preview only reaches the view; nothing goes to the server.
  d.desk.previewWelcomeStyle("color:#00FF00", "欢迎光临");
  ASSERT_EQ(d.view.previews.size(), 1u);
  EXPECT_EQ(d.view.previews[0], (std::pair<std::string, std::string>{"color:#00FF00", "欢迎光临"}));
  EXPECT_TRUE(d.sent().empty());
  // The field holds 100 bytes: a longer style is cut when it is sent.
  d.desk.setWelcomeStyle(std::string(150, 'x'));
  EXPECT_EQ(d.lastSent<proto::RoomSetWelcomeStyle>().style, std::string(100, 'x'));
  // The dialog keeps the whole 150-byte style; only the record sent is cut.
  EXPECT_EQ(d.desk.settings()->welcomeStyle, std::string(150, 'x'));
}

TEST(AdminForms, BlackIPInputIsCheckedBeforeItIsSent) {
  using session::BlackIPMode;
  struct Case {
    session::BlackIPInput input;
    bool accepted;
    std::uint32_t first, last;
    const char* error;
  };
  // Single mode reads only the single field and Range mode only the two ends, so a range with an
  // empty start fails even when the single field holds an address. Equal ends are accepted, and
  // reversed ends are refused with their own text. Addresses come back in host order.
  const Case cases[] = {
      {{BlackIPMode::Single, "10.0.0.5", "", ""}, true, 0x0A000005, 0x0A000005, ""},
      {{BlackIPMode::Range, "", "10.0.0.1", "10.0.0.9"}, true, 0x0A000001, 0x0A000009, ""},
      {{BlackIPMode::Range, "", "10.0.0.9", "10.0.0.1"}, false, 0, 0, "结束IP必须大于开始IP！"},
      {{BlackIPMode::Range, "", "10.0.0.1", "10.0.0.1"}, true, 0x0A000001, 0x0A000001, ""},
      {{BlackIPMode::Single, "10.0.0.256", "", ""}, false, 0, 0, "IP输入错误！"},
      {{BlackIPMode::Single, "10.0.0", "", ""}, false, 0, 0, "IP输入错误！"},
      {{BlackIPMode::Single, "10.0.0.1.2", "", ""}, false, 0, 0, "IP输入错误！"},
      {{BlackIPMode::Single, "a.b.c.d", "", ""}, false, 0, 0, "IP输入错误！"},
      {{BlackIPMode::Range, "10.0.0.1", "", "10.0.0.9"}, false, 0, 0, "IP输入错误！"},
  };
  for (const Case& c : cases) {
    const session::BlackIPOutcome out = session::acceptBlackIP(c.input);
    EXPECT_EQ(out.accepted, c.accepted) << c.input.single << c.input.first;
    EXPECT_EQ(out.first, c.first);
    EXPECT_EQ(out.last, c.last);
    EXPECT_EQ(out.error, c.error);
  }
  // Surrounding spaces are accepted and so is a minus sign, but trailing letters give no id.
  EXPECT_EQ(session::acceptUserIdText(" 10086 "), 10086);
  EXPECT_EQ(session::acceptUserIdText("-3"), -3);
  EXPECT_FALSE(session::acceptUserIdText("12ab"));
}

}  // namespace
