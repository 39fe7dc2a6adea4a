// Any bytes as a catalogue file (gift records, seal records, Emotion.xml, the catalogue CSV):
// reading never crashes, a refused file gives an empty catalogue with a reason, and what
// is read can be written and read again to the same records.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "chat/emotion_table.h"
#include "gifts/catalogue_csv.h"
#include "gifts/gift_catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> bytes(data, size);
  std::string error;
  gifts::GiftCatalogue giftCatalogue = gifts::GiftCatalogue::fromBytes(bytes, error);
  if (!error.empty() && giftCatalogue.giftCount() != 0) __builtin_trap();
  for (std::size_t i = 0; i < giftCatalogue.giftCount(); ++i) {
    const gifts::GiftItem* g = giftCatalogue.giftAt(i);
    if (giftCatalogue.findGift(g->giftId) == nullptr) __builtin_trap();
    // Text that is not valid GBK reads as replacement characters, so the first write may
    // differ from the file; from then on writing and reading agree.
    gifts::GiftItem once = gifts::decodeGiftItem(gifts::encodeGiftItem(*g));
    if (gifts::decodeGiftItem(gifts::encodeGiftItem(once)) != once) __builtin_trap();
  }
  giftCatalogue.shortGifts();
  error.clear();
  gifts::SealCatalogue sealCatalogue = gifts::SealCatalogue::fromBytes(bytes, error);
  for (std::size_t i = 0; i < sealCatalogue.sealCount(); ++i) {
    const gifts::SealItem* s = sealCatalogue.sealAt(i);
    gifts::SealItem once = gifts::decodeSealItem(gifts::encodeSealItem(*s));
    if (gifts::decodeSealItem(gifts::encodeSealItem(once)) != once) __builtin_trap();
  }
  std::string_view text(reinterpret_cast<const char*>(data), size);
  error.clear();
  chat::EmotionTable emotions =
      chat::EmotionTable::fromXml(text, "/e/", error, [](const std::string&) { return true; });
  emotions.decodeEmotions(text, [](const std::string&) { return true; });
  error.clear();
  if (auto items = gifts::parseGiftCsv(text, error)) {
    std::string again;
    auto back = gifts::parseGiftCsv(gifts::giftCsv(*items), again);
    if (!back || *back != *items) __builtin_trap();
  }
  gifts::parseSealCsv(text, error);
  return 0;
}
