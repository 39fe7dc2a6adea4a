#pragma once
// The room's luxury strip as the chat screen shows it: the scrolling markup round the table of
// entries the room's gift desk makes. It carries no script and no marquee element: the
// scrolling is a CSS animation of "Runway.css" (class "LuxuryTrack"), paused while the mouse
// is over the strip, so nothing in it ever runs.

#include <string>

namespace chat {

// The scrolling markup round a table of entries.
std::string scrollingStrip(const std::string& tableHtml);

// The strip moves 4 pixels every 50 ms: the seconds one pass takes over `pixels`.
double luxuryScrollSeconds(int pixels);

}  // namespace chat
