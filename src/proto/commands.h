#pragma once
// Every command number of the control protocol, declared once. The list is append-only:
// a number, once given a name here, keeps it, because clients and servers of different
// ages must keep understanding each other.
//
// Each row: name, number, channel (the hall/login servers on port 23456, or a room server),
// direction (ToServer, ToClient, or Both when the same number travels either way), topic
// (who handles it on the receiving side) and the record type its body decodes to (one layout
// serves both directions of a Both row). The record types live in the record headers.
// Everything that routes a command is made from this table: proto/dispatch.h turns it into
// each side's handler declarations and dispatch switch, proto/records.h into the list of
// records, the room session into its topic hooks and their forwarders, and RoomServer's
// dispatcher into the call of each topic's handler.
// A few numbers exist on both channels with different meanings (10021/10022 keep-alive,
// 8020 web-game report vs. game win); the channel tells them apart.
//
// Topics, by the side that receives the row:
//   Login    the login and registration exchange (RoomServer's LoginHandlers)
//   Hall     the hall session (HallHandlers; the client's HallSession)
//   Session  the room's own state: joining, staying, its notices, users coming and going;
//            the room session handles these itself (RoomServer's RoomHandlers)
//   Chat, Gift, Mic, Admin
//            the room's topics: the client hands them to the topic's hook
//            (session/room_hooks.h), the server to the topic's handler set

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace proto {

enum class Channel : std::uint8_t { Invalid = 0, Hall, Room };
enum class Direction : std::uint8_t { Invalid = 0, ToServer, ToClient, Both };
enum class Topic : std::uint8_t { Invalid = 0, Login, Hall, Session, Chat, Gift, Mic, Admin };

// The table, each row as X(name, number, channel, direction, topic, record).
#define RC_PROTO_COMMANDS(X) RC_PROTO_COMMANDS_WITH(RC_PROTO_ROW_ALONE, X)
#define RC_PROTO_ROW_ALONE(X, ...) X(__VA_ARGS__)

// The same rows with something carried to each: X(with, name, number, channel, direction,
// topic, record). What is carried is usually a parenthesised list of the filter's settings
// (see RC_PROTO_RECORDS_OF in proto/dispatch.h).
// clang-format off
#define RC_PROTO_COMMANDS_WITH(X, with) \
  /* login and registration */ \
  X(with, cmdHallProbe,              10008, Hall, ToServer, Login,   HallProbe)                 \
  X(with, cmdHallProbeAck,           10009, Hall, ToClient, Login,   HallProbeAck)              \
  X(with, cmdHallLogin,              11000, Hall, ToServer, Login,   HallLogin)                 \
  X(with, cmdHallLoginAck,           11001, Hall, ToClient, Login,   HallLoginAck)              \
  X(with, cmdRegister,               10001, Hall, ToServer, Login,   Registration)              \
  X(with, cmdRegisterAck,            10002, Hall, ToClient, Login,   RegisterAck)               \
  /* hall session */ \
  X(with, cmdHallKeepAlive,          10021, Hall, ToServer, Hall,    HallKeepAlive)             \
  X(with, cmdHallKeepAliveAck,       10022, Hall, ToClient, Hall,    HallKeepAliveAck)          \
  X(with, cmdHallLogout,             11002, Hall, ToServer, Hall,    HallLogout)                \
  X(with, cmdHallKicked,             11003, Hall, ToClient, Hall,    HallKicked)                \
  X(with, cmdHallWeekStars,          11011, Hall, ToClient, Hall,    HallWeekStars)             \
  X(with, cmdHallMonthStars,         11012, Hall, ToClient, Hall,    HallMonthStars)            \
  X(with, cmdHallKingQueen,          11020, Hall, ToClient, Hall,    HallKingQueen)             \
  X(with, cmdHallKingQueenRights,    12020, Hall, ToClient, Hall,    HallKingQueenRights)       \
  X(with, cmdHallProfileSaved,       19022, Hall, ToClient, Hall,    HallProfileSaved)          \
  X(with, cmdHallFindRoom,           20007, Hall, ToServer, Hall,    HallFindRoom)              \
  X(with, cmdHallFindRoomAck,        20008, Hall, ToClient, Hall,    HallFindRoomAck)           \
  X(with, cmdHallEnterRoom,          20010, Hall, ToServer, Hall,    HallEnterRoom)             \
  X(with, cmdHallEnterRoomAck,       20011, Hall, ToClient, Hall,    HallEnterRoomAck)          \
  X(with, cmdHallWebGame,             8020, Hall, ToServer, Hall,    HallWebGame)               \
  /* room: session */ \
  X(with, cmdRoomJoin,               20013, Room, ToServer, Session, RoomJoin)                  \
  X(with, cmdRoomKeepAlive,          10021, Room, ToServer, Session, RoomKeepAlive)             \
  X(with, cmdRoomLeave,              20015, Room, ToServer, Session, RoomLeave)                 \
  X(with, cmdRoomGetMicStream,       20120, Room, ToServer, Mic,     RoomGetMicStream)          \
  X(with, cmdRoomCollect,            19019, Room, ToServer, Session, RoomCollect)               \
  X(with, cmdRoomKeepAliveAck,       10022, Room, ToClient, Session, RoomKeepAliveAck)          \
  X(with, cmdRoomJoinAck,            20111, Room, ToClient, Session, RoomJoinAck)               \
  X(with, cmdRoomUserList,           20121, Room, ToClient, Session, RoomUserList)              \
  X(with, cmdRoomUserEntered,         8041, Room, ToClient, Session, RoomUserEntered)           \
  X(with, cmdRoomUserLeft,            8016, Room, ToClient, Session, RoomUserLeft)              \
  X(with, cmdRoomInfoChanged,         8013, Room, ToClient, Session, RoomInfoChanged)           \
  X(with, cmdRoomRestartNotice,       8005, Room, ToClient, Session, RoomRestartNotice)         \
  X(with, cmdRoomSystemNotice,        8001, Room, ToClient, Session, RoomSystemNotice)          \
  X(with, cmdRoomNotice,              8888, Room, ToClient, Session, RoomNotice)                \
  X(with, cmdRoomClearScreen,         8015, Room, ToClient, Session, RoomClearScreen)           \
  X(with, cmdRoomForceClearDone,     81052, Room, ToClient, Session, RoomForceClearDone)        \
  X(with, cmdRoomMediaServers,       20201, Room, ToClient, Session, RoomMediaServers)          \
  X(with, cmdRoomCollectAck,         19020, Room, ToClient, Session, RoomCollectAck)            \
  /* room: chat and fun */ \
  X(with, cmdRoomSendChat,           19012, Room, ToServer, Chat,    RoomSendChat)              \
  X(with, cmdRoomSendFunWord,        20022, Room, ToServer, Chat,    RoomSendFunWord)           \
  X(with, cmdRoomThrowDice,          81041, Room, ToServer, Chat,    RoomThrowDice)             \
  X(with, cmdRoomChat,                9013, Room, ToClient, Chat,    RoomChat)                  \
  X(with, cmdRoomWhisper,            19014, Room, ToClient, Chat,    RoomWhisper)               \
  X(with, cmdRoomChatRefused,        19015, Room, ToClient, Chat,    RoomChatRefused)           \
  X(with, cmdRoomFunWord,             9084, Room, ToClient, Chat,    RoomFunWord)               \
  X(with, cmdRoomSendFunWordAck,     20023, Room, ToClient, Chat,    RoomSendFunWordAck)        \
  X(with, cmdRoomDice,                8006, Room, ToClient, Chat,    RoomDice)                  \
  /* room: gifts, seals, horn, balances */ \
  X(with, cmdRoomSendGift,           20020, Room, ToServer, Gift,    RoomSendGift)              \
  X(with, cmdRoomAddSeal,            20018, Room, ToServer, Gift,    RoomAddSeal)               \
  X(with, cmdRoomClearSeal,          20218, Room, ToServer, Gift,    RoomClearSeal)             \
  X(with, cmdRoomSendHorn,           81018, Room, ToServer, Gift,    RoomSendHorn)              \
  X(with, cmdRoomExchange,           20030, Room, ToServer, Gift,    RoomExchange)              \
  X(with, cmdRoomGift,                9083, Room, ToClient, Gift,    RoomGift)                  \
  X(with, cmdRoomSendGiftAck,        20021, Room, ToClient, Gift,    RoomSendGiftAck)           \
  X(with, cmdRoomShowGiftList,        8002, Room, ToClient, Gift,    RoomShowGiftList)          \
  X(with, cmdRoomPointsAdded,        20221, Room, ToClient, Gift,    RoomPointsAdded)           \
  X(with, cmdRoomBalance,            10140, Room, ToClient, Gift,    RoomBalance)               \
  X(with, cmdRoomExchangeAck,        20031, Room, ToClient, Gift,    RoomExchangeAck)           \
  X(with, cmdRoomAddSealAck,         20019, Room, ToClient, Gift,    RoomAddSealAck)            \
  X(with, cmdRoomClearSealAck,       20219, Room, ToClient, Gift,    RoomClearSealAck)          \
  X(with, cmdRoomSealAdded,           8009, Room, ToClient, Gift,    RoomSealAdded)             \
  X(with, cmdRoomSealRemoved,         8010, Room, ToClient, Gift,    RoomSealRemoved)           \
  X(with, cmdRoomHorn,                8003, Room, ToClient, Gift,    RoomHorn)                  \
  X(with, cmdRoomGiftNews,            8004, Room, ToClient, Gift,    RoomGiftNews)              \
  X(with, cmdRoomHornEx,              8008, Room, ToClient, Gift,    RoomHornEx)                \
  X(with, cmdRoomSendHornAck,        81020, Room, ToClient, Gift,    RoomSendHornAck)           \
  X(with, cmdRoomLuckGift,            8014, Room, ToClient, Gift,    RoomLuckGift)              \
  X(with, cmdRoomGameWin,             8020, Room, ToClient, Gift,    RoomGameWin)               \
  X(with, cmdRoomGameResult,          9082, Room, ToClient, Gift,    RoomGameResult)            \
  X(with, cmdRoomGiftValue,           9089, Room, ToClient, Gift,    RoomGiftValue)             \
  /* room: microphones and viewing */ \
  X(with, cmdRoomMicRequest,         40101, Room, ToServer, Mic,     RoomMicRequest)            \
  X(with, cmdRoomHoldMic,            30031, Room, ToServer, Mic,     RoomHoldMic)               \
  X(with, cmdRoomAddMicTime,         30033, Room, ToServer, Mic,     RoomAddMicTime)            \
  X(with, cmdRoomMoveQueue,          30035, Room, ToServer, Mic,     RoomMoveQueue)             \
  X(with, cmdRoomBuyPaidMic,         21105, Room, ToServer, Mic,     RoomBuyPaidMic)            \
  X(with, cmdRoomRemoveFriend,       20105, Room, ToServer, Mic,     RoomRemoveFriend)          \
  X(with, cmdRoomConnectMic,         20091, Room, Both,     Mic,     RoomConnectMic)            \
  X(with, cmdRoomConnectMicAnswer,   20092, Room, Both,     Mic,     RoomConnectMicAnswer)      \
  X(with, cmdRoomStopWatch,          21098, Room, Both,     Mic,     RoomStopWatch)             \
  X(with, cmdRoomForbidWatch,        21099, Room, Both,     Mic,     RoomForbidWatch)           \
  X(with, cmdRoomFriendRequest,      20101, Room, Both,     Mic,     RoomFriendRequest)         \
  X(with, cmdRoomFriendAnswer,       20102, Room, Both,     Mic,     RoomFriendAnswer)          \
  X(with, cmdRoomRecordRequest,      81014, Room, Both,     Mic,     RoomRecordRequest)         \
  X(with, cmdRoomRecordAnswer,       81015, Room, Both,     Mic,     RoomRecordAnswer)          \
  X(with, cmdRoomMicAck,             40102, Room, ToClient, Mic,     RoomMicAck)                \
  X(with, cmdRoomMicChanged,          8101, Room, ToClient, Mic,     RoomMicChanged)            \
  X(with, cmdRoomMicStates,           8000, Room, ToClient, Mic,     RoomMicStates)             \
  X(with, cmdRoomMicQueue,            8011, Room, ToClient, Mic,     RoomMicQueue)              \
  X(with, cmdRoomMicQueueAlt,        18011, Room, ToClient, Mic,     RoomMicQueueAlt)           \
  X(with, cmdRoomPublicMicStream,    20122, Room, ToClient, Mic,     RoomPublicMicStream)       \
  X(with, cmdRoomMicPanelSwitch,      9015, Room, ToClient, Mic,     RoomMicPanelSwitch)        \
  X(with, cmdRoomPrivateMicDropped,   8032, Room, ToClient, Mic,     RoomPrivateMicDropped)     \
  X(with, cmdRoomMicTimeAdded,        8034, Room, ToClient, Mic,     RoomMicTimeAdded)          \
  X(with, cmdRoomQueueMoved,          8035, Room, ToClient, Mic,     RoomQueueMoved)            \
  X(with, cmdRoomHoldMicAck,         30032, Room, ToClient, Mic,     RoomHoldMicAck)            \
  X(with, cmdRoomAddMicTimeAck,      30034, Room, ToClient, Mic,     RoomAddMicTimeAck)         \
  X(with, cmdRoomMoveQueueAck,       30036, Room, ToClient, Mic,     RoomMoveQueueAck)          \
  X(with, cmdRoomVideoClosed,         8098, Room, ToClient, Mic,     RoomVideoClosed)           \
  X(with, cmdRoomConnectMicFailed,   20090, Room, ToClient, Mic,     RoomConnectMicFailed)      \
  X(with, cmdRoomConnectMicGranted,  20097, Room, ToClient, Mic,     RoomConnectMicGranted)     \
  X(with, cmdRoomFriendFailed,       20103, Room, ToClient, Mic,     RoomFriendFailed)          \
  X(with, cmdRoomFriendResult,       20104, Room, ToClient, Mic,     RoomFriendResult)          \
  X(with, cmdRoomFriendRemoved,      20106, Room, ToClient, Mic,     RoomFriendRemoved)         \
  X(with, cmdRoomForbidWatchAck,     21100, Room, ToClient, Mic,     RoomForbidWatchAck)        \
  X(with, cmdRoomPaidMicOffer,       21101, Room, ToClient, Mic,     RoomPaidMicOffer)          \
  X(with, cmdRoomBuyPaidMicAck,      21106, Room, ToClient, Mic,     RoomBuyPaidMicAck)         \
  X(with, cmdRoomPaidViewEnded,      19013, Room, ToClient, Mic,     RoomPaidViewEnded)         \
  /* room: users and administration */ \
  X(with, cmdRoomGetUserInfo,        19001, Room, ToServer, Admin,   RoomGetUserInfo)           \
  X(with, cmdRoomGetUserIP,          19009, Room, ToServer, Admin,   RoomGetUserIP)             \
  X(with, cmdRoomKick,               19003, Room, ToServer, Admin,   RoomKick)                  \
  X(with, cmdRoomBanChat,            19111, Room, ToServer, Admin,   RoomBanChat)               \
  X(with, cmdRoomAddTempManager,     19017, Room, ToServer, Admin,   RoomAddTempManager)        \
  X(with, cmdRoomDelTempManager,     80027, Room, ToServer, Admin,   RoomDelTempManager)        \
  X(with, cmdRoomAddManager,         80101, Room, ToServer, Admin,   RoomAddManager)            \
  X(with, cmdRoomDelManager,         80103, Room, ToServer, Admin,   RoomDelManager)            \
  X(with, cmdRoomSetViceOwner,       80015, Room, ToServer, Admin,   RoomSetViceOwner)          \
  X(with, cmdRoomAddBlackUser,       80105, Room, ToServer, Admin,   RoomAddBlackUser)          \
  X(with, cmdRoomDelBlackUser,       80107, Room, ToServer, Admin,   RoomDelBlackUser)          \
  X(with, cmdRoomEditBlackIP,        80009, Room, ToServer, Admin,   RoomEditBlackIP)           \
  X(with, cmdRoomGetSettings,        80001, Room, ToServer, Admin,   RoomGetSettings)           \
  X(with, cmdRoomSaveSettings,       80003, Room, ToServer, Admin,   RoomSaveSettings)          \
  X(with, cmdRoomSetWelcomeStyle,    80014, Room, ToServer, Admin,   RoomSetWelcomeStyle)       \
  X(with, cmdRoomGetBlackUsers,      80004, Room, ToServer, Admin,   RoomGetBlackUsers)         \
  X(with, cmdRoomGetBlackIPs,        80007, Room, ToServer, Admin,   RoomGetBlackIPs)           \
  X(with, cmdRoomGetManagers,        80010, Room, ToServer, Admin,   RoomGetManagers)           \
  X(with, cmdRoomGetTempManagers,    80025, Room, ToServer, Admin,   RoomGetTempManagers)       \
  X(with, cmdRoomPostNotice,         10187, Room, ToServer, Admin,   RoomPostNotice)            \
  X(with, cmdRoomForceClear,         81051, Room, ToServer, Admin,   RoomForceClear)            \
  X(with, cmdRoomUserInfo,           19002, Room, ToClient, Session, RoomUserInfo)              \
  X(with, cmdRoomUserIP,             19010, Room, ToClient, Session, RoomUserIP)                \
  X(with, cmdRoomChatBanned,          8007, Room, ToClient, Admin,   RoomChatBanned)            \
  X(with, cmdRoomBanChatAck,         19112, Room, ToClient, Admin,   RoomBanChatAck)            \
  X(with, cmdRoomManagerAdded,        9019, Room, ToClient, Admin,   RoomManagerAdded)          \
  X(with, cmdRoomTempManagerAdded,    9018, Room, ToClient, Admin,   RoomTempManagerAdded)      \
  X(with, cmdRoomManagerRemoved,      9020, Room, ToClient, Admin,   RoomManagerRemoved)        \
  X(with, cmdRoomTempManagerRemoved,  8028, Room, ToClient, Admin,   RoomTempManagerRemoved)    \
  X(with, cmdRoomKicked,              9005, Room, ToClient, Admin,   RoomKicked)                \
  X(with, cmdRoomKickAck,            19004, Room, ToClient, Session, RoomKickAck)               \
  X(with, cmdRoomSettings,           80002, Room, ToClient, Admin,   RoomSettings)              \
  X(with, cmdRoomBlackUsers,         80005, Room, ToClient, Admin,   RoomBlackUsers)            \
  X(with, cmdRoomManagers,           80011, Room, ToClient, Admin,   RoomManagers)              \
  X(with, cmdRoomTempManagers,       80026, Room, ToClient, Admin,   RoomTempManagers)          \
  X(with, cmdRoomBlackIPs,           80008, Room, ToClient, Admin,   RoomBlackIPs)              \
  X(with, cmdRoomSetViceOwnerAck,    80016, Room, ToClient, Admin,   RoomSetViceOwnerAck)       \
  X(with, cmdRoomEditBlackIPAck,     80019, Room, ToClient, Admin,   RoomEditBlackIPAck)        \
  X(with, cmdRoomCloseRoomAck,       80022, Room, ToClient, Admin,   RoomCloseRoomAck)          \
  X(with, cmdRoomAddManagerAck,      80102, Room, ToClient, Admin,   RoomAddManagerAck)         \
  X(with, cmdRoomDelManagerAck,      80104, Room, ToClient, Admin,   RoomDelManagerAck)         \
  X(with, cmdRoomAddBlackUserAck,    80106, Room, ToClient, Admin,   RoomAddBlackUserAck)       \
  X(with, cmdRoomDelBlackUserAck,    80108, Room, ToClient, Admin,   RoomDelBlackUserAck)
// clang-format on

#define RC_PROTO_COMMAND_CONSTANT(name, number, channel, direction, topic, record) \
  inline constexpr std::uint32_t name = number;
RC_PROTO_COMMANDS(RC_PROTO_COMMAND_CONSTANT)
#undef RC_PROTO_COMMAND_CONSTANT

struct CommandInfo {
  std::uint32_t number = 0;
  std::string_view name;
  Channel channel = Channel::Invalid;
  Direction direction = Direction::Invalid;
  Topic topic = Topic::Invalid;
  std::string_view record;  // the name of the record its body decodes to
};

// The whole table, in declaration order.
std::span<const CommandInfo> allCommands();

// The row for a number on a channel, if the number is known there.
std::optional<CommandInfo> findCommand(Channel channel, std::uint32_t number);

// The name of a number on a channel, or "unknown" (for logs).
std::string_view commandName(Channel channel, std::uint32_t number);

}  // namespace proto
