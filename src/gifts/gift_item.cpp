#include "gifts/gift_item.h"

#include <utility>

#include "base/gbk.h"
#include "proto/record.h"

namespace gifts {
namespace {

std::string readText(proto::RecordReader& r, proto::Field f) {
  return r.shortString(f.offset, f.capacity());
}

bool fits(const std::string& utf8, proto::Field f) {
  return base::utf8ToGbk(utf8).size() <= f.capacity();
}

}  // namespace

GiftItem decodeGiftItem(std::span<const std::uint8_t> bytes) {
  namespace L = gift_item_layout;
  proto::RecordReader r(bytes);
  GiftItem g;
  g.giftId = r.i32(L::kGiftId.offset);
  g.giftName = readText(r, L::kGiftName);
  g.unitName = readText(r, L::kUnitName);
  g.price = r.i32(L::kPrice.offset);
  g.receiverValue = r.i32(L::kReceiverValue.offset);
  g.category = readText(r, L::kCategory);
  g.giftKind = r.i8(L::kGiftKind.offset);
  g.currency = r.u8(L::kCurrency.offset);
  g.isShortGift = r.u8(L::kIsShortGift.offset);
  g.runwayFlag = r.i8(L::kRunwayFlag.offset);
  g.maxMultiple = r.u16(L::kMaxMultiple.offset);
  g.iconFile = readText(r, L::kIconFile);
  g.pictureFile = readText(r, L::kPictureFile);
  g.flashFile = readText(r, L::kFlashFile);
  g.cardPicture = readText(r, L::kCardPicture);
  return g;
}

SealItem decodeSealItem(std::span<const std::uint8_t> bytes) {
  namespace L = seal_item_layout;
  proto::RecordReader r(bytes);
  SealItem s;
  s.sealId = r.i32(L::kSealId.offset);
  s.sealName = readText(r, L::kSealName);
  s.category = readText(r, L::kCategory);
  s.price = r.i32(L::kPrice.offset);
  s.duration = r.i32(L::kDuration.offset);
  s.pictureFile = readText(r, L::kPictureFile);
  return s;
}

std::vector<std::uint8_t> encodeGiftItem(const GiftItem& g) {
  namespace L = gift_item_layout;
  proto::RecordWriter w(L::kSize);
  w.putI32(L::kGiftId.offset, g.giftId)
      .putShortString(L::kGiftName.offset, L::kGiftName.capacity(), g.giftName)
      .putShortString(L::kUnitName.offset, L::kUnitName.capacity(), g.unitName)
      .putI32(L::kPrice.offset, g.price)
      .putI32(L::kReceiverValue.offset, g.receiverValue)
      .putShortString(L::kCategory.offset, L::kCategory.capacity(), g.category)
      .putI8(L::kGiftKind.offset, g.giftKind)
      .putU8(L::kCurrency.offset, g.currency)
      .putU8(L::kIsShortGift.offset, g.isShortGift)
      .putI8(L::kRunwayFlag.offset, g.runwayFlag)
      .putU16(L::kMaxMultiple.offset, g.maxMultiple)
      .putShortString(L::kIconFile.offset, L::kIconFile.capacity(), g.iconFile)
      .putShortString(L::kPictureFile.offset, L::kPictureFile.capacity(), g.pictureFile)
      .putShortString(L::kFlashFile.offset, L::kFlashFile.capacity(), g.flashFile)
      .putShortString(L::kCardPicture.offset, L::kCardPicture.capacity(), g.cardPicture);
  return w.take();
}

std::vector<std::uint8_t> encodeSealItem(const SealItem& s) {
  namespace L = seal_item_layout;
  proto::RecordWriter w(L::kSize);
  w.putI32(L::kSealId.offset, s.sealId)
      .putShortString(L::kSealName.offset, L::kSealName.capacity(), s.sealName)
      .putShortString(L::kCategory.offset, L::kCategory.capacity(), s.category)
      .putI32(L::kPrice.offset, s.price)
      .putI32(L::kDuration.offset, s.duration)
      .putShortString(L::kPictureFile.offset, L::kPictureFile.capacity(), s.pictureFile);
  return w.take();
}

std::string giftItemOverflow(const GiftItem& g) {
  namespace L = gift_item_layout;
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
