#pragma once
// Where the game pages are opened and how big they are shown: the games window's address per
// game with the user's identity, the game panel's egg page, and their sizes.

#include <cstdint>
#include <string>
#include <string_view>

#include "session/games/game_config.h"

namespace session::games {

// The tab strip over a game page.
inline constexpr int kTabStripHeight = 20;
// A size the list asks for beyond this is shown at this (no screen is larger).
inline constexpr int kMaxWindowSide = 4096;
// The games window's client size before the first game is chosen.
inline constexpr int kInitialWidth = 492;
inline constexpr int kInitialHeight = 396;

// The game's URL + "?userid=ID&password=DIGEST". The password digest logs its owner in, so it
// goes only to a game of the games list's own origin (the operator's site, which already
// gets it with the hall page); a game elsewhere gets the user id and an empty password.
std::string gamePageAddress(const BaseGame& game, std::int32_t userId,
                            std::string_view passwordDigest, std::string_view gamesListUrl);

// The egg page beside the hall page, with "?userName=ID&userPwd=DIGEST".
std::string eggPageAddress(std::string_view eggGameUrl, std::int32_t userId,
                           std::string_view passwordDigest);

struct ClientSize {
  int width = 0;
  int height = 0;
  bool operator==(const ClientSize&) const = default;
};
// The games window's client size for a game: its width, and its height plus the tab strip.
ClientSize gameWindowSize(const BaseGame& game);

struct PanelPlace {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PanelPlace&) const = default;
};
inline constexpr int kGamePanelWidth = 321;
inline constexpr int kGamePanelHeight = 281;
// The game panel in the chat frame: 284 left of the frame's right edge and 324 above the
// input panel, moved left when that would cut its right part off, never above or left of
// the frame.
PanelPlace gamePanelPlace(int frameWidth, int frameHeight, int inputPanelHeight);

}  // namespace session::games
