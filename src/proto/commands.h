#pragma once
// Every command number of the control protocol, declared once. The list is append-only:
// a number, once given a name here, keeps it, because clients and servers of different
// ages must keep understanding each other.
//
// Each row: name, number, channel (the hall/login servers on port 23456, or a room server),
// direction (ToServer, ToClient, or Both when the same number travels either way), and the
// record type its body decodes to (one layout serves both directions of a Both row). The
// record types live in the record headers; proto/dispatch.h turns the table into each side's
// handler declarations and dispatch switch, and proto/records.h into the list of records.
// A few numbers exist on both channels with different meanings (10021/10022 keep-alive,
// 8020 web-game report vs. game win); the channel tells them apart.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace proto {

enum class Channel : std::uint8_t { Invalid = 0, Hall, Room };
enum class Direction : std::uint8_t { Invalid = 0, ToServer, ToClient, Both };

// clang-format off
#define RC_PROTO_COMMANDS(X) \
  /* login and registration */ \
  X(cmdHallProbe,               10008, Hall, ToServer, HallProbe)                     \
  X(cmdHallProbeAck,            10009, Hall, ToClient, HallProbeAck)                  \
  X(cmdHallLogin,               11000, Hall, ToServer, HallLogin)                     \
  X(cmdHallLoginAck,            11001, Hall, ToClient, HallLoginAck)                  \
  X(cmdRegister,                10001, Hall, ToServer, Registration)                  \
  X(cmdRegisterAck,             10002, Hall, ToClient, RegisterAck)                   \
  /* hall session */ \
  X(cmdHallKeepAlive,           10021, Hall, ToServer, HallKeepAlive)                 \
  X(cmdHallKeepAliveAck,        10022, Hall, ToClient, HallKeepAliveAck)              \
  X(cmdHallLogout,              11002, Hall, ToServer, HallLogout)                    \
  X(cmdHallKicked,              11003, Hall, ToClient, HallKicked)                    \
  X(cmdHallWeekStars,           11011, Hall, ToClient, HallWeekStars)                 \
  X(cmdHallMonthStars,          11012, Hall, ToClient, HallMonthStars)                \
  X(cmdHallKingQueen,           11020, Hall, ToClient, HallKingQueen)                 \
  X(cmdHallKingQueenRights,     12020, Hall, ToClient, HallKingQueenRights)           \
  X(cmdHallProfileSaved,        19022, Hall, ToClient, HallProfileSaved)              \
  X(cmdHallFindRoom,            20007, Hall, ToServer, HallFindRoom)                  \
  X(cmdHallFindRoomAck,         20008, Hall, ToClient, HallFindRoomAck)               \
  X(cmdHallEnterRoom,           20010, Hall, ToServer, HallEnterRoom)                 \
  X(cmdHallEnterRoomAck,        20011, Hall, ToClient, HallEnterRoomAck)              \
  X(cmdHallWebGame,              8020, Hall, ToServer, HallWebGame)                   \
  /* room: session */ \
  X(cmdRoomJoin,                20013, Room, ToServer, RoomJoin)                      \
  X(cmdRoomKeepAlive,           10021, Room, ToServer, RoomKeepAlive)                 \
  X(cmdRoomLeave,               20015, Room, ToServer, RoomLeave)                     \
  X(cmdRoomGetMicStream,        20120, Room, ToServer, RoomGetMicStream)              \
  X(cmdRoomCollect,             19019, Room, ToServer, RoomCollect)                   \
  X(cmdRoomKeepAliveAck,        10022, Room, ToClient, RoomKeepAliveAck)              \
  X(cmdRoomJoinAck,             20111, Room, ToClient, RoomJoinAck)                   \
  X(cmdRoomUserList,            20121, Room, ToClient, RoomUserList)                  \
  X(cmdRoomUserEntered,          8041, Room, ToClient, RoomUserEntered)               \
  X(cmdRoomUserLeft,             8016, Room, ToClient, RoomUserLeft)                  \
  X(cmdRoomInfoChanged,          8013, Room, ToClient, RoomInfoChanged)               \
  X(cmdRoomRestartNotice,        8005, Room, ToClient, RoomRestartNotice)             \
  X(cmdRoomSystemNotice,         8001, Room, ToClient, RoomSystemNotice)              \
  X(cmdRoomNotice,               8888, Room, ToClient, RoomNotice)                    \
  X(cmdRoomClearScreen,          8015, Room, ToClient, RoomClearScreen)               \
  X(cmdRoomForceClearDone,      81052, Room, ToClient, RoomForceClearDone)            \
  X(cmdRoomMediaServers,        20201, Room, ToClient, RoomMediaServers)              \
  X(cmdRoomCollectAck,          19020, Room, ToClient, RoomCollectAck)                \
  /* room: chat and fun */ \
  X(cmdRoomSendChat,            19012, Room, ToServer, RoomSendChat)                  \
  X(cmdRoomSendFunWord,         20022, Room, ToServer, RoomSendFunWord)               \
  X(cmdRoomThrowDice,           81041, Room, ToServer, RoomThrowDice)                 \
  X(cmdRoomChat,                 9013, Room, ToClient, RoomChat)                      \
  X(cmdRoomWhisper,             19014, Room, ToClient, RoomWhisper)                   \
  X(cmdRoomChatRefused,         19015, Room, ToClient, RoomChatRefused)               \
  X(cmdRoomFunWord,              9084, Room, ToClient, RoomFunWord)                   \
  X(cmdRoomSendFunWordAck,      20023, Room, ToClient, RoomSendFunWordAck)            \
  X(cmdRoomDice,                 8006, Room, ToClient, RoomDice)                      \
  /* room: gifts, seals, horn, balances */ \
  X(cmdRoomSendGift,            20020, Room, ToServer, RoomSendGift)                  \
  X(cmdRoomAddSeal,             20018, Room, ToServer, RoomAddSeal)                   \
  X(cmdRoomClearSeal,           20218, Room, ToServer, RoomClearSeal)                 \
  X(cmdRoomSendHorn,            81018, Room, ToServer, RoomSendHorn)                  \
  X(cmdRoomExchange,            20030, Room, ToServer, RoomExchange)                  \
  X(cmdRoomGift,                 9083, Room, ToClient, RoomGift)                      \
  X(cmdRoomSendGiftAck,         20021, Room, ToClient, RoomSendGiftAck)               \
  X(cmdRoomShowGiftList,         8002, Room, ToClient, RoomShowGiftList)              \
  X(cmdRoomPointsAdded,         20221, Room, ToClient, RoomPointsAdded)               \
  X(cmdRoomBalance,             10140, Room, ToClient, RoomBalance)                   \
  X(cmdRoomExchangeAck,         20031, Room, ToClient, RoomExchangeAck)               \
  X(cmdRoomAddSealAck,          20019, Room, ToClient, RoomAddSealAck)                \
  X(cmdRoomClearSealAck,        20219, Room, ToClient, RoomClearSealAck)              \
  X(cmdRoomSealAdded,            8009, Room, ToClient, RoomSealAdded)                 \
  X(cmdRoomSealRemoved,          8010, Room, ToClient, RoomSealRemoved)               \
  X(cmdRoomHorn,                 8003, Room, ToClient, RoomHorn)                      \
  X(cmdRoomGiftNews,             8004, Room, ToClient, RoomGiftNews)                  \
  X(cmdRoomHornEx,               8008, Room, ToClient, RoomHornEx)                    \
  X(cmdRoomSendHornAck,         81020, Room, ToClient, RoomSendHornAck)               \
  X(cmdRoomLuckGift,             8014, Room, ToClient, RoomLuckGift)                  \
  X(cmdRoomGameWin,              8020, Room, ToClient, RoomGameWin)                   \
  X(cmdRoomGameResult,           9082, Room, ToClient, RoomGameResult)                \
  X(cmdRoomGiftValue,            9089, Room, ToClient, RoomGiftValue)                 \
  /* room: microphones and viewing */ \
  X(cmdRoomMicRequest,          40101, Room, ToServer, RoomMicRequest)                \
  X(cmdRoomHoldMic,             30031, Room, ToServer, RoomHoldMic)                   \
  X(cmdRoomAddMicTime,          30033, Room, ToServer, RoomAddMicTime)                \
  X(cmdRoomMoveQueue,           30035, Room, ToServer, RoomMoveQueue)                 \
  X(cmdRoomBuyPaidMic,          21105, Room, ToServer, RoomBuyPaidMic)                \
  X(cmdRoomRemoveFriend,        20105, Room, ToServer, RoomRemoveFriend)              \
  X(cmdRoomConnectMic,          20091, Room, Both,     RoomConnectMic)                \
  X(cmdRoomConnectMicAnswer,    20092, Room, Both,     RoomConnectMicAnswer)          \
  X(cmdRoomStopWatch,           21098, Room, Both,     RoomStopWatch)                 \
  X(cmdRoomForbidWatch,         21099, Room, Both,     RoomForbidWatch)               \
  X(cmdRoomFriendRequest,       20101, Room, Both,     RoomFriendRequest)             \
  X(cmdRoomFriendAnswer,        20102, Room, Both,     RoomFriendAnswer)              \
  X(cmdRoomRecordRequest,       81014, Room, Both,     RoomRecordRequest)             \
  X(cmdRoomRecordAnswer,        81015, Room, Both,     RoomRecordAnswer)              \
  X(cmdRoomMicAck,              40102, Room, ToClient, RoomMicAck)                    \
  X(cmdRoomMicChanged,           8101, Room, ToClient, RoomMicChanged)                \
  X(cmdRoomMicStates,            8000, Room, ToClient, RoomMicStates)                 \
  X(cmdRoomMicQueue,             8011, Room, ToClient, RoomMicQueue)                  \
  X(cmdRoomMicQueueAlt,         18011, Room, ToClient, RoomMicQueueAlt)               \
  X(cmdRoomPublicMicStream,     20122, Room, ToClient, RoomPublicMicStream)           \
  X(cmdRoomMicPanelSwitch,       9015, Room, ToClient, RoomMicPanelSwitch)            \
  X(cmdRoomPrivateMicDropped,    8032, Room, ToClient, RoomPrivateMicDropped)         \
  X(cmdRoomMicTimeAdded,         8034, Room, ToClient, RoomMicTimeAdded)              \
  X(cmdRoomQueueMoved,           8035, Room, ToClient, RoomQueueMoved)                \
  X(cmdRoomHoldMicAck,          30032, Room, ToClient, RoomHoldMicAck)                \
  X(cmdRoomAddMicTimeAck,       30034, Room, ToClient, RoomAddMicTimeAck)             \
  X(cmdRoomMoveQueueAck,        30036, Room, ToClient, RoomMoveQueueAck)              \
  X(cmdRoomVideoClosed,          8098, Room, ToClient, RoomVideoClosed)               \
  X(cmdRoomConnectMicFailed,    20090, Room, ToClient, RoomConnectMicFailed)          \
  X(cmdRoomConnectMicGranted,   20097, Room, ToClient, RoomConnectMicGranted)         \
  X(cmdRoomFriendFailed,        20103, Room, ToClient, RoomFriendFailed)              \
  X(cmdRoomFriendResult,        20104, Room, ToClient, RoomFriendResult)              \
  X(cmdRoomFriendRemoved,       20106, Room, ToClient, RoomFriendRemoved)             \
  X(cmdRoomForbidWatchAck,      21100, Room, ToClient, RoomForbidWatchAck)            \
  X(cmdRoomPaidMicOffer,        21101, Room, ToClient, RoomPaidMicOffer)              \
  X(cmdRoomBuyPaidMicAck,       21106, Room, ToClient, RoomBuyPaidMicAck)             \
  X(cmdRoomPaidViewEnded,       19013, Room, ToClient, RoomPaidViewEnded)             \
  /* room: users and administration */ \
  X(cmdRoomGetUserInfo,         19001, Room, ToServer, RoomGetUserInfo)               \
  X(cmdRoomGetUserIP,           19009, Room, ToServer, RoomGetUserIP)                 \
  X(cmdRoomKick,                19003, Room, ToServer, RoomKick)                      \
  X(cmdRoomBanChat,             19111, Room, ToServer, RoomBanChat)                   \
  X(cmdRoomAddTempManager,      19017, Room, ToServer, RoomAddTempManager)            \
  X(cmdRoomDelTempManager,      80027, Room, ToServer, RoomDelTempManager)            \
  X(cmdRoomAddManager,          80101, Room, ToServer, RoomAddManager)                \
  X(cmdRoomDelManager,          80103, Room, ToServer, RoomDelManager)                \
  X(cmdRoomSetViceOwner,        80015, Room, ToServer, RoomSetViceOwner)              \
  X(cmdRoomAddBlackUser,        80105, Room, ToServer, RoomAddBlackUser)              \
  X(cmdRoomDelBlackUser,        80107, Room, ToServer, RoomDelBlackUser)              \
  X(cmdRoomEditBlackIP,         80009, Room, ToServer, RoomEditBlackIP)               \
  X(cmdRoomGetSettings,         80001, Room, ToServer, RoomGetSettings)               \
  X(cmdRoomSaveSettings,        80003, Room, ToServer, RoomSaveSettings)              \
  X(cmdRoomSetWelcomeStyle,     80014, Room, ToServer, RoomSetWelcomeStyle)           \
  X(cmdRoomGetBlackUsers,       80004, Room, ToServer, RoomGetBlackUsers)             \
  X(cmdRoomGetBlackIPs,         80007, Room, ToServer, RoomGetBlackIPs)               \
  X(cmdRoomGetManagers,         80010, Room, ToServer, RoomGetManagers)               \
  X(cmdRoomGetTempManagers,     80025, Room, ToServer, RoomGetTempManagers)           \
  X(cmdRoomPostNotice,          10187, Room, ToServer, RoomPostNotice)                \
  X(cmdRoomForceClear,          81051, Room, ToServer, RoomForceClear)                \
  X(cmdRoomUserInfo,            19002, Room, ToClient, RoomUserInfo)                  \
  X(cmdRoomUserIP,              19010, Room, ToClient, RoomUserIP)                    \
  X(cmdRoomChatBanned,           8007, Room, ToClient, RoomChatBanned)                \
  X(cmdRoomBanChatAck,          19112, Room, ToClient, RoomBanChatAck)                \
  X(cmdRoomManagerAdded,         9019, Room, ToClient, RoomManagerAdded)              \
  X(cmdRoomTempManagerAdded,     9018, Room, ToClient, RoomTempManagerAdded)          \
  X(cmdRoomManagerRemoved,       9020, Room, ToClient, RoomManagerRemoved)            \
  X(cmdRoomTempManagerRemoved,   8028, Room, ToClient, RoomTempManagerRemoved)        \
  X(cmdRoomKicked,               9005, Room, ToClient, RoomKicked)                    \
  X(cmdRoomKickAck,             19004, Room, ToClient, RoomKickAck)                   \
  X(cmdRoomSettings,            80002, Room, ToClient, RoomSettings)                  \
  X(cmdRoomBlackUsers,          80005, Room, ToClient, RoomBlackUsers)                \
  X(cmdRoomManagers,            80011, Room, ToClient, RoomManagers)                  \
  X(cmdRoomTempManagers,        80026, Room, ToClient, RoomTempManagers)              \
  X(cmdRoomBlackIPs,            80008, Room, ToClient, RoomBlackIPs)                  \
  X(cmdRoomSetViceOwnerAck,     80016, Room, ToClient, RoomSetViceOwnerAck)           \
  X(cmdRoomEditBlackIPAck,      80019, Room, ToClient, RoomEditBlackIPAck)            \
  X(cmdRoomCloseRoomAck,        80022, Room, ToClient, RoomCloseRoomAck)              \
  X(cmdRoomAddManagerAck,       80102, Room, ToClient, RoomAddManagerAck)             \
  X(cmdRoomDelManagerAck,       80104, Room, ToClient, RoomDelManagerAck)             \
  X(cmdRoomAddBlackUserAck,     80106, Room, ToClient, RoomAddBlackUserAck)           \
  X(cmdRoomDelBlackUserAck,     80108, Room, ToClient, RoomDelBlackUserAck)
// clang-format on

#define RC_PROTO_COMMAND_CONSTANT(name, number, channel, direction, record) \
  inline constexpr std::uint32_t name = number;
RC_PROTO_COMMANDS(RC_PROTO_COMMAND_CONSTANT)
#undef RC_PROTO_COMMAND_CONSTANT

struct CommandInfo {
  std::uint32_t number = 0;
  std::string_view name;
  Channel channel = Channel::Invalid;
  Direction direction = Direction::Invalid;
  std::string_view record;  // the name of the record its body decodes to
};

// The whole table, in declaration order.
std::span<const CommandInfo> allCommands();

// The row for a number on a channel, if the number is known there.
std::optional<CommandInfo> findCommand(Channel channel, std::uint32_t number);

// The name of a number on a channel, or "unknown" (for logs).
std::string_view commandName(Channel channel, std::uint32_t number);

}  // namespace proto
