#include "server/store_admin.h"

#include "base/digest.h"
#include "base/gbk.h"
#include "server/hall/password_hash.h"

namespace server {

std::string clientDigest(std::string_view plainPassword) {
  return base::digestToHex(base::md5Text(base::utf8ToGbk(plainPassword)));
}

namespace {

proto::RightSet allValues() {
  proto::RightSet set;
  set.fill(0xff);
  return set;
}

proto::Rights fullRights() {
  proto::Rights r;
  r.roomSettings = r.postNotice = true;
  r.managers = r.tempManagers = r.blackUsers = r.blackIPs = r.kick = r.holdMic = allValues();
  r.banChat = r.seeStealth = r.seeIP = allValues();
  r.moveQueue = r.addMicTime = true;
  r.micKinds = 0x7f;
  r.exchange = r.watchPrivateMic = true;
  return r;
}

// Kinds a user may take: 1 public mic, 2 and 3 private mics, 6 the queue.
constexpr std::uint8_t kUserMicKinds = (1 << 1) | (1 << 2) | (1 << 3) | (1 << 6);

}  // namespace

void putDefaultTemplates(Store& store) {
  const proto::RightSet overUsers = proto::makeRightSet({0, kLevelRegistered, kLevelGuest});
  proto::Rights user;
  user.micKinds = kUserMicKinds;
  user.exchange = true;
  user.watchPrivateMic = true;
  store.putTemplate(TemplateKind::Level, 1, {fullRights(), "站长", "level1", 0x0000ff, 1});
  store.putTemplate(TemplateKind::Level, kLevelRegistered, {user, "注册用户", "level15", 0, 15});
  store.putTemplate(TemplateKind::Level, kLevelGuest, {proto::Rights{}, "游客", "level16", 0x808080, 16});

  proto::Rights vice = fullRights();
  vice.managers = overUsers;
  proto::Rights manager;
  manager.postNotice = true;
  manager.tempManagers = manager.blackUsers = manager.kick = manager.holdMic = overUsers;
  manager.banChat = overUsers;
  manager.moveQueue = manager.addMicTime = true;
  manager.micKinds = kUserMicKinds;
  proto::Rights temp;
  temp.kick = temp.banChat = overUsers;
  temp.micKinds = kUserMicKinds;
  store.putTemplate(TemplateKind::Role, kRoleOwner, {fullRights(), "房主", "owner", 0xff0000, 5});
  store.putTemplate(TemplateKind::Role, kRoleViceOwner, {vice, "副房主", "viceowner", 0xcc0000, 6});
  store.putTemplate(TemplateKind::Role, kRoleManager, {manager, "管理员", "manager", 0x008000, 13});
  // Picture names travel in 10-byte fields of the user record: "tempmgr", not a longer one.
  store.putTemplate(TemplateKind::Role, kRoleTempManager, {temp, "临时管理", "tempmgr", 0x00a000, 14});

  proto::Rights castle;
  castle.kick = castle.banChat = overUsers;
  store.putTemplate(TemplateKind::Castle, 0, {castle, "城主", "H_King", 0, 0});
  store.putTemplate(TemplateKind::Castle, 1, {castle, "城主夫人", "H_Queen", 0, 0});
}

std::int32_t addUser(Store& store, std::int32_t id, const std::string& nick, std::uint8_t level,
                     const std::string& plainPassword, int iterations) {
  Account account;
  account.id = id;
  account.nick = nick;
  account.level = level;
  account.password = hashPassword(clientDigest(plainPassword), iterations);
  return store.addAccount(account);
}

Room plainRoom(std::int32_t id, const std::string& name, std::uint16_t line, std::int32_t ownerId) {
  Room room;
  proto::RoomInfo& r = room.info;
  r.roomId = static_cast<std::uint32_t>(id);
  r.name = name;
  r.ownerId = static_cast<std::uint32_t>(ownerId);
  r.line = line;
  r.publicMics = 3;
  r.maxUsers = 500;
  r.giftShowIntervalMs = 100;
  r.giftsPerShow = 10;
  r.chatBits = 0xf;
  r.micBits = 0x15;  // the three public mics open
  r.freeMicMinutes = 10;
  r.banMinutes = 5;
  r.chatIntervalSeconds = 3;
  r.welcomeStyle = "font-size:10pt;color:#0000ff";
  return room;
}

DemoSetup initDemo(Store& store, int iterations, std::optional<std::string> userPassword,
                   std::optional<std::string> roomPassword) {
  DemoSetup setup;
  store.transaction([&] {
    putDefaultTemplates(store);
    for (std::int32_t i = 1; i <= 10; ++i) {
      DemoCredential user{kFirstUserId - 1 + i, "演示" + std::to_string(i),
                          userPassword ? *userPassword : randomPassword(10)};
      Account account;
      account.id = user.userId;
      account.nick = user.nick;
      account.level = i == 1 ? 1 : kLevelRegistered;
      account.memberType = i == 5 ? 2 : i == 6 ? 1 : 0;
      account.coins = 100000;
      // Something to show in a profile dialog; contact details only ever go to their owner.
      static constexpr const char* kProvinces[] = {"北京", "上海", "浙江", "广东", "四川"};
      account.profile.sex = static_cast<std::int16_t>(i % 2 == 0);
      account.profile.age = static_cast<std::int16_t>(20 + i);
      account.profile.country = "中国";
      account.profile.province = kProvinces[(i - 1) % 5];
      account.profile.note = "演示帐号" + std::to_string(i);
      account.profile.email = "demo" + std::to_string(i) + "@example.org";
      account.password = hashPassword(clientDigest(user.password), iterations);
      if (store.addAccount(account) == 0) {
        throw std::runtime_error("user " + std::to_string(user.userId) + " exists already");
      }
      setup.users.push_back(user);
    }
    // The names are those the demo hall page (data/Web/hall/index.html) offers.
    Room first = plainRoom(1001, "欢乐大厅", 1, 10001);
    first.info.viceOwners[0] = 10002;
    first.info.description = "人气房间";
    first.info.welcome = "欢迎光临！";
    store.putRoom(first);
    Room second = plainRoom(1002, "音乐之声", 2, 10002);
    second.info.description = "唱歌交友";
    second.allowGuests = false;
    store.putRoom(second);
    Room third = plainRoom(1003, "午夜电台", 3, 10001);
    setup.roomPassword = roomPassword ? *roomPassword : randomPassword(6);
    third.info.password = setup.roomPassword;
    store.putRoom(third);
    // The prices of the demo gift catalogue (tools/catalogue/Gift.csv), for the paid mics.
    static constexpr std::pair<std::int32_t, std::int32_t> kGiftPrices[] = {
        {1, 1},    {2, 1},     {3, 2},     {4, 10},    {5, 1},    {6, 3},  {7, 5},
        {8, 6},    {9, 520},   {10, 1000}, {11, 2000}, {12, 3000}, {13, 5000}, {14, 4000},
        {15, 1},   {16, 2},    {17, 10},   {18, 5},    {19, 100}, {20, 200}, {21, 50},
        {22, 30},  {23, 10},   {24, 50},   {25, 30},   {26, 9999}, {27, 2}};
    for (const auto& [gift, price] : kGiftPrices) store.setGiftPrice(gift, price);
    store.setRoomRole(1001, 10003, kRoleManager);
    store.setRoomRole(1001, 10004, kRoleTempManager);
    store.setRoomRole(1002, 10003, kRoleManager);
  });
  return setup;
}

}  // namespace server
