/*
 * Looks up the room port for a hall line number with a fixed switch.
 */
#include "proto/hall_records.h"

namespace proto {

std::uint16_t roomPortForLine(std::int32_t line) {
  switch (line) {
    case 1: return 20011;
    case 2: return 20022;
    case 3: return 20033;
    default: return 0;
  }
}

}  // namespace proto
