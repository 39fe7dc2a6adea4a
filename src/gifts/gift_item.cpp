/*
 * Encodes and decodes catalogue records through the wire() tables of GiftItem and SealItem, and
 * checks beforehand which text would not fit its fixed field once converted to GBK.
 */
#include "gifts/gift_item.h"

#include <utility>

#include "base/gbk.h"

namespace gifts {
namespace {

bool fits(const std::string& utf8, proto::Field f) {
  // Measures GBK bytes, not UTF-8: a common Chinese character takes three UTF-8 bytes but two GBK
  // bytes.
  return base::utf8ToGbk(utf8).size() <= f.capacity();
}

}  // namespace

GiftItem decodeGiftItem(std::span<const std::uint8_t> bytes) { return proto::decode<GiftItem>(bytes); }
SealItem decodeSealItem(std::span<const std::uint8_t> bytes) { return proto::decode<SealItem>(bytes); }

std::vector<std::uint8_t> encodeGiftItem(const GiftItem& g) {
  auto bytes = proto::encode(g);
  // Copies the encoded bytes into a vector for the caller.
  return {bytes.begin(), bytes.end()};
}

std::vector<std::uint8_t> encodeSealItem(const SealItem& s) {
  auto bytes = proto::encode(s);
  return {bytes.begin(), bytes.end()};
}

std::string giftItemOverflow(const GiftItem& g) {
  namespace L = gift_item_layout;
  // The texts are checked in this order, so when several are too long only the first one named
  // here is reported.
  const std::pair<const char*, std::pair<const std::string*, proto::Field>> texts[] = {
      {"GiftName", {&g.giftName, L::kGiftName}},       {"UnitName", {&g.unitName, L::kUnitName}},
      {"Category", {&g.category, L::kCategory}},       {"IconFile", {&g.iconFile, L::kIconFile}},
      {"PictureFile", {&g.pictureFile, L::kPictureFile}},
      {"FlashFile", {&g.flashFile, L::kFlashFile}},    {"CardPicture", {&g.cardPicture, L::kCardPicture}},
  };
  for (const auto& [name, text] : texts) {
    if (!fits(*text.first, text.second)) return name;
  }
  return {};
}

std::string sealItemOverflow(const SealItem& s) {
  namespace L = seal_item_layout;
  if (!fits(s.sealName, L::kSealName)) return "SealName";
  if (!fits(s.category, L::kCategory)) return "Category";
  if (!fits(s.pictureFile, L::kPictureFile)) return "PictureFile";
  return {};
}

}  // namespace gifts
