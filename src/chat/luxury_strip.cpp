#include "chat/luxury_strip.h"

#include <cmath>

#include "base/ole_date.h"
#include "base/text.h"
#include "chat/html_sanitizer.h"
#include "chat/html_text.h"
#include "gifts/gift_catalogue.h"
#include "proto/record.h"

namespace chat {
namespace {

constexpr const char* kMystery = "神秘人";
constexpr const char* kEntryGap = "</td><td width=\"300px\" nowrap></td><td>";
constexpr double kPixelsPerStep = 4.0;
constexpr double kSecondsPerStep = 0.05;

std::string person(const std::string& nick, std::uint32_t id) {
  return escapeHtml(nick) + "(" + std::to_string(id) + ")";
}

}  // namespace

LuxuryShow luxuryShowOf(const proto::GiftShowRecord& record) {
  proto::RecordReader in(record);
  LuxuryShow s;
  s.giverId = in.u32(0);
  s.giverNick = in.shortString(4, 31);
  s.receiverId = in.u32(36);
  s.receiverNick = in.shortString(40, 31);
  s.giftId = static_cast<std::int32_t>(in.u32(72));
  s.count = in.i32(76);
  s.givenAt = in.f64(96);
  s.words = in.shortString(108, 40);
  s.anonymous = in.u8(149) != 0;
  s.roomId = in.u32(152);
  return s;
}

std::string luxuryTime(double givenAt) {
  const auto t = base::civilFromOle(givenAt);
  if (!t) return {};
  return "(" + std::to_string(t->month) + "." + std::to_string(t->day) + " " + std::to_string(t->hour) + ":" +
         std::to_string(t->minute) + ")";
}

std::string luxuryEntry(const LuxuryShow& show, const gifts::GiftCatalogue& gifts,
                        const std::string& pictureFolder, const HtmlSanitizer& sanitizer) {
  const gifts::GiftItem* gift = gifts.findGift(show.giftId);
  if (!gift) return {};
  const std::string giver = show.anonymous ? std::string(kMystery) : person(show.giverNick, show.giverId);
  const std::string receiver = person(show.receiverNick, show.receiverId);
  std::string roomText;
  std::string roomLink;
  if (show.roomId != 0) {
    roomText = "[" + std::to_string(show.roomId) + "房间]";
    roomLink = "RoomID:" + std::to_string(show.roomId);
  }
  const std::string words{base::trimBlanks(show.words)};
  std::string dedication;
  if (!words.empty()) {
    dedication = "，<span class=\"present\">并对<span class=\"recipient\">" + receiver +
                 "</span>说：<span class=\"content\">" + sanitizer.sanitize(words) + "</span></span>";
  }
  std::string out = "<img src=\"" + escapeHtml(pictureFolder + gift->pictureFile) + "\"></td><td nowrap>";
  out += "<span class=\"giver\">" + giver + "</span>给<span class=\"recipient\">" + receiver + "</span>送";
  out += "<span class=\"count\">" + std::to_string(show.count) + "</span>";
  out += "<span class=\"unit\">" + escapeHtml(gift->unitName) + "</span>";
  out += "<span class=\"giftname\">" + escapeHtml(gift->giftName) + "</span>";
  out += dedication;
  out += "<span class=\"time\">" + escapeHtml(luxuryTime(show.givenAt)) + "</span>";
  out += "<a href=\"link[" + roomLink + "]\" class=\"roomlink\">" + roomText + "</a>";
  return out;
}

std::string luxuryStripHtml(const std::vector<LuxuryShow>& shows, const gifts::GiftCatalogue& gifts,
                            const std::string& pictureFolder, const HtmlSanitizer& sanitizer) {
  std::string entries;
  for (const LuxuryShow& show : shows) {
    std::string entry = luxuryEntry(show, gifts, pictureFolder, sanitizer);
    if (entry.empty()) continue;
    if (!entries.empty()) entries += kEntryGap;
    entries += entry;
  }
  if (entries.empty()) return {};
  return scrollingStrip("<table class=\"Luxury\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\"><tr><td>" +
                        entries + "</td></tr></table>");
}

std::string scrollingStrip(const std::string& tableHtml) {
  return "<div class=\"LuxuryStrip\"><div class=\"LuxuryTrack\">" + tableHtml + "</div></div>";
}

double luxuryScrollSeconds(int pixels) {
  if (pixels <= 0) return kSecondsPerStep;
  return std::ceil(pixels / kPixelsPerStep) * kSecondsPerStep;
}

}  // namespace chat
