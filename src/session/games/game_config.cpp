/*
 * Reads the games list XML with pugixml into BaseGame records, in document order. loadFromFile
 * reads at most one byte past kMaxBytes, so loadFromText can refuse an oversized file by its
 * length alone. loadFromText empties the list first and appends as it goes, so a failed read keeps
 * the games read before the failure.
 */
#include "session/games/game_config.h"

#include <charconv>
#include <fstream>
#include <optional>
#include <pugixml.hpp>
#include <sstream>

namespace session::games {
namespace {

std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// A size as the list writes it: a decimal integer, blanks around it allowed. Anything else
// (empty, letters, out of range) is an error that ends the reading, as a failed conversion
// did in the list's first reader.
std::optional<std::int32_t> sizeValue(std::string_view text) {
  text = trimmed(text);
  // A leading '+' is dropped here because from_chars does not accept one. " +300 " gives 300,
  // while "", "+" and "12px" give nullopt.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

const BaseGame* GameConfig::get(std::size_t index) const {
  return index < games_.size() ? &games_[index] : nullptr;
}

bool GameConfig::loadFromText(std::string_view xml) {
  games_.clear();
  if (xml.size() > kMaxBytes) return false;
  pugi::xml_document doc;
  if (!doc.load_buffer(xml.data(), xml.size())) return false;
  const pugi::xml_node list = doc.document_element();
  // The root must be GameConfig, and games are the element children of its Games node. A missing
  // Games node gives an empty list that still counts as success.
  if (std::string_view(list.name()) != "GameConfig") return false;
  for (pugi::xml_node node : list.child("Games").children()) {
    // Text and comment nodes between games are skipped and do not count toward kMaxGames.
    if (node.type() != pugi::node_element) continue;
    // Reaching a 65th game fails the read, while the first 64 stay in the list.
    if (games_.size() == kMaxGames) return false;
    BaseGame game;
    if (pugi::xml_node n = node.child("Name")) game.name = n.child_value();
    // The URL is trimmed of blanks, but the name is kept exactly as written.
    if (pugi::xml_node n = node.child("URL")) game.url = std::string(trimmed(n.child_value()));
    for (auto [key, field] : {std::pair{"Width", &game.width}, std::pair{"Height", &game.height}}) {
      pugi::xml_node n = node.child(key);
      if (!n) continue;
      std::optional<std::int32_t> value = sizeValue(n.child_value());
      // A bad Width or Height ends the reading, and the game it belongs to is not added.
      if (!value) return false;
      *field = *value;
    }
    games_.push_back(std::move(game));
  }
  return true;
}

bool GameConfig::loadFromFile(const std::filesystem::path& file) {
  games_.clear();
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string text(kMaxBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // gcount gives the bytes actually read, so a short file is cut to its own length before parsing.
  text.resize(static_cast<std::size_t>(in.gcount()));
  return loadFromText(text);
}

}  // namespace session::games
