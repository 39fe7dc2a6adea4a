// The rooms' lasting state: the store's tables for roles, black lists and favourites, the
// schema's version step, the registry that keeps rooms in memory and writes through, and
// the demo rooms matching the demo hall page.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "server/store_admin.h"
#include "server/room/room_registry.h"
#include "server/store.h"

namespace server {
namespace {

class TempDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("rc_room_store_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "rooms.db").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void sql(const std::string& text) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, text.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
  }

  std::filesystem::path dir_;
  std::string path_;
};

// A database of the first schema gets the new tables and the new version, and keeps its rows.
TEST_F(TempDatabase, FirstSchemaIsBroughtToTheCurrentVersion) {
  {
    Store store(path_);
    store.putRoom(plainRoom(1001, "老房间", 1, 10001));
  }
  sql("DROP TABLE favourite_rooms; DROP INDEX black_ips_of_room; DROP TABLE friends; DROP TABLE gift_prices; "
      "UPDATE meta SET value = '1' WHERE key = 'schema_version';");
  Store store(path_);
  EXPECT_EQ(store.schemaVersion(), kSchemaVersion);
  EXPECT_EQ(kSchemaVersion, 4);
  EXPECT_EQ(store.room(1001)->info.name, "老房间");
  EXPECT_TRUE(store.addFavouriteRoom(10002, 1001));
  EXPECT_EQ(store.favouriteRooms(10002), std::vector<std::int32_t>{1001});
  EXPECT_TRUE(store.addFriends(10002, 10003));
  store.setGiftPrice(4, 10);
  EXPECT_EQ(store.giftPrice(4), 10);
}

// A database of version 3 keeps its gift prices and gets the gift kinds, the seals, the
// house and the gift log.
TEST_F(TempDatabase, VersionThreeKeepsItsGiftPricesAndGainsTheGiftTables) {
  { Store store(path_); }
  sql("DROP TABLE gift_prices; DROP TABLE seal_prices; DROP TABLE seals; DROP TABLE house; DROP TABLE gift_log; "
      "CREATE TABLE gift_prices(gift_id INTEGER PRIMARY KEY, price INTEGER NOT NULL); "
      "INSERT INTO gift_prices VALUES(9, 520); UPDATE meta SET value = '3' WHERE key = 'schema_version';");
  Store store(path_);
  EXPECT_EQ(store.schemaVersion(), 4);
  EXPECT_EQ(store.gift(9), (GiftItem{9, 520, 0, 0}));
  store.putGift(GiftItem{15, 1, kGiftLucky, 500});
  store.setGiftPrice(15, 2);  // a price change keeps the kind
  EXPECT_EQ(store.gift(15), (GiftItem{15, 2, kGiftLucky, 500}));
  EXPECT_EQ(store.houseCoins(), 0);
  store.creditHouse(7);
  EXPECT_EQ(store.moneyTotal(), 7);
}

// Two payments race, each on its own connection, for coins that pay for one of them: exactly
// one goes through and the balance ends at zero, never below.
TEST_F(TempDatabase, PaymentsRacingForTheSameCoinsChargeOnce) {
  {
    Store store(path_);
    initDemo(store, 1000, std::string("pw"), std::string("door"));
  }
  for (int round = 0; round < 10; ++round) {
    {
      Store store(path_);
      ASSERT_TRUE(store.setBalance(10007, 30, 0));
    }
    // Two connections, opened one after the other (opening writes the schema version).
    Store one(path_), two(path_);
    std::atomic<int> ready{0};
    std::atomic<int> paid{0};
    auto payer = [&](Store& store) {
      ++ready;
      while (ready.load() < 2) {
      }
      if (store.pay(10007, 10002, 30)) ++paid;
    };
    std::thread first(payer, std::ref(one)), second(payer, std::ref(two));
    first.join();
    second.join();
    Store store(path_);
    EXPECT_EQ(paid.load(), 1) << "round " << round;
    EXPECT_EQ(store.account(10007)->coins, 0) << "round " << round;
  }
  Store store(path_);
  EXPECT_EQ(store.account(10002)->points, 300);
  EXPECT_FALSE(store.pay(10007, 10002, 1));
  EXPECT_FALSE(store.pay(10007, 10002, -5));
  EXPECT_EQ(store.account(10007)->coins, 0);
}

// Twenty senders, each on its own connection, spend from one balance at the same moment,
// the way every gift does (spend, credit, in one transaction): never more go through than
// the coins pay for, what went through is exactly what the receivers gained, and the total is
// what it was.
TEST_F(TempDatabase, TwentySendersOnOneBalanceNeverOverdrawItAndLoseNothing) {
  {
    Store store(path_);
    initDemo(store, 1000, std::string("pw"), std::string("door"));
    ASSERT_TRUE(store.setBalance(10007, 300, 0));
  }
  const std::int64_t total = Store(path_).moneyTotal();
  constexpr int kSenders = 20;
  std::vector<std::unique_ptr<Store>> connections;
  for (int i = 0; i < kSenders; ++i) connections.push_back(std::make_unique<Store>(path_));
  std::atomic<int> ready{0};
  std::atomic<int> sent{0};
  std::vector<std::thread> senders;
  for (int i = 0; i < kSenders; ++i) {
    senders.emplace_back([&, i] {
      Store& store = *connections[static_cast<std::size_t>(i)];
      ++ready;
      while (ready.load() < kSenders) {
      }
      for (int attempt = 0; attempt < 3; ++attempt) {
        bool paid = false;
        try {
          store.transaction([&] {
            if (!store.spend(10007, 30)) return;
            if (!store.credit(10002 + i % 3, 0, 30)) throw StoreError(0, "no receiver");
            paid = true;
          });
        } catch (const StoreError&) {
          // A busy database fails the whole transaction, which changed nothing.
          paid = false;
        }
        if (paid) ++sent;
      }
    });
  }
  for (auto& t : senders) t.join();
  connections.clear();
  Store store(path_);
  EXPECT_LE(sent.load(), 10);
  EXPECT_GT(sent.load(), 0);
  EXPECT_EQ(store.account(10007)->coins, 300 - 30 * sent.load());
  EXPECT_GE(store.account(10007)->coins, 0);
  EXPECT_EQ(store.account(10002)->points + store.account(10003)->points + store.account(10004)->points,
            30 * sent.load());
  EXPECT_EQ(store.moneyTotal(), total);
}

// Connections opening one file at the same moment all open: each waits for the others'
// schema step instead of failing with "database is locked".
TEST_F(TempDatabase, ConnectionsOpenedAtOnceAllOpen) {
  { Store store(path_); }
  for (int round = 0; round < 5; ++round) {
    constexpr int kOpeners = 4;
    std::atomic<int> ready{0};
    std::atomic<int> opened{0};
    std::vector<std::string> errors(kOpeners);
    std::vector<std::thread> openers;
    for (int i = 0; i < kOpeners; ++i) {
      openers.emplace_back([&, i] {
        ++ready;
        while (ready.load() < kOpeners) {
        }
        try {
          Store store(path_);
          ++opened;
        } catch (const std::exception& e) {
          errors[static_cast<std::size_t>(i)] = e.what();
        }
      });
    }
    for (auto& t : openers) t.join();
    EXPECT_EQ(opened.load(), kOpeners) << "round " << round << ": " << errors[0] << errors[1] << errors[2] << errors[3];
  }
}

TEST_F(TempDatabase, NewerSchemaIsRefused) {
  { Store store(path_); }
  sql("UPDATE meta SET value = '" + std::to_string(kSchemaVersion + 1) + "' WHERE key = 'schema_version';");
  EXPECT_THROW(Store store(path_), std::runtime_error);
}

// What the registry changes is in the store: a fresh server on the same file finds it.
TEST_F(TempDatabase, RoomStateOutlivesARestart) {
  std::uint32_t kept = 0, dropped = 0;
  {
    Store store(path_);
    initDemo(store, 1000, std::string("pw"), std::string("door"));
    RoomRegistry rooms(store);
    EXPECT_TRUE(rooms.setRole(1001, 10007, kRoleManager));
    EXPECT_TRUE(rooms.setRole(1001, 10003, kRoleNone));
    EXPECT_TRUE(rooms.addBlackUser(1001, 10008));
    EXPECT_TRUE(rooms.addBlackUser(1001, 10009));
    EXPECT_TRUE(rooms.removeBlackUser(1001, 10009));
    kept = rooms.addBlackIP(1001, 0x0a000000, 0x0a0000ff);
    dropped = rooms.addBlackIP(1001, 0xc0a80001, 0xc0a80001);
    EXPECT_NE(kept, 0u);
    EXPECT_TRUE(rooms.removeBlackIP(1001, dropped));
    store.addFavouriteRoom(10002, 1003);
  }
  Store store(path_);
  RoomRegistry rooms(store);
  const RoomState* room = rooms.find(1001);
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->room.info.name, "欢乐大厅");
  EXPECT_EQ(room->roles, (std::map<std::int32_t, std::uint8_t>{{10004, kRoleTempManager}, {10007, kRoleManager}}));
  EXPECT_EQ(room->blackUsers, (std::set<std::int32_t>{10008}));
  EXPECT_EQ(room->blackIPs, (std::vector<BlackIPRange>{{kept, 0x0a000000, 0x0a0000ff}}));
  EXPECT_EQ(store.favouriteRooms(10002), std::vector<std::int32_t>{1003});
  EXPECT_TRUE(store.isBlackUser(1001, 10008));
}

class Registry : public ::testing::Test {
 protected:
  Registry() : store_(":memory:"), rooms_(store_) {
    initDemo(store_, 1000, std::string("pw"), std::string("door"));
  }
  Store store_;
  RoomRegistry rooms_;
};

TEST_F(Registry, RolesComeFromTheRecordAndTheStoredRoles) {
  struct Case {
    std::uint32_t roomId;
    std::int32_t userId;
    std::uint8_t role;
  };
  const Case cases[] = {
      {1001, 10001, kRoleOwner},      {1001, 10002, kRoleViceOwner}, {1001, 10003, kRoleManager},
      {1001, 10004, kRoleTempManager}, {1001, 10005, kRoleNone},     {1002, 10002, kRoleOwner},
      {1002, 10001, kRoleNone},       {1001, 0, kRoleNone},          {4242, 10001, kRoleNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rooms_.roleOf(c.roomId, c.userId), c.role) << c.roomId << " " << c.userId;
  }
}

TEST_F(Registry, UnknownRoomsAreNotKeptAndTakeNoChanges) {
  for (std::uint32_t id : {4242u, 0u, 0x80000000u, 0xffffffffu}) {
    EXPECT_EQ(rooms_.find(id), nullptr) << id;
    EXPECT_FALSE(rooms_.setRole(id, 10001, kRoleManager));
    EXPECT_FALSE(rooms_.addBlackUser(id, 10001));
    EXPECT_EQ(rooms_.addBlackIP(id, 1, 2), 0u);
  }
  EXPECT_EQ(rooms_.cachedRooms(), 0u);
  EXPECT_FALSE(store_.isBlackUser(4242, 10001));
}

TEST_F(Registry, BlackIPRangesHoldTheirEndsAndRefuseReversedRanges) {
  EXPECT_EQ(rooms_.addBlackIP(1001, 0x0a000010, 0x0a00000f), 0u);
  EXPECT_TRUE(store_.blackIPs(1001).empty());
  ASSERT_NE(rooms_.addBlackIP(1001, 0x0a000010, 0x0a000020), 0u);
  struct Case {
    std::uint32_t ip;
    bool black;
  };
  for (const Case& c : {Case{0x0a00000f, false}, Case{0x0a000010, true}, Case{0x0a000018, true},
                        Case{0x0a000020, true}, Case{0x0a000021, false}}) {
    EXPECT_EQ(rooms_.isBlackIP(1001, c.ip), c.black) << std::hex << c.ip;
  }
  EXPECT_FALSE(rooms_.isBlackIP(1002, 0x0a000018));  // another room's list
}

// A write that fails changes nothing in memory either.
TEST_F(Registry, FailedWriteLeavesMemoryAsItWas) {
  ASSERT_NE(rooms_.find(1001), nullptr);
  store_.injectFaults(StoreFault::DiskFull, 1);
  EXPECT_THROW(rooms_.setRole(1001, 10005, kRoleManager), StoreError);
  EXPECT_EQ(rooms_.roleOf(1001, 10005), kRoleNone);
  store_.injectFaults(StoreFault::IoError, 1);
  EXPECT_THROW(rooms_.addBlackUser(1001, 10005), StoreError);
  EXPECT_FALSE(rooms_.isBlackUser(1001, 10005));
}

// Reading a room again after an operator's edit shows the edit; a room deleted is forgotten.
TEST_F(Registry, ReloadTakesTheOperatorsEdit) {
  ASSERT_EQ(rooms_.find(1002)->room.info.name, "音乐之声");
  Room edited = *store_.room(1002);
  edited.info.name = "改过的名字";
  store_.putRoom(edited);
  EXPECT_EQ(rooms_.find(1002)->room.info.name, "音乐之声");  // memory until told
  EXPECT_EQ(rooms_.reload(1002)->room.info.name, "改过的名字");
}

TEST(DemoRooms, HallPageOffersTheDemoRoomsByTheirNames) {
  std::ifstream page(std::string(RC_SOURCE_DIR) + "/data/Web/hall/index.html");
  ASSERT_TRUE(page);
  std::stringstream text;
  text << page.rdbuf();
  const std::string html = text.str();
  // Each link reads  href="lumroomid:ID,FLAG">NAME (ID)</a>.
  std::map<std::int32_t, std::string> offered;
  const std::string scheme = "href=\"lumroomid:";
  for (auto at = html.find(scheme); at != std::string::npos; at = html.find(scheme, at + 1)) {
    const std::size_t idStart = at + scheme.size();
    const std::string id = html.substr(idStart, html.find(',', idStart) - idStart);
    const std::size_t captionStart = html.find('>', idStart) + 1;
    const std::string caption = html.substr(captionStart, html.find("</a>", captionStart) - captionStart);
    const std::string suffix = " (" + id + ")";
    ASSERT_GT(caption.size(), suffix.size()) << caption;
    EXPECT_EQ(caption.substr(caption.size() - suffix.size()), suffix);  // the caption names the linked room
    offered[std::stoi(id)] = caption.substr(0, caption.size() - suffix.size());
  }
  Store store(":memory:");
  initDemo(store, 1000, std::string("pw"), std::string("door"));
  ASSERT_EQ(offered.size(), 3u);
  for (const auto& [id, name] : offered) {
    auto room = store.room(id);
    ASSERT_TRUE(room) << id;
    EXPECT_EQ(room->info.name, name) << id;
  }
}

}  // namespace
}  // namespace server
