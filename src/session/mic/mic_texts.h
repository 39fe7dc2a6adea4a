#pragma once
// The lines the mic desk shows: refusals of requests the user may not make, and what the
// answers and broadcasts of the room server say.

#include <cstdint>
#include <optional>
#include <string>

namespace session::mic_text {

// `MicStateName`: the kind's name, bit 7 ignored; an unknown kind has none.
std::string micStateName(std::uint8_t kind);
// "name(id)" as the lines write a user.
std::string nameAndId(const std::string& nick, std::uint32_t userId);

inline constexpr const char* kNotOnMic = "错误:你不在麦上!";
inline constexpr const char* kAlreadyQueued = "你已经在排麦,不能重复排麦!";
inline constexpr const char* kOnMicCannotQueue = "你正在麦上,不能上排麦!";
inline constexpr const char* kNoRight = "错误:你的权限不够!";
inline constexpr const char* kMicOnDone = "您上麦成功[%s]！";
inline constexpr const char* kMicOffDone = "您下麦成功！";
inline constexpr const char* kMicFailed = "上麦失败!";
inline constexpr const char* kQueuedInstead = "公麦已满,自动转为麦序!";
inline constexpr const char* kMicNoRight = "上麦权限不够!";
inline constexpr const char* kSameKind = "请求的麦状态与当前麦状态一致!";
inline constexpr const char* kOtherMicOff = "下麦成功！";
inline constexpr const char* kHoldNoRight = "权限不够,抱麦失败";
inline constexpr const char* kAddTimeNoRight = "您的权限不够！";
inline constexpr const char* kAddTimeGone = "用户不在房间,操作失败！";
inline constexpr const char* kAddTimeNotFree = "此麦是非自由麦，添加麦时操作失败";
inline constexpr const char* kQueueNoRight = "权限不够，调整麦序失败！";
inline constexpr const char* kQueueMoved = "调整麦序成功！";
inline constexpr const char* kWatchNoRight = "您的权限不够,连接失败！";
inline constexpr const char* kWatchAlreadyOpen = "你已经打开了该用户的私麦！";
inline constexpr const char* kWatchConfirmRegistered = "您是注册用户，不能连接需确认可连接的麦！";
inline constexpr const char* kWatchNotOnMic = "该用户没有上麦，不能连接！";
inline constexpr const char* kWatchOnPublic = "该用户已经上了公麦！";
inline constexpr const char* kWatchQueued = "该用户已经在排麦, 不能连接！";
inline constexpr const char* kWatchAsked = "请求单连操作成功，等待连接中。。。";
inline constexpr const char* kWatchDone = "单连视频成功！";
inline constexpr const char* kWatchOwnerGone = "被请求用户已不再线，单连请求操作失败";
inline constexpr const char* kWatchNotFriend = "请求对方好友私麦操作失败，请确认自己是否是对方好友";
inline constexpr const char* kNoPrivateMic = "你没有上私麦！";
inline constexpr const char* kPaidMicCaption = "查看密麦";
inline constexpr const char* kPaidMicGone = "当前用户已经不在收费麦，送礼失败，连接收费麦失败！";
inline constexpr const char* kPaidMicShort = "余额不够，发送收费麦礼品失败，连接收费麦失败！";
inline constexpr const char* kFriendGone = "对方已不在本房间!";
inline constexpr const char* kFriendOwnerGone = "被请求用户已不再线，请求好友操作失败";
inline constexpr const char* kFriendAlready = "被请求用户已经是您的好友！";
inline constexpr const char* kRecordFailed = "录制视频失败！";
inline constexpr const char* kAutoWatch = "送礼金额已经超过自动打开对方确认私麦所需的金额";
// The friend prompt counts down from this many seconds, one a second.
inline constexpr int kFriendPromptSeconds = 20;

// `TfrmReqVideo`'s question: "%s(%d)请求连接你的视频".
std::string watchRequestQuestion(const std::string& nick, std::uint32_t userId);
// 20092 to the asker: the owner agreed or refused.
std::string watchAnswered(const std::string& ownerName, bool granted);
// 21101's question: "查看该用户私麦,需要向其赠送[%d]个[%s]".
std::string paidMicQuestion(std::int32_t count, const std::string& giftName);
// 19013: the viewer's coins ran out.
std::string paidViewEnded(const std::string& ownerName);
// 21100 result 1 and 21099 to the viewer.
std::string forbidRefused(const std::string& viewerName);
std::string watchForbidden(const std::string& ownerName);
// `TfrmAddfriend`: the question and the countdown line.
std::string friendQuestion(const std::string& nick, std::uint32_t userId);
std::string friendCountdown(int seconds);
// 20102 and 20104 lines.
std::string friendAnswered(const std::string& name, bool accepted);
std::string friendResult(const std::string& name, bool accepted);
// The recording request and its answers.
std::string recordAsked(const std::string& name);
std::string recordStarted(const std::string& nick, std::uint32_t userId);
std::string recordRefused(const std::string& name);

// "你被 %s(%d) 抱上麦!" / "抱下麦!".
std::string movedByOperator(const std::string& nick, std::uint32_t operatorId, bool on);
// The 30032 line: put on or take off, and the result; nothing for a result the server has
// no words for.
std::optional<std::string> holdAnswer(const std::string& nick, std::uint32_t userId, bool takeOff,
                                      std::int32_t result);
// The 8034 line: B + " 给 " + A + " 增加5分钟麦时", each "你" for the own user.
std::string micTimeAdded(const std::string& a, const std::string& b);
// The 8032 lines for the dropped user, the operator and the others; names as nameAndId().
std::string privateDroppedToUser(const std::string& operatorName);
std::string privateDroppedToOperator(const std::string& userName);
std::string privateDroppedToOthers(const std::string& userName, const std::string& operatorName);
// The 8032 refusals for the operator; empty for a result without a text.
std::string privateDropRefused(std::int32_t result);

}  // namespace session::mic_text
