#pragma once
// TConfig: everything the player reads once at start-up, from its parameters, its card
// configuration and its pictures, ending in a ParamErrorID. Anything but kReady means the
// program ends at once without a window. Reading stops at the first error.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "player/card_config.h"
#include "player/flight_path.h"
#include "player/geometry.h"
#include "player/player_params.h"
#include "player/random_engine.h"

namespace player {

enum class ParamErrorID {
  kReady = 0,
  kParameters = 1,     // not exactly five parameters, or a count that is not decimal
  kConfiguration = 2,  // configuration unreadable, without "config"/"points", or a file missing
  kBackground = 3,     // background picture unreadable
  kGiftPicture = 4,    // gift picture unreadable
};

// The size of a picture file, or nothing when it cannot be decoded. The program passes a
// reader of the real pictures; the rules here never decode anything themselves.
using PictureProbe = std::function<std::optional<Size>(const std::string& path)>;

struct PlayerSetup {
  ParamErrorID error = ParamErrorID::kReady;
  std::string detail;  // the log line for an error

  std::string appPath;  // the player's folder, with trailing separator
  PlayerParams params;
  CardConfig card;
  std::string backgroundFile;
  std::string cardFile;
  Size background;
  Size gift;
  std::vector<Point> giftStarts;
  std::vector<Point> giftEnds;

  FlightPath flightPath() const { return FlightPath(giftStarts, giftEnds); }
  // The card's top-left corner in the window, with the (-1, -1) placement resolved.
  Point cardTopLeft(Size cardSize) const;
};

// `args` without the program name. `engine` draws the start points (the program passes its
// one engine with unique draws on).
PlayerSetup loadPlayerSetup(const std::vector<std::string>& args, const std::string& appPath,
                            const PictureProbe& probe, RandomEngine& engine);

}  // namespace player
