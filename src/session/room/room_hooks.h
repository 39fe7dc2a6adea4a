#pragma once
// The decoded room records of each topic, handed to the frame that owns the topic: one member
// per record, with a do-nothing default, so a frame overrides only what it draws. The room
// session decodes every record before a hook sees it; a record that does not decode never
// reaches a hook. A room without a frame for a topic drops its records.

#include <cstdint>

#include "proto/dispatch.h"
#include "session/users/user_command.h"

// The records each topic's hook hears: the rows of the command table the room client receives
// under that topic. The hook interfaces below, the room session's forwarders and the desks
// that take a whole topic are all declared from these lists, so a row added to a topic is
// added everywhere at once.
#define RC_ROOM_CHAT_RECORDS(X) RC_PROTO_RECORDS_OF(Room, Client, Chat, X)
#define RC_ROOM_GIFT_RECORDS(X) RC_PROTO_RECORDS_OF(Room, Client, Gift, X)
#define RC_ROOM_MIC_RECORDS(X) RC_PROTO_RECORDS_OF(Room, Client, Mic, X)
#define RC_ROOM_ADMIN_RECORDS(X) RC_PROTO_RECORDS_OF(Room, Client, Admin, X)

// A hook with a do-nothing default, and a handler that takes the record (for the classes
// that handle every record of a topic).
#define RC_ROOM_HOOK(Record) virtual void on##Record(const proto::Record&) {}
#define RC_ROOM_HANDLER(Record) void on##Record(const proto::Record& m) override;

namespace session {

// Chat and fun. The refusal line of 19015 is shown by the room itself; the hook hears of it
// for the chat frame's own state.
class RoomChatHooks {
 public:
  virtual ~RoomChatHooks() = default;
  RC_ROOM_CHAT_RECORDS(RC_ROOM_HOOK)
};

// Gifts, seals, horn and balances.
class RoomGiftHooks {
 public:
  virtual ~RoomGiftHooks() = default;
  RC_ROOM_GIFT_RECORDS(RC_ROOM_HOOK)
  // The own seal ran out: the seal frame sends the clearing request the command describes.
  virtual void ownSealRanOut(const UserCommand&) {}
};

// Microphones, private mics, friends and recording.
class RoomMicHooks {
 public:
  virtual ~RoomMicHooks() = default;
  RC_ROOM_MIC_RECORDS(RC_ROOM_HOOK)
  // A member of type 2 entering a room whose honoured guests go on a private mic at once.
  virtual void requestPrivateMic(std::uint8_t kind) { (void)kind; }
  // A listed user left or was put out: his panels and his queue row go.
  virtual void userGone(std::uint32_t userId) { (void)userId; }
};

// Administration. Profiles, IP queries and the put-out answer are the room's own (RoomView);
// onRoomKicked tells of another user put out, and his departure from the lists follows.
class RoomAdminHooks {
 public:
  virtual ~RoomAdminHooks() = default;
  RC_ROOM_ADMIN_RECORDS(RC_ROOM_HOOK)
};

struct RoomHooks {
  RoomChatHooks* chat = nullptr;
  RoomGiftHooks* gifts = nullptr;
  RoomMicHooks* mics = nullptr;
  RoomAdminHooks* admin = nullptr;
};

// The room client's handler set with every topic row already handled: each hands its record
// to the topic's hook (when the window has a frame for the topic). What derives from it
// writes by hand only the Session rows, which stay pure here, and the topic rows where the
// room does its own work first; such a handler passes the record on with
// RoomHookForwarders::on<Record>(m).
#define RC_ROOM_FORWARD(Record, hook) \
  void on##Record(const proto::Record& m) override { if (hooks_.hook) hooks_.hook->on##Record(m); }
#define RC_ROOM_FORWARD_CHAT(Record) RC_ROOM_FORWARD(Record, chat)
#define RC_ROOM_FORWARD_GIFT(Record) RC_ROOM_FORWARD(Record, gifts)
#define RC_ROOM_FORWARD_MIC(Record) RC_ROOM_FORWARD(Record, mics)
#define RC_ROOM_FORWARD_ADMIN(Record) RC_ROOM_FORWARD(Record, admin)

class RoomHookForwarders : public proto::RoomClientHandlers {
 protected:
  explicit RoomHookForwarders(RoomHooks hooks) : hooks_(hooks) {}

  RC_ROOM_CHAT_RECORDS(RC_ROOM_FORWARD_CHAT)
  RC_ROOM_GIFT_RECORDS(RC_ROOM_FORWARD_GIFT)
  RC_ROOM_MIC_RECORDS(RC_ROOM_FORWARD_MIC)
  RC_ROOM_ADMIN_RECORDS(RC_ROOM_FORWARD_ADMIN)

  RoomHooks hooks_;
};

}  // namespace session
