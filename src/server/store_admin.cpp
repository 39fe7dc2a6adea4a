/*
 * Seeds a store for command-line administration: the default level, role and castle templates,
 * single accounts, plain rooms and a complete demo. Passwords go through clientDigest and then
 * hashPassword, so only a salted hash of what a client would send is written. initDemo checks its
 * options first, then makes all its writes inside one store.transaction call: templates, users,
 * three rooms, gift and seal prices, house coins and room roles. It returns the user credentials
 * and the room password so the caller can show them.
 */
#include "server/store_admin.h"

#include "base/digest.h"
#include "base/gbk.h"
#include "server/hall/password_hash.h"

namespace server {

// addUser and initDemo both hash this digest rather than the plain text, so the stored hash is
// built from the same input a logging-in client sends.
std::string clientDigest(std::string_view plainPassword) {
  return base::digestToHex(base::md5Text(base::utf8ToGbk(plainPassword)));
}

namespace {

// Sets every bit of the set; fullRights gives this to each of its RightSet fields.
proto::RightSet allValues() {
  proto::RightSet set;
  set.fill(0xff);
  return set;
}

// Every boolean right is true and every RightSet is allValues; the level 1 and owner templates use
// it as is, and the vice owner narrows it.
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
  // Holds 0 and the registered and guest levels; the vice owner, manager, temporary manager and
  // castle templates get this in place of allValues.
  const proto::RightSet overUsers = proto::makeRightSet({0, kLevelRegistered, kLevelGuest});
  proto::Rights user;
  user.micKinds = kUserMicKinds;
  user.exchange = true;
  user.watchPrivateMic = true;
  // Level 1 gets fullRights; the registered level gets only user mic kinds, exchange and
  // private-mic watching; the guest level gets a default Rights.
  store.putTemplate(TemplateKind::Level, 1, {fullRights(), "站长", "level1", 0x0000ff, 1});
  store.putTemplate(TemplateKind::Level, kLevelRegistered, {user, "注册用户", "level15", 0, 15});
  store.putTemplate(TemplateKind::Level, kLevelGuest, {proto::Rights{}, "游客", "level16", 0x808080, 16});

  // The vice owner differs from the owner only in managers, which shrinks from allValues to
  // overUsers.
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

  // Both castle titles, keys 0 and 1, share these rights: kick and banChat over overUsers and
  // nothing else.
  proto::Rights castle;
  castle.kick = castle.banChat = overUsers;
  store.putTemplate(TemplateKind::Castle, 0, {castle, "城主", "H_King", 0, 0});
  store.putTemplate(TemplateKind::Castle, 1, {castle, "城主夫人", "H_Queen", 0, 0});
}

// Only id, nick, level and password are set; other Account fields keep their defaults.
// store.addAccount's result is returned unchanged.
std::int32_t addUser(Store& store, std::int32_t id, const std::string& nick, std::uint8_t level,
                     const std::string& plainPassword, int iterations) {
  Account account;
  account.id = id;
  account.nick = nick;
  account.level = level;
  account.password = hashPassword(clientDigest(plainPassword), iterations);
  return store.addAccount(account);
}

// The ids are cast to uint32 for RoomInfo. Fields not set here keep RoomInfo's defaults, and
// callers such as initDemo overwrite some afterwards.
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
                   std::optional<std::string> roomPassword, const DemoOptions& options) {
  DemoSetup setup;
  // Both checks run before the transaction, so bad options leave the store untouched; users = 9
  // throws at once.
  if (options.users < 10 || options.users > kMaxDemoUsers) {
    throw std::runtime_error("a demo has 10 to " + std::to_string(kMaxDemoUsers) + " users");
  }
  if (options.coins < 0) throw std::runtime_error("a starting balance is not negative");
  // The password of every user is hashed once: many users must not cost many hashes.
  std::optional<PasswordHash> sharedHash;
  // Without a given password, sharedHash stays empty and each user gets a random 10-character
  // password and a hash of its own at the account.password line.
  if (userPassword) sharedHash = hashPassword(clientDigest(*userPassword), iterations);
  store.transaction([&] {
    putDefaultTemplates(store);
    // User i gets id kFirstUserId - 1 + i, so i = 1 is kFirstUserId and the ids run on without
    // gaps.
    for (std::int32_t i = 1; i <= options.users; ++i) {
      DemoCredential user{kFirstUserId - 1 + i, "演示" + std::to_string(i),
                          userPassword ? *userPassword : randomPassword(10)};
      Account account;
      account.id = user.userId;
      account.nick = user.nick;
      // Only the first user gets level 1, the fullRights level; all others are registered users.
      account.level = i == 1 ? 1 : kLevelRegistered;
      // User 5 gets member type 2, user 6 gets 1, and every other user gets 0.
      account.memberType = i == 5 ? 2 : i == 6 ? 1 : 0;
      account.coins = options.coins;
      // Something to show in a profile dialog; contact details only ever go to their owner.
      static constexpr const char* kProvinces[] = {"北京", "上海", "浙江", "广东", "四川"};
      // Even i gives sex 1 and odd i gives 0. Age is 20 + i, so i = 3 gives 23. The province
      // cycles through the five entries, so i = 6 wraps back to index 0.
      account.profile.sex = static_cast<std::int16_t>(i % 2 == 0);
      account.profile.age = static_cast<std::int16_t>(20 + i);
      account.profile.country = "中国";
      account.profile.province = kProvinces[(i - 1) % 5];
      account.profile.note = "演示帐号" + std::to_string(i);
      account.profile.email = "demo" + std::to_string(i) + "@example.org";
      account.password = sharedHash ? *sharedHash : hashPassword(clientDigest(user.password), iterations);
      // A taken id throws out of the transaction lambda, and setup.users never receives that user.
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
    // The room password is random (6 characters) unless one is given, and setup carries it back so
    // the caller can show it.
    setup.roomPassword = roomPassword ? *roomPassword : randomPassword(6);
    third.info.password = setup.roomPassword;
    store.putRoom(third);
    // The demo gift and seal catalogues (tools/catalogue/Gift.csv and Seal.csv) as the
    // server sells them: id, price, kind and a lucky gift's highest multiple.
    static constexpr GiftItem kGifts[] = {
        {1, 1, 0, 0},     {2, 1, 0, 0},     {3, 2, 0, 0},    {4, 10, 0, 0},    {5, 1, 0, 0},
        {6, 3, 0, 0},     {7, 5, 0, 0},     {8, 6, 0, 0},    {9, 520, 0, 0},   {10, 1000, 0, 0},
        {11, 2000, 0, 0}, {12, 3000, 1, 0}, {13, 5000, 1, 0}, {14, 4000, 1, 0}, {15, 1, 3, 500},
        {16, 2, 3, 100},  {17, 10, 3, 1000}, {18, 5, 3, 50}, {19, 100, 4, 0},  {20, 200, 5, 0},
        {21, 50, 5, 0},   {22, 30, 4, 0},   {23, 10, 2, 0},  {24, 50, 2, 0},   {25, 30, 2, 0},
        {26, 9999, 0, 0}, {27, 2, 0, 0}};
    // putGift and putSeal use INSERT OR REPLACE, so running this again overwrites the prices by id
    // instead of failing.
    for (const GiftItem& gift : kGifts) store.putGift(gift);
    static constexpr SealItem kSeals[] = {{1, 10, 30}, {2, 10, 30}, {3, 5, 15},    {4, 20, 60},
                                          {5, 20, 60}, {6, 15, 45}, {7, 80, 120}, {8, 100, 120}};
    for (const SealItem& seal : kSeals) store.putSeal(seal);
    // What lucky prizes are paid from.
    store.creditHouse(kDemoHouseCoins);
    // 10003 becomes manager in rooms 1001 and 1002, and 10004 becomes temporary manager in 1001
    // only.
    store.setRoomRole(1001, 10003, kRoleManager);
    store.setRoomRole(1001, 10004, kRoleTempManager);
    store.setRoomRole(1002, 10003, kRoleManager);
  });
  return setup;
}

}  // namespace server
