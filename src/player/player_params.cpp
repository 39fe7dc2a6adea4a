/*
 * Reads and checks the five command-line parameters.
 */
#include "player/player_params.h"

namespace player {

std::string trimmed(const std::string& text) {
  const char* blanks = " \t\r\n\f\v";
  auto first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  auto last = text.find_last_not_of(blanks);
  // Example: "  ab \n" gives "ab"; an all-blank text gives "".
  return text.substr(first, last - first + 1);
}

bool isDecimalCount(const std::string& text) {
  // Example: "0" and "520" pass; "", "12a", "-3" and any eleven digits fail.
  if (text.empty() || text.size() > 10) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::optional<PlayerParams> parsePlayerParams(const std::vector<std::string>& args) {
  if (args.size() != 5 || !isDecimalCount(args[3])) return std::nullopt;
  return PlayerParams{trimmed(args[0]), trimmed(args[1]), trimmed(args[2]), args[3], trimmed(args[4])};
}

}  // namespace player
