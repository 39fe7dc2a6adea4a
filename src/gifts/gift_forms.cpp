/*
 * Checks for the dedication and exchange forms; the amount check comes first, so an amount of 0 is
 * refused as non-positive whatever the points held.
 */
#include "gifts/gift_forms.h"

#include "base/gbk.h"

namespace gifts {

std::string cutWords(const std::string& utf8) {
  const std::string gbk = base::utf8ToGbk(utf8);
  return base::gbkToUtf8(gbk.substr(0, base::gbkPrefixLength(gbk, kWordsMaxBytes)));
}

std::string exchangeRefusal(std::int64_t amount, std::int64_t points) {
  if (amount <= 0) return "兑换积分数要大于0！";
  if (amount > points) return "兑换积分数大于拥有积分数！";
  return {};
}

}  // namespace gifts
