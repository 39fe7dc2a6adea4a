#pragma once
// Every record of the protocol in one place: the message records the command table names
// (in table order) and the records nested in them. Tests and fuzz targets visit them all
// through these lists, and each table row is checked here to name a record of its number.

#include <cstdint>
#include <type_traits>

#include "proto/codec.h"
#include "proto/commands.h"
#include "proto/hall_records.h"
#include "proto/room_admin_records.h"
#include "proto/room_chat_records.h"
#include "proto/room_entry_records.h"
#include "proto/room_gift_records.h"
#include "proto/room_mic_records.h"
#include "proto/room_session_records.h"
#include "proto/room_types.h"

namespace proto {

namespace records_detail {

template <class Record>
constexpr bool rowMatches(std::uint32_t number) {
  return Record::wire().isMessage && Record::wire().command == number;
}

}  // namespace records_detail

#define RC_PROTO_CHECK_ROW(name, number, channel, direction, topic, Record)   \
  static_assert(records_detail::rowMatches<Record>(number), #name " names a record of " \
                                                             "another command");
RC_PROTO_COMMANDS(RC_PROTO_CHECK_ROW)
#undef RC_PROTO_CHECK_ROW

namespace records_detail {
// The first of the list is a placeholder that lets every row start with a comma.
template <class Placeholder, class... Records>
using AfterPlaceholder = TypeList<Records...>;
}  // namespace records_detail

#define RC_PROTO_RECORD_OF_ROW(name, number, channel, direction, topic, Record) , Record
// The record of every row of the command table, in table order.
using MessageRecords =
    records_detail::AfterPlaceholder<void RC_PROTO_COMMANDS(RC_PROTO_RECORD_OF_ROW)>;
#undef RC_PROTO_RECORD_OF_ROW

// The records that travel inside messages, by name (the layout check prints them).
#define RC_PROTO_NESTED_RECORDS(X)                                                       \
  X(OwnUser) X(StarPair) X(Rights) X(RoleBlock) X(RoomUser) X(SelfInfo) X(RoomInfo)      \
  X(MicEntry) X(RoomPrefix) X(RoomHeader) X(HornParams) X(UserProfile) X(NamedUser)      \
  X(BlackIPEntry)

#define RC_PROTO_NESTED_RECORD(Record) , Record
using NestedRecords =
    records_detail::AfterPlaceholder<void RC_PROTO_NESTED_RECORDS(RC_PROTO_NESTED_RECORD)>;
#undef RC_PROTO_NESTED_RECORD

}  // namespace proto
