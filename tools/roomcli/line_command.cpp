/*
 * Parses one command line into a LineCommand by its first word. Verbs without a user come first,
 * then gift, then the verbs whose second word must be a user id.
 */
#include "line_command.h"

#include <cstdlib>

namespace roomcli {

namespace {

// Splits off the first word; `rest` is what follows its single separating space.
std::string firstWord(const std::string& line, std::string& rest) {
  // Only the first space splits: "say  hi" gives rest " hi". With no space the whole line is the
  // word and rest is empty.
  const auto space = line.find(' ');
  rest = space == std::string::npos ? "" : line.substr(space + 1);
  return line.substr(0, space);
}

std::optional<std::uint32_t> userId(const std::string& word) {
  char* end = nullptr;
  const unsigned long value = std::strtoul(word.c_str(), &end, 10);
  // Accepts a whole base-10 word from 1 to 4294967295; an empty word, trailing text or 0 give
  // nullopt.
  if (word.empty() || *end != '\0' || value == 0 || value > 0xffffffffUL) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

// "USER GIFT COUNT": USER a number (0 the room) or "*"; GIFT and COUNT above 0.
std::optional<LineCommand> parseGift(const std::string& words) {
  std::string rest, tail;
  const std::string to = firstWord(words, rest);
  const auto gift = userId(firstWord(rest, tail));
  const auto count = userId(tail);
  if (!gift || !count) return std::nullopt;
  LineCommand command{LineCommandKind::Gift, 0, ""};
  command.giftId = *gift;
  command.count = *count;
  // "* 5 3" sets anyOtherUser with user 0. "0 5 3" leaves user 0 for the room. "12 5 3" gives user
  // 12, gift 5 and count 3.
  if (to == "*") {
    command.anyOtherUser = true;
  } else if (to != "0") {
    const auto user = userId(to);
    if (!user) return std::nullopt;
    command.user = *user;
  }
  return command;
}

}  // namespace

std::optional<LineCommand> parseLineCommand(const std::string& line) {
  std::string rest;
  const std::string verb = firstWord(line, rest);
  if (verb == "users" && rest.empty()) return LineCommand{LineCommandKind::Users, 0, ""};
  if (verb == "quit" && rest.empty()) return LineCommand{LineCommandKind::Quit, 0, ""};
  if (verb == "say" && !rest.empty()) return LineCommand{LineCommandKind::Say, 0, rest};
  if (verb == "horn" && !rest.empty()) return LineCommand{LineCommandKind::Horn, 0, rest};
  if (verb == "big-horn" && !rest.empty()) return LineCommand{LineCommandKind::BigHorn, 0, rest};
  if (verb == "gift") return parseGift(rest);
  std::string text;
  const auto user = userId(firstWord(rest, text));
  if (!user) return std::nullopt;
  if (verb == "ban" && text.empty()) return LineCommand{LineCommandKind::Ban, *user, ""};
  // Every verb except ban needs text after the user id; an unknown verb with a valid id falls
  // through to nullopt.
  if (text.empty()) return std::nullopt;
  if (verb == "kick") {
    if (text != "1" && text != "2" && text != "3") return std::nullopt;
    // "kick 42 2" gives user 42 and kickKind 2.
    return LineCommand{LineCommandKind::Kick, *user, "", static_cast<std::uint8_t>(text[0] - '0')};
  }
  if (verb == "say-to") return LineCommand{LineCommandKind::SayTo, *user, text};
  if (verb == "whisper") return LineCommand{LineCommandKind::Whisper, *user, text};
  return std::nullopt;
}

}  // namespace roomcli
