/*
 * Builds the addresses that game pages open with and the size and place they are shown at. Sizes
 * from the games list are clamped, and the panel's position is kept inside the chat frame.
 */
#include "session/games/game_addresses.h"

#include <algorithm>

#include "session/hall/hall_link_gate.h"

namespace session::games {
namespace {
constexpr int kPanelRightOffset = 284;
constexpr int kPanelAboveInput = 324;

// Clamps into 0 … kMaxWindowSide. The 64-bit argument lets height + kTabStripHeight be summed
// without int32 overflow.
int side(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, 0, kMaxWindowSide));
}
}  // namespace

std::string gamePageAddress(const BaseGame& game, std::int32_t userId,
                            std::string_view passwordDigest, std::string_view gamesListUrl) {
  const std::string origin = urlOrigin(game.url);
  // An empty origin never matches. A game whose origin cannot be taken gets no digest, even when
  // the list's origin is empty as well.
  const bool operatorsOwn = !origin.empty() && origin == urlOrigin(gamesListUrl);
  return game.url + "?userid=" + std::to_string(userId) +
         "&password=" + (operatorsOwn ? std::string(passwordDigest) : std::string());
}

std::string eggPageAddress(std::string_view eggGameUrl, std::int32_t userId,
                           std::string_view passwordDigest) {
  return std::string(eggGameUrl) + "?userName=" + std::to_string(userId) +
         "&userPwd=" + std::string(passwordDigest);
}

ClientSize gameWindowSize(const BaseGame& game) {
  return {side(game.width), side(std::int64_t{game.height} + kTabStripHeight)};
}

PanelPlace gamePanelPlace(int frameWidth, int frameHeight, int inputPanelHeight) {
  PanelPlace p{0, 0, kGamePanelWidth, kGamePanelHeight};
  // For a frame 1000 wide, min(716, 679) gives x = 679, so the 321-wide panel ends at the right
  // edge. A frame narrower than 321 gives 0.
  p.x = std::max(0, std::min(frameWidth - kPanelRightOffset, frameWidth - kGamePanelWidth));
  p.y = std::max(0, frameHeight - inputPanelHeight - kPanelAboveInput);
  return p;
}

}  // namespace session::games
