#pragma once
// The gift catalogue ("Picture/Gift/Gift.dat") and the seal catalogue
// ("Picture/Seal/Seal.dat"): records in file order, looked up by number (the first record
// of a number wins), category names in order of first appearance (the tab order of the
// gift panel and the seal dialog), and the short gifts of the quick-gift bar. Read once,
// never changed afterwards, so they may be read from anywhere.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "gifts/gift_item.h"

namespace gifts {

class GiftCatalogue {
 public:
  GiftCatalogue() = default;
  // An empty catalogue and `error` set when the bytes are not whole records.
  static GiftCatalogue fromBytes(std::span<const std::uint8_t> bytes, std::string& error);
  // The same for a file; `error` names what is wrong without the path (the caller has it).
  static GiftCatalogue fromFile(const std::filesystem::path& path, std::string& error);

  const GiftItem* findGift(std::int32_t giftId) const;
  std::size_t giftCount() const { return items_.size(); }
  const GiftItem* giftAt(std::size_t index) const;
  std::size_t categoryCount() const { return categories_.size(); }
  // Empty past the end.
  std::string categoryName(std::size_t index) const;
  // Every gift of the category, in file order (records that repeat an id included).
  std::vector<const GiftItem*> giftsInCategory(std::string_view category) const;
  // The gifts with the short-gift flag, in file order.
  std::vector<const GiftItem*> shortGifts() const;

 private:
  std::vector<GiftItem> items_;
  std::unordered_map<std::int32_t, std::size_t> byId_;
  std::vector<std::string> categories_;
  std::vector<std::size_t> shortGifts_;
};

class SealCatalogue {
 public:
  SealCatalogue() = default;
  static SealCatalogue fromBytes(std::span<const std::uint8_t> bytes, std::string& error);
  static SealCatalogue fromFile(const std::filesystem::path& path, std::string& error);

  const SealItem* findSeal(std::int32_t sealId) const;
  std::size_t sealCount() const { return items_.size(); }
  const SealItem* sealAt(std::size_t index) const;
  std::size_t sealCategoryCount() const { return categories_.size(); }
  std::string sealCategoryName(std::size_t index) const;

 private:
  std::vector<SealItem> items_;
  std::unordered_map<std::int32_t, std::size_t> byId_;
  std::vector<std::string> categories_;
};

}  // namespace gifts
