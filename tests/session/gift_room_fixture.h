/*
 * Builds a test room in which a GiftDesk, a MicDesk and a ChatController are hooked to a
 * RoomHarness through RoomHooks; the chat, the desk and the harness share one FakeClock. The
 * desk's views are recorders that append each call's arguments or count calls, so tests can check
 * afterwards what the desk drew. The constructor attaches the desk and mic desk before entering,
 * the chat after it, then delivers a user list through receive and clears every recording and sent
 * message, so tests see only what they cause. step advances the clock, ticks the harness and
 * passes new paced gift lines to the desk; receive queues a message and makes one step.
 */
#pragma once
// An entered room whose gift hook is a GiftDesk with a small gift and seal catalogue, the
// room's chat screens (a ChatController) and a mic desk, on a fake clock; its list holds
// the own user and users 7 ("阿七", on a confirm-first private mic) and 9. The gift windows
// are a recorder. The local date-time moves with the tick clock.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "chat/emotion_table.h"
#include "chat/phrase_list.h"
#include "gifts/gift_catalogue.h"
#include "proto/record.h"
#include "proto/records.h"
#include "room_fixture.h"
#include "session/gifts/gift_desk.h"
#include "session/mic/mic_desk.h"
#include "session/room/chat_controller.h"
#include "user_fixtures.h"

namespace gift_test {

using session_test::kOwnId;
using session_test::kRoomId;

// One second as a fraction of a day, because localNow counts in days: 86400 seconds per day, so
// 1/86400.
inline constexpr double kSecond = 1.0 / 86400.0;
inline constexpr double kLocal0 = 45000.5;  // the local date-time when the room is entered
// Program folder given to both the chat controller and the desk; expected paths such as
// /opt/rc/Picture/Gift/g1.png are built from it.
inline constexpr const char* kFolder = "/opt/rc/";

// Gift ids of the test catalogue.
enum : std::uint32_t {
  kRose = 1,       // ordinary, with a flash file and a card picture
  kCar = 2,        // site-wide
  kCastle = 3,     // castle siege
  kManagerFire = 4,
  kUserFire = 5,
  kLuckyStar = 6,  // lucky, 500 at most
  kLetter = 7,     // ordinary runway gift
  kPlane = 8,      // site-wide runway gift
  kLolly = 9,      // the short gift, no flash
  kUnknownGift = 99,
};

// Derives file names from the id: for id 1 the picture is g1.png and the card card1.png;
// receiverValue is half the price by integer division, so a price of 1 gives 0.
inline gifts::GiftItem giftItem(std::uint32_t id, std::string name, std::int8_t kind, std::int32_t price) {
  gifts::GiftItem g;
  g.giftId = static_cast<std::int32_t>(id);
  g.giftName = std::move(name);
  g.unitName = "个";
  g.price = price;
  g.receiverValue = price / 2;
  g.category = "普通";
  g.giftKind = kind;
  g.pictureFile = "g" + std::to_string(id) + ".png";
  g.cardPicture = "card" + std::to_string(id) + ".png";
  return g;
}

// Each item is encoded and the encodings are concatenated, so the catalogue is read through the
// same fromBytes path as a real one; the error text is not checked here.
inline gifts::GiftCatalogue testGifts() {
  std::vector<gifts::GiftItem> items = {
      giftItem(kRose, "玫瑰", 0, 10),       giftItem(kCar, "跑车", 1, 1000),
      giftItem(kCastle, "城堡", 2, 500),    giftItem(kManagerFire, "烟花", 4, 100),
      giftItem(kUserFire, "礼花", 5, 200),  giftItem(kLuckyStar, "幸运星", 3, 100),
      giftItem(kLetter, "情书", 0, 50),     giftItem(kPlane, "飞机", 1, 3000),
      giftItem(kLolly, "棒棒糖", 0, 1)};
  // Indexes follow the list's order: 0 is the rose, 3 the managers' fireworks, 5 the lucky star, 6
  // and 7 the letter and plane, 8 the lolly; reordering the list moves these settings to other
  // gifts.
  items[0].flashFile = "rose.swf";
  items[0].unitName = "朵";
  items[3].unitName = " 束 ";
  items[5].maxMultiple = 500;
  items[6].runwayFlag = 1;
  items[7].runwayFlag = 1;
  items[8].isShortGift = 1;
  std::vector<std::uint8_t> bytes;
  for (const auto& g : items) {
    const auto b = gifts::encodeGiftItem(g);
    bytes.insert(bytes.end(), b.begin(), b.end());
  }
  std::string error;
  return gifts::GiftCatalogue::fromBytes(bytes, error);
}

// A one-item seal catalogue, seal 4, built through the same encode and fromBytes round trip as the
// gifts.
inline gifts::SealCatalogue testSeals() {
  gifts::SealItem s;
  s.sealId = 4;
  s.sealName = "猪头";
  s.category = "搞笑";
  s.price = 100;
  s.duration = 60;
  s.pictureFile = "pig.png";
  std::string error;
  return gifts::SealCatalogue::fromBytes(gifts::encodeSealItem(s), error);
}

// What the desk draws on the room's own view (balances, lines, the user lists).
struct DeskView : session::RoomView {
  // Each showBalances call appends one coins-and-points pair; GiftRoom::shown reads the last one.
  std::vector<std::pair<std::int32_t, std::int32_t>> balances;
  std::vector<session::SystemLine> lines;
  // Counts usersChanged calls; set back to 0 after the constructor's own user list.
  int userRedraws = 0;
  void showBalances(std::int32_t coins, std::int32_t points) override { balances.emplace_back(coins, points); }
  void showSystemLine(const session::SystemLine& line) override { lines.push_back(line); }
  void usersChanged() override { ++userRedraws; }
};

// Each override appends its argument or bumps a counter; switches returns on unchanged, so a test
// controls what the desk reads by assigning it.
struct GiftWindows : session::GiftView {
  session::GiftSwitches on;
  std::vector<std::pair<std::uint32_t, std::string>> receivers;
  std::vector<std::int32_t> exchanges;
  std::vector<std::uint32_t> sealDialogs;
  int histories = 0;
  int historyChanges = 0;
  std::vector<std::pair<std::int32_t, std::int32_t>> balances;
  std::vector<session::GiftShowFacts> flashes;
  std::vector<session::GiftShowFacts> cards;
  std::vector<std::pair<session::GiftSound, std::string>> sounds;
  int shakes = 0;
  std::vector<session::LuxuryStrip> strips;
  std::vector<std::vector<proto::GiftShow>> runways;
  std::vector<session::LuckyBarLine> luckyLines;
  std::vector<session::CastleNotice> castles;
  std::vector<session::HornLine> horns;
  std::vector<chat::Line> news;
  std::vector<session::FireworksQuestion> questions;
  std::vector<session::DedicationRequest> dedications;
  std::vector<std::vector<session::BatchGiftUser>> batches;

  session::GiftSwitches switches() const override { return on; }
  void showBalances(std::int32_t coins, std::int32_t points) override { balances.emplace_back(coins, points); }
  void selectGiftReceiver(std::uint32_t userId, const std::string& nick) override {
    receivers.emplace_back(userId, nick);
  }
  void playFlashEffect(const session::GiftShowFacts& g) override { flashes.push_back(g); }
  void startGiftPlayer(const session::GiftShowFacts& g) override { cards.push_back(g); }
  void playSound(session::GiftSound s, const std::string& path) override { sounds.emplace_back(s, path); }
  void shakeWindow() override { ++shakes; }
  void showLuxuryStrip(const session::LuxuryStrip& s) override { strips.push_back(s); }
  void runwayChanged(const std::vector<proto::GiftShow>& r) override { runways.push_back(r); }
  void showLuckyBar(const session::LuckyBarLine& l) override { luckyLines.push_back(l); }
  void castleChanged(const session::CastleNotice& n) override { castles.push_back(n); }
  void showHorn(const session::HornLine& h) override { horns.push_back(h); }
  void showHornNews(const chat::Line& l) override { news.push_back(l); }
  void askFireworks(const session::FireworksQuestion& q) override { questions.push_back(q); }
  void askDedication(const session::DedicationRequest& d) override { dedications.push_back(d); }
  void showBatchGift(const std::vector<session::BatchGiftUser>& u) override { batches.push_back(u); }
  void showExchange(std::int32_t points) override { exchanges.push_back(points); }
  void showSealDialog(std::uint32_t userId) override { sealDialogs.push_back(userId); }
  void showGiftHistory(gifts::GiftDetail&) override { ++histories; }
  void giftHistoryChanged(const gifts::GiftDetail&) override { ++historyChanges; }
};

struct GiftRoom {
  // Defaults to the shared demo self and room; other values let a test enter as another user or
  // into another room.
  explicit GiftRoom(proto::SelfInfo self = session_test::demoSelf(), proto::RoomInfo info = session_test::demoRoom())
      : chat(clock, chatSetup()),
        mics(micView, nullptr),
        desk(view, clock, [this] { return localNow(); }, deskSetup()),
        h(clock, session::RoomHooks{nullptr, &desk, &mics, nullptr}, options()) {
    // The desk and mic desk attach before h.enter and the chat controller after it; setGiftView
    // makes the desk's window calls land in windows.
    desk.attach(h.room());
    mics.attach(h.room());
    desk.setGiftView(&windows);
    h.enter(self, info);
    chat.attach(h.room());
    proto::RoomUserList list;
    list.roomId = kRoomId;
    // The list's server clock equals kLocal0, which is what localNow gives while the clock still
    // stands at kTick0.
    list.serverClock = kLocal0;
    list.users = {session_test::U(kOwnId).nick("me").get(), session_test::U(7).nick("阿七").mic(4).get(),
                  session_test::U(9).get()};
    // receive makes one default 30 ms step, so the clock stands at 1030 once construction ends.
    receive(proto::build(list));
    // Everything setup produced is cleared, so each test starts with empty recordings and no sent
    // messages.
    view.lines.clear();
    view.userRedraws = 0;
    chat.clearChatScreens();
    h.sent.clear();
  }
  session::ChatControllerSetup chatSetup() {
    session::ChatControllerSetup s;
    s.programFolder = kFolder;
    s.emotions = &emotions;
    s.flowerWords = &flowers;
    s.funWords = &funWords;
    s.gifts = &giftCatalogue;
    // A fixed time of day, 9:05:07, gives chat lines a stable timestamp.
    s.timeOfDay = [] { return chat::TimeOfDay{9, 5, 7}; };
    // The chat controller is told that every file exists.
    s.exists = [](const std::string&) { return true; };
    return s;
  }
  session::GiftDeskSetup deskSetup() {
    session::GiftDeskSetup s;
    s.gifts = &giftCatalogue;
    s.seals = &sealCatalogue;
    s.programFolder = kFolder;
    s.chat = &chat;
    s.mics = &mics;
    s.timeOfDay = [] { return chat::TimeOfDay{9, 5, 7}; };
    // existing is read on each call through this, so a test may set it after construction and the
    // desk sees the change.
    s.exists = [this](const std::string& path) { return existing.empty() || path == existing; };
    return s;
  }
  // Worked example: at tick 1000 this is kLocal0; after one 30 ms step it is 45000.5 + 0.03 ×
  // kSecond, that is, 30 ms later in day units.
  double localNow() const { return kLocal0 + static_cast<double>(clock.now() - kTick0) / 1000.0 * kSecond; }
  session::RoomSessionOptions options() {
    session::RoomSessionOptions o;
    // The room session and the desk read the same local clock, so both agree on the date-time.
    o.localNow = [this] { return localNow(); };
    return o;
  }
  // One tick; the paced gift lines the room decided on go to the desk, as Room hands them.
  void step(base::TickMs ms = 30) {
    // The clock moves before the tick, so the harness ticks at the new time.
    clock.advance(ms);
    h.tick();
    // giftLinesDrawn counts the harness's gift lines already passed on, so each line reaches the
    // desk once and in order.
    for (; giftLinesDrawn < h.view.giftLines.size(); ++giftLinesDrawn) desk.showGiftLine(h.view.giftLines[giftLinesDrawn]);
  }
  void receive(const proto::Bytes& message) {
    h.queue(message);
    step();
  }
  std::pair<std::int32_t, std::int32_t> shown() const {
    // (-1, -1) means the desk has not shown a balance yet.
    return view.balances.empty() ? std::make_pair(-1, -1) : view.balances.back();
  }
  const proto::RoomUser* user(std::uint32_t id) { return h.room().users()->store().listedUser(id); }
  const std::deque<std::string>& rows(chat::Screen s) { return chat.router().screen(s).rows(); }
  template <class Record>
  std::vector<Record> sent() const {
    std::vector<Record> out;
    for (const auto& s : h.sent) {
      if (auto m = proto::read<Record>(s.data)) out.push_back(*m);
    }
    return out;
  }

  // Start tick of the fake clock; localNow measures from it.
  static constexpr base::TickMs kTick0 = 1000;
  base::FakeClock clock{kTick0};
  chat::EmotionTable emotions;
  chat::CustomWord flowers;
  chat::CustomWord funWords;
  gifts::GiftCatalogue giftCatalogue = testGifts();
  gifts::SealCatalogue sealCatalogue = testSeals();
  std::size_t giftLinesDrawn = 0;
  std::string existing;  // the one file that exists for the desk; empty: every file does
  DeskView view;
  session::MicView micView;
  GiftWindows windows;
  // chat, mics, desk and h come last and in this order because members are built in declaration
  // order: the desk setup points at chat and mics, and the harness hooks point at desk and mics.
  session::ChatController chat;
  session::MicDesk mics;
  session::GiftDesk desk;
  session_test::RoomHarness h;
};

}  // namespace gift_test
