#pragma once
// The gift history of one room: what the own user received and what he sent, in arrival
// order, for the gift-history window. Each list keeps the newest kMaxEntries, because the
// entries come from other people's gifts and must not grow without end in a long session.

#include <cstdint>
#include <deque>
#include <string>

namespace gifts {

struct GiftDetailItem {
  std::int32_t senderId = 0;
  std::string senderNick;    // at most 30 GBK bytes
  std::int32_t receiverId = 0;
  std::string receiverNick;  // at most 30 GBK bytes
  std::int32_t giftId = 0;
  std::string giftName;      // at most 10 GBK bytes, as the gift notice carries it
  std::int32_t count = 0;
  std::int32_t extra1 = 0;   // the notice's two further numbers, kept as they came
  std::int32_t extra2 = 0;
  bool operator==(const GiftDetailItem&) const = default;
};

class GiftDetail {
 public:
  static constexpr std::size_t kMaxEntries = 1000;

  // Store a copy (texts cut to their fields) and answer its position in the list.
  std::size_t addReceived(const GiftDetailItem& item);
  std::size_t addSent(const GiftDetailItem& item);

  const std::deque<GiftDetailItem>& received() const { return received_; }
  const std::deque<GiftDetailItem>& sent() const { return sent_; }
  void clearReceived() { received_.clear(); }
  void clearSent() { sent_.clear(); }

 private:
  static std::size_t add(std::deque<GiftDetailItem>& list, const GiftDetailItem& item);

  std::deque<GiftDetailItem> received_;
  std::deque<GiftDetailItem> sent_;
};

}  // namespace gifts
