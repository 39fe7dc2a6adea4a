#pragma once
// Every record of the protocol in one place: the message records the command table names
// (in table order) and the records nested in them. Tests and fuzz targets visit them all
// through these lists, and each table row is checked here to name a record of its number.

#include <cstdint>
#include <type_traits>

#include "proto/codec.h"
#include "proto/commands.h"
#include "proto/hall_records.h"
#include "proto/room_chat_records.h"
#include "proto/room_entry_records.h"
#include "proto/room_gift_records.h"
#include "proto/room_session_records.h"
#include "proto/room_types.h"

namespace proto {

// Marks a table row whose record is not declared yet: it is neither listed nor dispatched.
struct Undeclared {};

namespace records_detail {

template <class Out, class... In>
struct DropUndeclared {
  using type = Out;
};
template <class... Out, class First, class... Rest>
struct DropUndeclared<TypeList<Out...>, First, Rest...>
    : DropUndeclared<std::conditional_t<std::is_same_v<First, Undeclared>, TypeList<Out...>,
                                        TypeList<Out..., First>>,
                     Rest...> {};

template <class Record>
constexpr bool rowMatches(std::uint32_t number) {
  if constexpr (std::is_same_v<Record, Undeclared>) {
    return true;
  } else {
    return Record::wire().isMessage && Record::wire().command == number;
  }
}

}  // namespace records_detail

#define RC_PROTO_CHECK_ROW(name, number, channel, direction, Record)   \
  static_assert(records_detail::rowMatches<Record>(number), #name " names a record of " \
                                                             "another command");
RC_PROTO_COMMANDS(RC_PROTO_CHECK_ROW)
#undef RC_PROTO_CHECK_ROW

#define RC_PROTO_RECORD_OF_ROW(name, number, channel, direction, Record) , Record
// The record of every row of the command table.
using MessageRecords = typename records_detail::DropUndeclared<
    TypeList<> RC_PROTO_COMMANDS(RC_PROTO_RECORD_OF_ROW)>::type;
#undef RC_PROTO_RECORD_OF_ROW

// The records that travel inside messages.
using NestedRecords = TypeList<OwnUser, StarPair, Rights, RoleBlock, RoomUser, SelfInfo,
                               RoomInfo, MicEntry, RoomPrefix, RoomHeader,
                               HornParams>;

}  // namespace proto
