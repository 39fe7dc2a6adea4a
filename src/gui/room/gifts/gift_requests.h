#pragma once
// What the gift windows ask the room to send. The room's gift desk makes the checks (the
// 200 ms rule, the fireworks question, the dedication) and sends; the windows only report
// what the user chose. No Qt type crosses it.

#include <cstdint>
#include <string>
#include <vector>

#include "proto/room_gift_records.h"

namespace gui::room {

class GiftRequests {
 public:
  virtual ~GiftRequests() = default;
  // `SendGiftRequest`: a gift clicked in the panel or a video panel's quick gift.
  virtual void sendGift(std::uint32_t receiver, std::int32_t count, std::int32_t giftId, bool anonymous) = 0;
  // The batch dialog's "送礼": one gift for each receiver, without the single gift's checks.
  virtual void sendBatch(const std::vector<std::uint32_t>& receivers, std::int32_t count, std::int32_t giftId,
                         bool anonymous) = 0;
  // The seal dialog's choice for a user.
  virtual void addSeal(std::uint32_t userId, std::int32_t sealId) = 0;
  // The exchange dialog's amount and password (the desk sends the password's digest).
  virtual void exchange(std::int64_t amount, const std::string& password) = 0;
  // The composer's "确定" with a message.
  virtual void sendHorn(const proto::HornParams& params, const std::string& message) = 0;
};

}  // namespace gui::room
