#pragma once
// The card as the animation window shows it: the card picture with the sender, "送给", the
// receiver and the gift text drawn on it in bold 11-point Song type, each text's top-left
// corner at its configured point.

#include <QImage>

#include "player/player_setup.h"

namespace player {

// An empty image when the card picture cannot be read (the flight still plays).
QImage paintCard(const PlayerSetup& setup);

}  // namespace player
