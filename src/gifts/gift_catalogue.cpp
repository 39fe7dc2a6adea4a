/*
 * Builds the gift and seal catalogues from fixed-size records. fromFile reads the bytes and hands
 * them to fromBytes, which decodes each record in file order and appends it to items_. It also
 * records the item's index in byId_, its category in categories_ and, for gifts, its short-gift
 * flag in shortGifts_. Lookups then return pointers into items_, or nullptr for an unknown id or
 * an index past the end.
 */
#include "gifts/gift_catalogue.h"

#include <algorithm>

#include "gifts/catalogue_file.h"

namespace gifts {
namespace {

// A linear search keeps categories in order of first appearance and without repeats; for example,
// records of categories A, B, A give the list A, B.
void addCategory(std::vector<std::string>& categories, const std::string& name) {
  if (std::find(categories.begin(), categories.end(), name) == categories.end()) {
    categories.push_back(name);
  }
}

}  // namespace

GiftCatalogue GiftCatalogue::fromBytes(std::span<const std::uint8_t> bytes, std::string& error) {
  GiftCatalogue c;
  constexpr std::size_t kRecord = gift_item_layout::kSize;
  // When the size is not whole records the catalogue stays empty; otherwise, for example, 266
  // bytes give two records at offsets 0 and 133.
  if (!checkRecordBytes(bytes.size(), kRecord, error)) return c;
  c.items_.reserve(bytes.size() / kRecord);
  for (std::size_t at = 0; at < bytes.size(); at += kRecord) {
    GiftItem item = decodeGiftItem(bytes.subspan(at, kRecord));
    // The index is taken before push_back, so it is the position the item is about to get.
    std::size_t index = c.items_.size();
    addCategory(c.categories_, item.category);
    c.byId_.emplace(item.giftId, index);  // keeps the first record of an id
    if (item.isShortGift != 0) c.shortGifts_.push_back(index);
    c.items_.push_back(std::move(item));
  }
  return c;
}

GiftCatalogue GiftCatalogue::fromFile(const std::filesystem::path& path, std::string& error) {
  auto bytes = readRecordFile(path, gift_item_layout::kSize, error);
  if (!bytes) return {};
  return fromBytes(*bytes, error);
}

const GiftItem* GiftCatalogue::findGift(std::int32_t giftId) const {
  auto it = byId_.find(giftId);
  return it == byId_.end() ? nullptr : &items_[it->second];
}

const GiftItem* GiftCatalogue::giftAt(std::size_t index) const {
  return index < items_.size() ? &items_[index] : nullptr;
}

std::string GiftCatalogue::categoryName(std::size_t index) const {
  return index < categories_.size() ? categories_[index] : std::string();
}

// Scans every item rather than using byId_, so records with a repeated id appear too.
std::vector<const GiftItem*> GiftCatalogue::giftsInCategory(std::string_view category) const {
  std::vector<const GiftItem*> out;
  for (const GiftItem& item : items_) {
    if (item.category == category) out.push_back(&item);
  }
  return out;
}

std::vector<const GiftItem*> GiftCatalogue::shortGifts() const {
  std::vector<const GiftItem*> out;
  out.reserve(shortGifts_.size());
  // shortGifts_ holds indices, which are turned into pointers only here.
  for (std::size_t index : shortGifts_) out.push_back(&items_[index]);
  return out;
}

SealCatalogue SealCatalogue::fromBytes(std::span<const std::uint8_t> bytes, std::string& error) {
  SealCatalogue c;
  constexpr std::size_t kRecord = seal_item_layout::kSize;
  if (!checkRecordBytes(bytes.size(), kRecord, error)) return c;
  c.items_.reserve(bytes.size() / kRecord);
  for (std::size_t at = 0; at < bytes.size(); at += kRecord) {
    SealItem item = decodeSealItem(bytes.subspan(at, kRecord));
    addCategory(c.categories_, item.category);
    // As for gifts, a repeated seal id keeps the first record's index.
    c.byId_.emplace(item.sealId, c.items_.size());
    c.items_.push_back(std::move(item));
  }
  return c;
}

SealCatalogue SealCatalogue::fromFile(const std::filesystem::path& path, std::string& error) {
  auto bytes = readRecordFile(path, seal_item_layout::kSize, error);
  if (!bytes) return {};
  return fromBytes(*bytes, error);
}

const SealItem* SealCatalogue::findSeal(std::int32_t sealId) const {
  auto it = byId_.find(sealId);
  return it == byId_.end() ? nullptr : &items_[it->second];
}

const SealItem* SealCatalogue::sealAt(std::size_t index) const {
  return index < items_.size() ? &items_[index] : nullptr;
}

std::string SealCatalogue::sealCategoryName(std::size_t index) const {
  return index < categories_.size() ? categories_[index] : std::string();
}

}  // namespace gifts
