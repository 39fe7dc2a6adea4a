#pragma once
// Handlers of a room's gifts, seals, horn broadcasts and exchanges. Every request that
// moves coins or points is one transaction of the store that checks the balance in the
// statement that lowers it (Store::spend): no balance goes below zero and what one side
// loses another side or the house gains, however many senders race. Lucky gifts and
// fireworks are drawn by the server (GiftDraws, seeded from the configuration).

#include <cstdint>
#include <map>
#include <optional>

#include "proto/room_gift_records.h"
#include "server/gifts/gift_draws.h"
#include "server/gifts/gift_notices.h"
#include "server/hall/password_work.h"
#include "server/room/room_broadcast.h"
#include "server/server_context.h"

namespace server {

// cmdRoomSendGiftAck results.
inline constexpr std::int32_t kGiftSent = 0;
inline constexpr std::int32_t kGiftToSelf = 2;
inline constexpr std::int32_t kGiftNoReceiver = 3;
inline constexpr std::int32_t kGiftTooFast = 4;
inline constexpr std::int32_t kGiftNoCoins = 5;
inline constexpr std::int32_t kGiftFewerSent = 6;
inline constexpr std::int32_t kGiftOpensPrivateMic = 7;
inline constexpr std::int32_t kGiftNotEvenOne = 19;
inline constexpr std::int32_t kGiftToGuest = 20;
// cmdRoomAddSealAck results.
inline constexpr std::int32_t kSealToSelf = 1;
inline constexpr std::int32_t kSealNoUser = 2;
inline constexpr std::int32_t kSealOnGuest = 3;
inline constexpr std::int32_t kSealUnknown = 11;
inline constexpr std::int32_t kSealNoCoins = 12;
inline constexpr std::int32_t kSealTaken = 13;
inline constexpr std::int32_t kSealFailed = -1;
// cmdRoomClearSealAck results.
inline constexpr std::int32_t kClearNoUser = 1;
inline constexpr std::int32_t kClearNoSeal = 11;
inline constexpr std::int32_t kClearFailed = 12;
inline constexpr std::int32_t kClearNoCoins = 13;
// cmdRoomSendHornAck results.
inline constexpr std::int32_t kHornSent = 0;
inline constexpr std::int32_t kHornNoCoins = 7;
// cmdRoomExchangeAck results.
inline constexpr std::int32_t kExchangeDone = 0;
inline constexpr std::int32_t kExchangeBadPassword = 1;
inline constexpr std::int32_t kExchangeNotPositive = 2;
inline constexpr std::int32_t kExchangeBelowMinimum = 3;
inline constexpr std::int32_t kExchangeAboveBalance = 4;
inline constexpr std::int32_t kExchangeNoRight = -1;

class RoomGiftHandlers {
 public:
  explicit RoomGiftHandlers(ServerContext& ctx);

  void onRoomSendGift(const proto::RoomSendGift& m, const Request& req);
  void onRoomAddSeal(const proto::RoomAddSeal& m, const Request& req);
  void onRoomClearSeal(const proto::RoomClearSeal& m, const Request& req);
  void onRoomSendHorn(const proto::RoomSendHorn& m, const Request& req);
  void onRoomExchange(const proto::RoomExchange& m, const Request& req);

  // Seals that ran out are taken off (8010 to the room they are in); senders' pauses that
  // are over are forgotten.
  void tick(base::TickMs now, Out& out);
  // The exchange password checks the password workers finished; false for another job.
  bool finishPasswordJob(const HashOutcome& outcome, Out& out);

 private:
  struct PendingExchange {
    Peer from;
    std::uint32_t userId = 0;
    std::uint32_t roomId = 0;
    std::int32_t amount = 0;
  };

  // The record date-time at `now`: the wall clock read once, then moved on by the
  // dispatcher's own clock, so seals run out on the same time as everything else.
  double dateAt(base::TickMs now);
  // Takes off the seals that ran out, telling every room their users are in.
  void expireSeals(base::TickMs now, Out& out);
  Balances balancesOf(std::uint32_t userId);
  // The gift itself, once checked: charged, credited, logged and told. The sender's coins
  // allow `count`.
  void give(RoomMember& sender, const RoomMember* receiver, const GiftItem& gift, std::int32_t count,
            const proto::RoomSendGift& m, std::int32_t result, const Request& req);
  // Fireworks: the price shared among the drawn members of the room.
  void fireworks(RoomMember& sender, const GiftItem& gift, const proto::RoomSendGift& m, const Request& req);
  // A lucky gift's draw; the sender wins back from the house.
  void luckyDraw(const RoomMember& sender, std::uint32_t roomId, const GiftItem& gift, std::int32_t count,
                 const Request& req);
  // Whether a gift of `coins` to `receiver` opens his confirm-first private mic.
  bool opensPrivateMic(std::uint32_t roomId, const RoomMember& receiver, std::int64_t coins);
  // To every member of every room but `exceptRoom`, each room's copy naming its own room.
  template <typename Record>
  void toEveryRoom(Record record, Out& out, std::uint32_t exceptRoom = 0) {
    for (const auto& [roomId, members] : ctx_.sessions.rooms()) {
      if (roomId == exceptRoom) continue;
      record.roomId = roomId;
      toRoom(members, proto::build(record), out);
    }
  }
  void exchangeAnswer(const Peer& to, std::uint32_t userId, std::uint32_t roomId, std::int32_t result,
                      std::int32_t coins, std::int32_t points, Out& out);
  void finishExchange(const PendingExchange& ex, bool matched, Out& out);

  ServerContext& ctx_;
  GiftDraws draws_;
  std::map<std::uint32_t, base::TickMs> lastGift_;  // by session value, while the pause runs
  std::optional<std::pair<double, base::TickMs>> wallAnchor_;
  std::map<std::uint64_t, PendingExchange> exchanges_;  // by password job
  std::uint64_t nextJob_ = 1;
};

}  // namespace server
