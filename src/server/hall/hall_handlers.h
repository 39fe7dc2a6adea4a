#pragma once
// Handlers of a live hall session: keep-alive, logout, finding and entering a room, and
// web-game reports. The room entry arrives on a room port, but it belongs to the hall
// session and is handled here. One handler per command, taking its decoded record.

#include <optional>
#include <string_view>

#include "proto/hall_records.h"
#include "server/server_context.h"

namespace server {

class HallHandlers {
 public:
  explicit HallHandlers(ServerContext& ctx) : ctx_(ctx) {}

  void onHallKeepAlive(const proto::HallKeepAlive& m, const Request& req);
  void onHallLogout(const proto::HallLogout& m, const Request& req);
  void onHallFindRoom(const proto::HallFindRoom& m, const Request& req);
  void onHallEnterRoom(const proto::HallEnterRoom& m, const Request& req);
  void onHallWebGame(const proto::HallWebGame& m, const Request& req);

  // The answers to a request the store failed on.
  static void answerFindRoomFailure(const Request& req);
  static void answerEnterRoomFailure(const Request& req);

 private:
  // Why an entry is refused, or empty when it may go on.
  // The room's black lists and its minimum of coins; nothing when they let the user in.
  std::optional<std::string_view> barredFromRoom(const HallSession& session, const Room& room,
                                                 const Request& req);
  std::string_view entryRefusal(const HallSession& session, const Room& room,
                                const proto::HallEnterRoom& m, const Request& req);
  proto::SelfInfo selfInfoFor(const HallSession& session, const Room& room,
                              std::uint32_t sessionValue);
  proto::RoomUser roomUserFor(const HallSession& session, const proto::SelfInfo& self);
  proto::RoomInfo roomRecordFor(const Room& room) const;

  ServerContext& ctx_;
};

}  // namespace server
