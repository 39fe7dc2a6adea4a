/*
 * Reads a card configuration with pugixml into a CardConfigResult and stops at the first problem,
 * giving a status and a detail line that names the file. Each of the five named points under
 * config needs integer x and y. Every element child of points becomes one gift end, in document
 * order. Picture names are taken as text and not checked here.
 */
#include "player/card_config.h"

#include <pugixml.hpp>

#include <charconv>
#include <cstring>

namespace player {
namespace {

// Only a whole attribute that is a decimal int passes: "12" reads, while "12px", " 12", "+12", ""
// and values beyond int range fail.
bool readInt(const pugi::xml_node& node, const char* name, int& out) {
  pugi::xml_attribute attribute = node.attribute(name);
  if (!attribute) return false;
  const char* text = attribute.value();
  const char* end = text + std::strlen(text);
  auto [ptr, error] = std::from_chars(text, end, out);
  return error == std::errc() && ptr == end;
}

bool readPoint(const pugi::xml_node& node, Point& out) {
  Point p;
  // out is left untouched on failure, and a missing node fails like a bad number.
  if (!node || !readInt(node, "x", p.x) || !readInt(node, "y", p.y)) return false;
  out = p;
  return true;
}

}  // namespace

CardConfigResult readCardConfig(const std::string& path) {
  CardConfigResult result;
  pugi::xml_document document;
  pugi::xml_parse_result parsed = document.load_file(path.c_str());
  if (!parsed) {
    // status keeps its default kUnreadable here.
    result.detail = path + ": " + parsed.description();
    return result;
  }
  pugi::xml_node root = document.document_element();
  pugi::xml_node config = root.child("config");
  pugi::xml_node points = root.child("points");
  if (!config || !points) {
    result.status = CardConfigStatus::kMissingNodes;
    result.detail = path + ": no \"config\" or \"points\" node";
    return result;
  }
  CardConfig& c = result.config;
  // A missing element gives an empty name here, not an error.
  c.background = config.child("background").text().get();
  c.card = config.child("card").text().get();
  struct Named {
    const char* name;
    Point* point;
  };
  for (Named n : {Named{"cardpoint", &c.cardPoint}, Named{"frompoint", &c.fromUserPoint},
                  Named{"givepoint", &c.givePoint}, Named{"topoint", &c.toUserPoint},
                  Named{"giftpoint", &c.giftInfoPoint}}) {
    if (!readPoint(config.child(n.name), *n.point)) {
      result.status = CardConfigStatus::kBadPoint;
      result.detail = path + ": \"" + n.name + "\" needs numeric x and y";
      return result;
    }
  }
  for (pugi::xml_node child : points.children()) {
    // Comments and text are skipped, and element names are not checked, so any element counts as a
    // point.
    if (child.type() != pugi::node_element) continue;
    Point p;
    if (!readPoint(child, p)) {
      result.status = CardConfigStatus::kBadPoint;
      // The number is the 1-based position among the elements read so far; a bad third point
      // reports "point 3".
      result.detail = path + ": point " + std::to_string(c.giftEnds.size() + 1) + " needs numeric x and y";
      return result;
    }
    c.giftEnds.push_back(p);
  }
  result.status = CardConfigStatus::kRead;
  return result;
}

}  // namespace player
