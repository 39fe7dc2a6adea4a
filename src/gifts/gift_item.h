#pragma once
// One gift of the catalogue file "Gift.dat" and one seal of "Seal.dat": fixed little-endian
// records with GBK short strings, one layout table each so that the reader, the writer of
// tools/catalogue and the tests agree on every offset.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "proto/codec.h"
#include "proto/layout.h"

namespace gifts {

namespace gift_item_layout {
using proto::Field;
inline constexpr std::size_t kSize = 133;
inline constexpr Field kGiftId = proto::u32At(0);
inline constexpr Field kGiftName = proto::strAt(4, 10);
inline constexpr Field kUnitName = proto::strAt(15, 4);
inline constexpr Field kPrice = proto::u32At(20);
inline constexpr Field kReceiverValue = proto::u32At(24);
inline constexpr Field kCategory = proto::strAt(28, 10);
inline constexpr Field kGiftKind = proto::u8At(39);
inline constexpr Field kCurrency = proto::u8At(40);
inline constexpr Field kIsShortGift = proto::u8At(41);
inline constexpr Field kRunwayFlag = proto::u8At(42);
inline constexpr Field kUnused = proto::bytesAt(43, 4);
inline constexpr Field kMaxMultiple = proto::u16At(47);
inline constexpr Field kIconFile = proto::strAt(49, 20);
inline constexpr Field kPictureFile = proto::strAt(70, 20);
inline constexpr Field kFlashFile = proto::strAt(91, 20);
inline constexpr Field kCardPicture = proto::strAt(112, 20);
inline constexpr std::array kFields{kGiftId,     kGiftName,   kUnitName,    kPrice,
                                    kReceiverValue, kCategory, kGiftKind,   kCurrency,
                                    kIsShortGift, kRunwayFlag, kUnused,     kMaxMultiple,
                                    kIconFile,   kPictureFile, kFlashFile,  kCardPicture};
}  // namespace gift_item_layout

namespace seal_item_layout {
using proto::Field;
inline constexpr std::size_t kSize = 78;
inline constexpr Field kSealId = proto::u32At(0);
inline constexpr Field kSealName = proto::strAt(4, 10);
inline constexpr Field kCategory = proto::strAt(15, 10);
inline constexpr Field kPrice = proto::u32At(26);
inline constexpr Field kDuration = proto::u32At(30);
inline constexpr Field kUnused = proto::bytesAt(34, 23);
inline constexpr Field kPictureFile = proto::strAt(57, 20);
inline constexpr std::array kFields{kSealId,  kSealName, kCategory, kPrice,
                                    kDuration, kUnused,  kPictureFile};
}  // namespace seal_item_layout

enum class GiftKind : std::int8_t {
  kOrdinary = 0,
  kSiteWide = 1,      // shakes every window of the site and plays a sound
  kCastle = 2,        // castle siege; never sent anonymously
  kLucky = 3,         // may win a bonus multiple
  kManagerFireworks = 4,
  kUserFireworks = 5,
};

struct GiftItem {
  std::int32_t giftId = 0;
  std::string giftName;  // UTF-8 inside; GBK in the file
  std::string unitName;
  std::int32_t price = 0;
  std::int32_t receiverValue = 0;
  std::string category;
  std::int8_t giftKind = 0;
  std::uint8_t currency = 0;  // nonzero: what is gained is coins, else points
  std::uint8_t isShortGift = 0;
  std::int8_t runwayFlag = 0;
  std::uint16_t maxMultiple = 0;
  std::string iconFile;
  std::string pictureFile;
  std::string flashFile;
  std::string cardPicture;

  bool paysCoins() const { return currency != 0; }
  bool isRunway() const { return runwayFlag > 0; }
  bool operator==(const GiftItem&) const = default;

  static constexpr auto wire() {
    namespace L = gift_item_layout;
    using G = GiftItem;
    using proto::bind;
    return proto::block<G>(
        L::kSize, bind(L::kGiftId, &G::giftId), bind(L::kGiftName, &G::giftName),
        bind(L::kUnitName, &G::unitName), bind(L::kPrice, &G::price),
        bind(L::kReceiverValue, &G::receiverValue), bind(L::kCategory, &G::category),
        bind(L::kGiftKind, &G::giftKind), bind(L::kCurrency, &G::currency),
        bind(L::kIsShortGift, &G::isShortGift), bind(L::kRunwayFlag, &G::runwayFlag),
        proto::reserved(L::kUnused), bind(L::kMaxMultiple, &G::maxMultiple),
        bind(L::kIconFile, &G::iconFile), bind(L::kPictureFile, &G::pictureFile),
        bind(L::kFlashFile, &G::flashFile), bind(L::kCardPicture, &G::cardPicture));
  }
};

struct SealItem {
  std::int32_t sealId = 0;
  std::string sealName;
  std::string category;
  std::int32_t price = 0;
  std::int32_t duration = 0;  // minutes
  std::string pictureFile;
  bool operator==(const SealItem&) const = default;

  static constexpr auto wire() {
    namespace L = seal_item_layout;
    using S = SealItem;
    using proto::bind;
    return proto::block<S>(L::kSize, bind(L::kSealId, &S::sealId), bind(L::kSealName, &S::sealName),
                           bind(L::kCategory, &S::category), bind(L::kPrice, &S::price),
                           bind(L::kDuration, &S::duration), proto::reserved(L::kUnused),
                           bind(L::kPictureFile, &S::pictureFile));
  }
};

// `bytes` must hold exactly one record.
GiftItem decodeGiftItem(std::span<const std::uint8_t> bytes);
SealItem decodeSealItem(std::span<const std::uint8_t> bytes);

// A record's bytes. Texts are cut at a character boundary to their field; check
// fitsGiftItem/fitsSealItem first when cutting would be a mistake (the catalogue tool does).
std::vector<std::uint8_t> encodeGiftItem(const GiftItem& item);
std::vector<std::uint8_t> encodeSealItem(const SealItem& item);

// The first text field that would be cut in the record, or empty when all fit.
std::string giftItemOverflow(const GiftItem& item);
std::string sealItemOverflow(const SealItem& item);

}  // namespace gifts
