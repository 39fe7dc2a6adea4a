/*
 * Tallies dispatch outcomes and defines the members of the four handler sets by expanding one
 * macro per set. dispatchRecord routes first and tallies second, so each call adds one to exactly
 * one of the set's counters, whatever the result. route returns NotAMessage when the bytes carry
 * no message command, and otherwise switches only over the table rows kept for the set's Target.
 * recordFieldsEndOf uses the same row filter to map a command number to its record's field end, or
 * 0.
 */
#include "proto/dispatch.h"

namespace proto {

// A value outside the four enumerators leaves every counter unchanged.
void DispatchCounts::add(DispatchResult result) {
  switch (result) {
    case DispatchResult::Handled: ++handled; break;
    case DispatchResult::NotAMessage: ++notAMessage; break;
    case DispatchResult::Unrouted: ++unrouted; break;
    case DispatchResult::Undecodable: ++undecodable; break;
  }
}

// The dispatch switch of one handler set, made from the command table.
#define RC_PROTO_DISPATCH(Set, Target)                             \
  DispatchResult Set::dispatchRecord(ByteView record) {            \
    const DispatchResult result = route(record);                   \
    counts_.add(result);                                           \
    return result;                                                 \
  }                                                                \
  DispatchResult Set::route(ByteView record) {                     \
    const auto command = messageCommand(record);                   \
    if (!command) return DispatchResult::NotAMessage;              \
    switch (*command) {                                            \
      RC_PROTO_COMMANDS(RC_PROTO_CASE_##Target)                    \
      default: return DispatchResult::Unrouted;                    \
    }                                                              \
  }                                                                \
  std::size_t Set::recordFieldsEndOf(std::uint32_t command) {      \
    switch (command) {                                             \
      RC_PROTO_COMMANDS(RC_PROTO_FIELDS_END_##Target)              \
      default: return 0;                                           \
    }                                                              \
  }

RC_PROTO_DISPATCH(HallClientHandlers, HallClient)
RC_PROTO_DISPATCH(HallServerHandlers, HallServer)
RC_PROTO_DISPATCH(RoomClientHandlers, RoomClient)
RC_PROTO_DISPATCH(RoomServerHandlers, RoomServer)

}  // namespace proto
