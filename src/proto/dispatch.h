#pragma once
// The command table turned into dispatch. For each channel and side (the client handles
// what travels ToClient, the server what travels ToServer, both handle Both rows) there is a
// handler set: one pure virtual on<Record>(const Record&) per routed row, and
// dispatchRecord(), which decodes a message with its record's reader and calls its handler.
// A class that handles a channel derives from its set; leaving a handler out leaves the class
// abstract, so a routed command without a handler does not build. docs/dispatch.md shows how.

#include <cstddef>
#include <cstdint>

#include "proto/records.h"

namespace proto {

enum class DispatchResult : std::uint8_t {
  Handled,      // decoded and handed to its handler
  NotAMessage,  // wrong magic, command out of range, shorter than the prefix
  Unrouted,     // a command this side of this channel does not handle
  Undecodable,  // its reader refused it (or, when short records are refused, it was short)
};

struct DispatchCounts {
  std::uint64_t handled = 0;
  std::uint64_t notAMessage = 0;
  std::uint64_t unrouted = 0;
  std::uint64_t undecodable = 0;
  void add(DispatchResult result);
};

// How a set treats a record shorter than its fields: the client reads the missing fields as
// zero; a server may refuse what does not carry every field it reads.
enum class ShortRecords : std::uint8_t { ReadAsZero, Refuse };

namespace dispatch_detail {

template <class Record, class Handle>
DispatchResult deliver(ByteView record, ShortRecords shortRecords, Handle&& handle) {
  if (shortRecords == ShortRecords::Refuse && record.size() < recordFieldsEnd<Record>()) {
    return DispatchResult::Undecodable;
  }
  auto m = read<Record>(record);
  if (!m) return DispatchResult::Undecodable;
  handle(*m);
  return DispatchResult::Handled;
}

}  // namespace dispatch_detail

// Row filters: RC_PROTO_WHEN(row channel, row direction, set channel, set side, text) keeps
// the text when the row belongs to the set.
#define RC_PROTO_CHANNEL_Hall_Hall(...) __VA_ARGS__
#define RC_PROTO_CHANNEL_Hall_Room(...)
#define RC_PROTO_CHANNEL_Room_Hall(...)
#define RC_PROTO_CHANNEL_Room_Room(...) __VA_ARGS__
#define RC_PROTO_SIDE_ToServer_Server(...) __VA_ARGS__
#define RC_PROTO_SIDE_ToServer_Client(...)
#define RC_PROTO_SIDE_ToClient_Server(...)
#define RC_PROTO_SIDE_ToClient_Client(...) __VA_ARGS__
#define RC_PROTO_SIDE_Both_Server(...) __VA_ARGS__
#define RC_PROTO_SIDE_Both_Client(...) __VA_ARGS__
#define RC_PROTO_WHEN(channel, direction, setChannel, setSide, ...) \
  RC_PROTO_CHANNEL_##channel##_##setChannel(RC_PROTO_SIDE_##direction##_##setSide(__VA_ARGS__))

// Topic filter: RC_PROTO_IF_TOPIC(row topic, wanted topic, text) keeps the text when the two
// are the same topic. (RC_PROTO_SAME_A_A is two arguments, which moves the kept branch into
// second place; any other pair stays one unknown token.)
#define RC_PROTO_KEEP(...) __VA_ARGS__
#define RC_PROTO_DROP(...)
#define RC_PROTO_SECOND(first, second, ...) second
#define RC_PROTO_SECOND_OF(...) RC_PROTO_SECOND(__VA_ARGS__)
#define RC_PROTO_SAME_Login_Login ~, RC_PROTO_KEEP
#define RC_PROTO_SAME_Hall_Hall ~, RC_PROTO_KEEP
#define RC_PROTO_SAME_Session_Session ~, RC_PROTO_KEEP
#define RC_PROTO_SAME_Chat_Chat ~, RC_PROTO_KEEP
#define RC_PROTO_SAME_Gift_Gift ~, RC_PROTO_KEEP
#define RC_PROTO_SAME_Mic_Mic ~, RC_PROTO_KEEP
#define RC_PROTO_SAME_Admin_Admin ~, RC_PROTO_KEEP
#define RC_PROTO_IF_TOPIC(topic, wanted, ...) \
  RC_PROTO_SECOND_OF(RC_PROTO_SAME_##topic##_##wanted, RC_PROTO_DROP, ~)(__VA_ARGS__)

// RC_PROTO_RECORDS_OF(channel, side, topic, X): X(Record) for each record of the topic that
// the side (Client or Server) of the channel receives, in table order. The room's topic hooks,
// the desks that take a whole topic and the session's forwarders are declared with it.
#define RC_PROTO_RECORDS_OF(channel, side, topic, X) \
  RC_PROTO_COMMANDS_WITH(RC_PROTO_RECORD_OF_TOPIC, (channel, side, topic, X))
#define RC_PROTO_RECORD_OF_TOPIC(with, name, number, channel, direction, topic, Record) \
  RC_PROTO_RECORD_OF_TOPIC_ARGS(RC_PROTO_KEEP with, channel, direction, topic, Record)
#define RC_PROTO_RECORD_OF_TOPIC_ARGS(...) RC_PROTO_RECORD_OF_TOPIC_PICK(__VA_ARGS__)
#define RC_PROTO_RECORD_OF_TOPIC_PICK(setChannel, setSide, setTopic, X, channel, direction, \
                                      topic, Record)                                         \
  RC_PROTO_WHEN(channel, direction, setChannel, setSide,                                     \
                RC_PROTO_IF_TOPIC(topic, setTopic, X(Record)))

#define RC_PROTO_HANDLER(number, Record) \
  virtual void on##Record(const ::proto::Record& m) = 0;
#define RC_PROTO_CASE(number, Record)                                                      \
  case ::proto::Record::wire().command:                                                    \
    return ::proto::dispatch_detail::deliver<::proto::Record>(                             \
        record, shortRecords_, [this](const ::proto::Record& m) { this->on##Record(m); });
#define RC_PROTO_FIELDS_END(number, Record) \
  case number: return ::proto::recordFieldsEnd<::proto::Record>();

#define RC_PROTO_HANDLER_HallClient(name, number, channel, direction, topic, Record) \
  RC_PROTO_WHEN(channel, direction, Hall, Client, RC_PROTO_HANDLER(number, Record))
#define RC_PROTO_CASE_HallClient(name, number, channel, direction, topic, Record) \
  RC_PROTO_WHEN(channel, direction, Hall, Client, RC_PROTO_CASE(number, Record))
#define RC_PROTO_FIELDS_END_HallClient(name, number, channel, direction, topic, Record) \
  RC_PROTO_WHEN(channel, direction, Hall, Client, RC_PROTO_FIELDS_END(number, Record))
#define RC_PROTO_HANDLER_HallServer(name, number, channel, direction, topic, Record) \
  RC_PROTO_WHEN(channel, direction, Hall, Server, RC_PROTO_HANDLER(number, Record))
#define RC_PROTO_CASE_HallServer(name, number, channel, direction, topic, Record) \
  RC_PROTO_WHEN(channel, direction, Hall, Server, RC_PROTO_CASE(number, Record))
#define RC_PROTO_FIELDS_END_HallServer(name, number, channel, direction, topic, Record) \
  RC_PROTO_WHEN(channel, direction, Hall, Server, RC_PROTO_FIELDS_END(number, Record))
#define RC_PROTO_HANDLER_RoomClient(name, number, channel, direction, topic, Record) \
  RC_PROTO_WHEN(channel, direction, Room, Client, RC_PROTO_HANDLER(number, Record))
#define RC_PROTO_CASE_RoomClient(name, number, channel, direction, topic, Record) \
  RC_PROTO_WHEN(channel, direction, Room, Client, RC_PROTO_CASE(number, Record))
#define RC_PROTO_FIELDS_END_RoomClient(name, number, channel, direction, topic, Record) \
  RC_PROTO_WHEN(channel, direction, Room, Client, RC_PROTO_FIELDS_END(number, Record))
#define RC_PROTO_HANDLER_RoomServer(name, number, channel, direction, topic, Record) \
  RC_PROTO_WHEN(channel, direction, Room, Server, RC_PROTO_HANDLER(number, Record))
#define RC_PROTO_CASE_RoomServer(name, number, channel, direction, topic, Record) \
  RC_PROTO_WHEN(channel, direction, Room, Server, RC_PROTO_CASE(number, Record))
#define RC_PROTO_FIELDS_END_RoomServer(name, number, channel, direction, topic, Record) \
  RC_PROTO_WHEN(channel, direction, Room, Server, RC_PROTO_FIELDS_END(number, Record))

// One handler set: `Set` is its class name, `Target` one of HallClient, HallServer,
// RoomClient, RoomServer.
#define RC_PROTO_HANDLER_SET(Set, Target)                                               \
  class Set {                                                                           \
   public:                                                                              \
    /* Decodes one message and hands it to its handler; counts what became of it. */    \
    ::proto::DispatchResult dispatchRecord(::proto::ByteView record);                   \
    const ::proto::DispatchCounts& dispatchCounts() const { return counts_; }           \
    /* The bytes a routed command's record reads (0: not routed). */                    \
    static std::size_t recordFieldsEndOf(std::uint32_t command);                        \
                                                                                        \
   protected:                                                                           \
    explicit Set(::proto::ShortRecords shortRecords = ::proto::ShortRecords::ReadAsZero) \
        : shortRecords_(shortRecords) {}                                                \
    Set(const Set&) = default;                                                          \
    Set& operator=(const Set&) = default;                                               \
    virtual ~Set() = default;                                                           \
    RC_PROTO_COMMANDS(RC_PROTO_HANDLER_##Target)                                        \
                                                                                        \
   private:                                                                             \
    ::proto::DispatchResult route(::proto::ByteView record);                            \
    ::proto::ShortRecords shortRecords_;                                                \
    ::proto::DispatchCounts counts_;                                                    \
  };

// The hall channel as the client sees it (login, hall session) and as the server does.
RC_PROTO_HANDLER_SET(HallClientHandlers, HallClient)
RC_PROTO_HANDLER_SET(HallServerHandlers, HallServer)
// The room channel as the room session sees it and as the room server does.
RC_PROTO_HANDLER_SET(RoomClientHandlers, RoomClient)
RC_PROTO_HANDLER_SET(RoomServerHandlers, RoomServer)

}  // namespace proto
