#pragma once
// Every command number of the control protocol, declared once. The list is append-only:
// a number, once given a name here, keeps it, because clients and servers of different
// ages must keep understanding each other.
//
// Each row: name, number, channel (the hall/login servers on port 23456, or a room server),
// direction (ToServer, ToClient, or Both when the same number travels either way).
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
  X(cmdHallProbe,               10008, Hall, ToServer) \
  X(cmdHallProbeAck,            10009, Hall, ToClient) \
  X(cmdHallLogin,               11000, Hall, ToServer) \
  X(cmdHallLoginAck,            11001, Hall, ToClient) \
  X(cmdRegister,                10001, Hall, ToServer) \
  X(cmdRegisterAck,             10002, Hall, ToClient) \
  /* hall session */ \
  X(cmdHallKeepAlive,           10021, Hall, ToServer) \
  X(cmdHallKeepAliveAck,        10022, Hall, ToClient) \
  X(cmdHallLogout,              11002, Hall, ToServer) \
  X(cmdHallKicked,              11003, Hall, ToClient) \
  X(cmdHallWeekStars,           11011, Hall, ToClient) \
  X(cmdHallMonthStars,          11012, Hall, ToClient) \
  X(cmdHallKingQueen,           11020, Hall, ToClient) \
  X(cmdHallKingQueenRights,     12020, Hall, ToClient) \
  X(cmdHallProfileSaved,        19022, Hall, ToClient) \
  X(cmdHallFindRoom,            20007, Hall, ToServer) \
  X(cmdHallFindRoomAck,         20008, Hall, ToClient) \
  X(cmdHallEnterRoom,           20010, Hall, ToServer) \
  X(cmdHallEnterRoomAck,        20011, Hall, ToClient) \
  X(cmdHallWebGame,              8020, Hall, ToServer) \
  /* room: session */ \
  X(cmdRoomJoin,                20013, Room, ToServer) \
  X(cmdRoomKeepAlive,           10021, Room, ToServer) \
  X(cmdRoomLeave,               20015, Room, ToServer) \
  X(cmdRoomGetMicStream,        20120, Room, ToServer) \
  X(cmdRoomCollect,             19019, Room, ToServer) \
  X(cmdRoomKeepAliveAck,        10022, Room, ToClient) \
  X(cmdRoomJoinAck,             20111, Room, ToClient) \
  X(cmdRoomUserList,            20121, Room, ToClient) \
  X(cmdRoomUserEntered,          8041, Room, ToClient) \
  X(cmdRoomUserLeft,             8016, Room, ToClient) \
  X(cmdRoomInfoChanged,          8013, Room, ToClient) \
  X(cmdRoomRestartNotice,        8005, Room, ToClient) \
  X(cmdRoomSystemNotice,         8001, Room, ToClient) \
  X(cmdRoomNotice,               8888, Room, ToClient) \
  X(cmdRoomClearScreen,          8015, Room, ToClient) \
  X(cmdRoomForceClearDone,      81052, Room, ToClient) \
  X(cmdRoomMediaServers,        20201, Room, ToClient) \
  X(cmdRoomCollectAck,          19020, Room, ToClient) \
  /* room: chat and fun */ \
  X(cmdRoomSendChat,            19012, Room, ToServer) \
  X(cmdRoomSendFunWord,         20022, Room, ToServer) \
  X(cmdRoomThrowDice,           81041, Room, ToServer) \
  X(cmdRoomChat,                 9013, Room, ToClient) \
  X(cmdRoomWhisper,             19014, Room, ToClient) \
  X(cmdRoomChatRefused,         19015, Room, ToClient) \
  X(cmdRoomFunWord,              9084, Room, ToClient) \
  X(cmdRoomSendFunWordAck,      20023, Room, ToClient) \
  X(cmdRoomDice,                 8006, Room, ToClient) \
  /* room: gifts, seals, horn, balances */ \
  X(cmdRoomSendGift,            20020, Room, ToServer) \
  X(cmdRoomAddSeal,             20018, Room, ToServer) \
  X(cmdRoomClearSeal,           20218, Room, ToServer) \
  X(cmdRoomSendHorn,            81018, Room, ToServer) \
  X(cmdRoomExchange,            20030, Room, ToServer) \
  X(cmdRoomGift,                 9083, Room, ToClient) \
  X(cmdRoomSendGiftAck,         20021, Room, ToClient) \
  X(cmdRoomShowGiftList,         8002, Room, ToClient) \
  X(cmdRoomPointsAdded,         20221, Room, ToClient) \
  X(cmdRoomBalance,             10140, Room, ToClient) \
  X(cmdRoomExchangeAck,         20031, Room, ToClient) \
  X(cmdRoomAddSealAck,          20019, Room, ToClient) \
  X(cmdRoomClearSealAck,        20219, Room, ToClient) \
  X(cmdRoomSealAdded,            8009, Room, ToClient) \
  X(cmdRoomSealRemoved,          8010, Room, ToClient) \
  X(cmdRoomHorn,                 8003, Room, ToClient) \
  X(cmdRoomGiftNews,             8004, Room, ToClient) \
  X(cmdRoomHornEx,               8008, Room, ToClient) \
  X(cmdRoomSendHornAck,         81020, Room, ToClient) \
  X(cmdRoomLuckGift,             8014, Room, ToClient) \
  X(cmdRoomGameWin,              8020, Room, ToClient) \
  X(cmdRoomGameResult,           9082, Room, ToClient) \
  X(cmdRoomGiftValue,            9089, Room, ToClient) \
  /* room: microphones and viewing */ \
  X(cmdRoomMicRequest,          40101, Room, ToServer) \
  X(cmdRoomHoldMic,             30031, Room, ToServer) \
  X(cmdRoomAddMicTime,          30033, Room, ToServer) \
  X(cmdRoomMoveQueue,           30035, Room, ToServer) \
  X(cmdRoomBuyPaidMic,          21105, Room, ToServer) \
  X(cmdRoomRemoveFriend,        20105, Room, ToServer) \
  X(cmdRoomConnectMic,          20091, Room, Both) \
  X(cmdRoomConnectMicAnswer,    20092, Room, Both) \
  X(cmdRoomStopWatch,           21098, Room, Both) \
  X(cmdRoomForbidWatch,         21099, Room, Both) \
  X(cmdRoomFriendRequest,       20101, Room, Both) \
  X(cmdRoomFriendAnswer,        20102, Room, Both) \
  X(cmdRoomRecordRequest,       81014, Room, Both) \
  X(cmdRoomRecordAnswer,        81015, Room, Both) \
  X(cmdRoomMicAck,              40102, Room, ToClient) \
  X(cmdRoomMicChanged,           8101, Room, ToClient) \
  X(cmdRoomMicStates,            8000, Room, ToClient) \
  X(cmdRoomMicQueue,             8011, Room, ToClient) \
  X(cmdRoomMicQueueAlt,         18011, Room, ToClient) \
  X(cmdRoomPublicMicStream,     20122, Room, ToClient) \
  X(cmdRoomMicPanelSwitch,       9015, Room, ToClient) \
  X(cmdRoomPrivateMicDropped,    8032, Room, ToClient) \
  X(cmdRoomMicTimeAdded,         8034, Room, ToClient) \
  X(cmdRoomQueueMoved,           8035, Room, ToClient) \
  X(cmdRoomHoldMicAck,          30032, Room, ToClient) \
  X(cmdRoomAddMicTimeAck,       30034, Room, ToClient) \
  X(cmdRoomMoveQueueAck,        30036, Room, ToClient) \
  X(cmdRoomVideoClosed,          8098, Room, ToClient) \
  X(cmdRoomConnectMicFailed,    20090, Room, ToClient) \
  X(cmdRoomConnectMicGranted,   20097, Room, ToClient) \
  X(cmdRoomFriendFailed,        20103, Room, ToClient) \
  X(cmdRoomFriendResult,        20104, Room, ToClient) \
  X(cmdRoomFriendRemoved,       20106, Room, ToClient) \
  X(cmdRoomForbidWatchAck,      21100, Room, ToClient) \
  X(cmdRoomPaidMicOffer,        21101, Room, ToClient) \
  X(cmdRoomBuyPaidMicAck,       21106, Room, ToClient) \
  X(cmdRoomPaidViewEnded,       19013, Room, ToClient) \
  /* room: users and administration */ \
  X(cmdRoomGetUserInfo,         19001, Room, ToServer) \
  X(cmdRoomGetUserIP,           19009, Room, ToServer) \
  X(cmdRoomKick,                19003, Room, ToServer) \
  X(cmdRoomBanChat,             19111, Room, ToServer) \
  X(cmdRoomAddTempManager,      19017, Room, ToServer) \
  X(cmdRoomDelTempManager,      80027, Room, ToServer) \
  X(cmdRoomAddManager,          80101, Room, ToServer) \
  X(cmdRoomDelManager,          80103, Room, ToServer) \
  X(cmdRoomSetViceOwner,        80015, Room, ToServer) \
  X(cmdRoomAddBlackUser,        80105, Room, ToServer) \
  X(cmdRoomDelBlackUser,        80107, Room, ToServer) \
  X(cmdRoomEditBlackIP,         80009, Room, ToServer) \
  X(cmdRoomGetSettings,         80001, Room, ToServer) \
  X(cmdRoomSaveSettings,        80003, Room, ToServer) \
  X(cmdRoomSetWelcomeStyle,     80014, Room, ToServer) \
  X(cmdRoomGetBlackUsers,       80004, Room, ToServer) \
  X(cmdRoomGetBlackIPs,         80007, Room, ToServer) \
  X(cmdRoomGetManagers,         80010, Room, ToServer) \
  X(cmdRoomGetTempManagers,     80025, Room, ToServer) \
  X(cmdRoomPostNotice,          10187, Room, ToServer) \
  X(cmdRoomForceClear,          81051, Room, ToServer) \
  X(cmdRoomUserInfo,            19002, Room, ToClient) \
  X(cmdRoomUserIP,              19010, Room, ToClient) \
  X(cmdRoomChatBanned,           8007, Room, ToClient) \
  X(cmdRoomBanChatAck,          19112, Room, ToClient) \
  X(cmdRoomManagerAdded,         9019, Room, ToClient) \
  X(cmdRoomTempManagerAdded,     9018, Room, ToClient) \
  X(cmdRoomManagerRemoved,       9020, Room, ToClient) \
  X(cmdRoomTempManagerRemoved,   8028, Room, ToClient) \
  X(cmdRoomKicked,               9005, Room, ToClient) \
  X(cmdRoomKickAck,             19004, Room, ToClient) \
  X(cmdRoomSettings,            80002, Room, ToClient) \
  X(cmdRoomBlackUsers,          80005, Room, ToClient) \
  X(cmdRoomManagers,            80011, Room, ToClient) \
  X(cmdRoomTempManagers,        80026, Room, ToClient) \
  X(cmdRoomBlackIPs,            80008, Room, ToClient) \
  X(cmdRoomSetViceOwnerAck,     80016, Room, ToClient) \
  X(cmdRoomEditBlackIPAck,      80019, Room, ToClient) \
  X(cmdRoomCloseRoomAck,        80022, Room, ToClient) \
  X(cmdRoomAddManagerAck,       80102, Room, ToClient) \
  X(cmdRoomDelManagerAck,       80104, Room, ToClient) \
  X(cmdRoomAddBlackUserAck,     80106, Room, ToClient) \
  X(cmdRoomDelBlackUserAck,     80108, Room, ToClient)
// clang-format on

#define RC_PROTO_COMMAND_CONSTANT(name, number, channel, direction) \
  inline constexpr std::uint32_t name = number;
RC_PROTO_COMMANDS(RC_PROTO_COMMAND_CONSTANT)
#undef RC_PROTO_COMMAND_CONSTANT

struct CommandInfo {
  std::uint32_t number = 0;
  std::string_view name;
  Channel channel = Channel::Invalid;
  Direction direction = Direction::Invalid;
};

// The whole table, in declaration order.
std::span<const CommandInfo> allCommands();

// The row for a number on a channel, if the number is known there.
std::optional<CommandInfo> findCommand(Channel channel, std::uint32_t number);

// The name of a number on a channel, or "unknown" (for logs).
std::string_view commandName(Channel channel, std::uint32_t number);

}  // namespace proto
