/*
 * Start-up checks run in a fixed order: parameters, card configuration, the three picture files
 * existing, then the background and gift decoding through the probe. On success one random start
 * point is drawn for each gift end. A failure returns the setup filled up to that point, with its
 * ParamErrorID and detail.
 */
#include "player/player_setup.h"

#include <filesystem>

namespace player {

Point PlayerSetup::cardTopLeft(Size cardSize) const {
  // Example: a 800×600 background and a 300×100 card give (400, 500) for the (-1, -1) placement.
  if (card.cardPoint == Point{-1, -1}) return {background.width / 2, background.height - cardSize.height};
  return card.cardPoint;
}

PlayerSetup loadPlayerSetup(const std::vector<std::string>& args, const std::string& appPath,
                            const PictureProbe& probe, RandomEngine& engine) {
  PlayerSetup s;
  s.appPath = appPath;
  // Returns a copy of s carrying the error, so each check can return at once.
  auto fail = [&s](ParamErrorID error, std::string detail) {
    s.error = error;
    s.detail = std::move(detail);
    return s;
  };

  auto params = parsePlayerParams(args);
  if (!params) return fail(ParamErrorID::kParameters, "expected 5 parameters: sender receiver picture count text");
  s.params = *params;

  // countText holds digits only, so "520" can only name appPath + "v520.xml".
  CardConfigResult read = readCardConfig(appPath + "v" + s.params.countText + ".xml");
  if (read.status != CardConfigStatus::kRead) return fail(ParamErrorID::kConfiguration, read.detail);
  s.card = read.config;

  s.backgroundFile = appPath + s.card.background;
  s.cardFile = appPath + s.card.card;
  namespace fs = std::filesystem;
  std::error_code ec;
  for (const std::string* file : {&s.backgroundFile, &s.params.giftFile, &s.cardFile}) {
    // A card picture that is missing fails here; one that exists but cannot be decoded only leaves
    // the card empty later.
    if (!fs::is_regular_file(*file, ec)) return fail(ParamErrorID::kConfiguration, *file + ": no such file");
  }
  auto background = probe(s.backgroundFile);
  if (!background) return fail(ParamErrorID::kBackground, "载入背景图片出错: " + s.backgroundFile);
  s.background = *background;
  auto gift = probe(s.params.giftFile);
  if (!gift) return fail(ParamErrorID::kGiftPicture, s.params.giftFile + ": picture unreadable");
  s.gift = *gift;

  // Setting a different maximum resets the engine, so x and y are ordinary uniform draws;
  // only when both margins are equal do all coordinates come from one pool without repeats.
  s.giftEnds = s.card.giftEnds;
  for (std::size_t i = 0; i < s.giftEnds.size(); ++i) {
    Point start;
    // Starts span 0 to background.width − gift.width, keeping each copy inside the background; an
    // 800-wide background with a 64-wide gift gives 0..736.
    engine.setMaxNumber(s.background.width - s.gift.width);
    start.x = engine.getRandom();
    engine.setMaxNumber(s.background.height - s.gift.height);
    start.y = engine.getRandom();
    s.giftStarts.push_back(start);
  }
  return s;
}

}  // namespace player
