/*
 * Builds room-user and own-user records for tests through a chain of setters on U. Each setter
 * changes one field and returns the builder, so calls can be strung together, and the builder
 * converts to proto::RoomUser wherever one is expected. self() builds the matching SelfInfo for
 * the viewer.
 */
#pragma once
// Room users and own records for the user tests, built field by field:
// U(5).level(3).role(13).stealth().

#include <cstdint>
#include <string>

#include "proto/room_types.h"

namespace session_test {

class U {
 public:
  // Gives every user a working default: nick "user<id>", level 15 with its name and picture set
  // through level(), and sort key 100. A test therefore has to set only the fields it checks.
  explicit U(std::uint32_t id) {
    u_.userId = id;
    u_.nick = "user" + std::to_string(id);
    level(15);
    u_.levelSortKey = 100;
  }
  U& nick(std::string n) {
    u_.nick = std::move(n);
    return *this;
  }
  // Keeps level, level name and picture in step. For example, level(3) gives "L3" and "Level3", so
  // a later level() call replaces all three values that the constructor set.
  U& level(std::uint8_t l) {
    u_.level = l;
    u_.levelName = "L" + std::to_string(l);
    u_.levelPicture = "Level" + std::to_string(l);
    return *this;
  }
  U& key(std::int16_t k) {
    u_.levelSortKey = k;
    return *this;
  }
  U& role(std::uint8_t roomRole) {
    u_.roomRole = roomRole;
    return *this;
  }
  U& roleBlock(std::uint32_t type, std::int16_t sortKey, std::string name = {}) {
    u_.role.roleType = type;
    u_.role.sortKey = sortKey;
    u_.role.name = std::move(name);
    return *this;
  }
  U& stealth(bool s = true) {
    u_.stealth = s;
    return *this;
  }
  U& mic(std::uint8_t kind) {
    u_.micKind = kind;
    return *this;
  }
  U& banned(bool b = true) {
    u_.chatBanned = b;
    return *this;
  }
  U& seal(std::int32_t id, double expiry) {
    u_.sealId = id;
    u_.sealExpiry = expiry;
    return *this;
  }
  // The implicit conversion returns a copy of the record. This lets U(...) chains fill a
  // std::vector<proto::RoomUser> or a Case field directly.
  operator proto::RoomUser() const { return u_; }
  const proto::RoomUser& get() const { return u_; }

 private:
  proto::RoomUser u_;
};

// Builds the viewer's own record with nick "me". Level defaults to 15, and every other field keeps
// its default.
inline proto::SelfInfo self(std::uint32_t id, std::uint8_t level = 15) {
  proto::SelfInfo s;
  s.userId = id;
  s.nick = "me";
  s.level = level;
  return s;
}

}  // namespace session_test
