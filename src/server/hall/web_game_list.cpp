/*
 * Formats stored game results as a header line, then one tab-separated line per report, in the
 * order given. Text from players passes through oneLine first.
 */
#include "server/hall/web_game_list.h"

namespace server {
namespace {

// Each control byte becomes a space, keeping the length, so a tab or newline cannot split a field
// or a line.
std::string oneLine(std::string text) {
  for (char& c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) c = ' ';
  }
  return text;
}

}  // namespace

std::string webGameList(const std::vector<WebGameReport>& reports) {
  std::string out = "ok: " + std::to_string(reports.size()) + " game results";
  for (const WebGameReport& r : reports) {
    out += "\n" + std::to_string(r.id) + "\t" + oneLine(r.reportedAt) + "\t" +
           std::to_string(r.userId) + "\t" + oneLine(r.nick) + "\t" + oneLine(r.game) + "\t" +
           std::to_string(r.value1) + "\t" + std::to_string(r.value2);
  }
  return out;
}

}  // namespace server
