/*
 * Keeps two bounded gift histories; add copies each entry with its nicknames and gift name cut to
 * their GBK field sizes, so stored texts match what a notice can carry.
 */
#include "gifts/gift_detail.h"

#include "base/gbk.h"

namespace gifts {
namespace {

std::string cutField(const std::string& utf8, std::size_t capacityBytes) {
  return base::gbkToUtf8(base::utf8ToGbkField(utf8, capacityBytes));
}

}  // namespace

std::size_t GiftDetail::add(std::deque<GiftDetailItem>& list, const GiftDetailItem& item) {
  GiftDetailItem copy = item;
  copy.senderNick = cutField(item.senderNick, 30);
  copy.receiverNick = cutField(item.receiverNick, 30);
  copy.giftName = cutField(item.giftName, 10);
  // Drops the oldest entry when full, so once 1000 entries are held each add answers 999.
  if (list.size() == kMaxEntries) list.pop_front();
  list.push_back(std::move(copy));
  return list.size() - 1;
}

std::size_t GiftDetail::addReceived(const GiftDetailItem& item) { return add(received_, item); }
std::size_t GiftDetail::addSent(const GiftDetailItem& item) { return add(sent_, item); }

}  // namespace gifts
