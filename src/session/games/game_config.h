#pragma once
// TGameConfig: the operator's games list ("Games.xml"), one game per tab of the games window,
// in file order. The list comes from the operator's web server, so it is read as untrusted:
// reading stops at the first game whose size is no number (what was read before it stays),
// a damaged document gives no games, and the list holds at most kMaxGames.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace session::games {

// TBaseGame: one game of the list. A node missing from the file leaves its empty or zero value.
struct BaseGame {
  std::string name;         // the tab caption
  std::string url;          // the game page's address
  std::int32_t width = 0;   // client width of the window for this game
  std::int32_t height = 0;  // height of the game page; the tab strip comes on top
  bool operator==(const BaseGame&) const = default;
};

class GameConfig {
 public:
  // A list longer than this is cut: the window has one tab per game.
  static constexpr std::size_t kMaxGames = 64;
  // A fetched list larger than this is not read at all.
  static constexpr std::size_t kMaxBytes = 256 * 1024;

  std::size_t count() const { return games_.size(); }
  // The game at `index`, or nullptr outside 0 … count() − 1.
  const BaseGame* get(std::size_t index) const;
  const std::vector<BaseGame>& games() const { return games_; }

  // Empties the list and fills it from the document; never throws. Returns whether the
  // whole document was read without an error.
  bool loadFromText(std::string_view xml);
  bool loadFromFile(const std::filesystem::path& file);

 private:
  std::vector<BaseGame> games_;
};

}  // namespace session::games
