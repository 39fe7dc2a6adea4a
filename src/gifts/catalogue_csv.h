#pragma once
// The catalogues as CSV text (UTF-8, one header line, one record a line), the form in which
// the demo catalogues are kept under version control; tools/catalogue turns it into the
// binary files and prints binary files back in the same form.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gifts/gift_item.h"

namespace gifts {

inline constexpr const char* kGiftCsvHeader =
    "GiftID,GiftName,UnitName,Price,ReceiverValue,Category,GiftKind,Currency,IsShortGift,"
    "RunwayFlag,MaxMultiple,IconFile,PictureFile,FlashFile,CardPicture";
inline constexpr const char* kSealCsvHeader =
    "SealID,SealName,Category,Price,Duration,PictureFile";

// One CSV line split into fields: commas separate, double quotes enclose a field that holds
// commas or quotes, "" inside quotes is one quote.
std::optional<std::vector<std::string>> splitCsvLine(std::string_view line);

// Every record of the text, or nullopt with `error` naming the line and what is wrong
// (a bad number, a text too long for its field, a wrong header or field count).
std::optional<std::vector<GiftItem>> parseGiftCsv(std::string_view text, std::string& error);
std::optional<std::vector<SealItem>> parseSealCsv(std::string_view text, std::string& error);

std::string giftCsv(const std::vector<GiftItem>& items);
std::string sealCsv(const std::vector<SealItem>& items);

}  // namespace gifts
