#pragma once
// The texts the server puts in the error fields that clients show. The first ones are the
// system's own; the others answer limits and failures in the same style.

#include <cstdint>
#include <string_view>

namespace server {

inline constexpr std::string_view kTextLoginWrong = "登录号码错误！";
inline constexpr std::string_view kTextGuestsClosed = "登录号码及密码不能为空！";
inline constexpr std::string_view kTextRoomMissing = "房间不存在！";
inline constexpr std::string_view kTextRoomClosed = "房间服务器关闭！";
inline constexpr std::string_view kTextPopularOnly = "您的号码只能进人气房间！";
inline constexpr std::string_view kGuestNick = "游客";

inline constexpr std::string_view kTextLoginTooOften = "登录过于频繁，请稍后再试！";
inline constexpr std::string_view kTextGuestTooOften = "游客登录过于频繁，请稍后再试！";
inline constexpr std::string_view kTextGuestsFull = "游客人数已满，请稍后再试！";
inline constexpr std::string_view kTextGuestsFromAddress = "本机游客过多，请稍后再试！";
inline constexpr std::string_view kTextServerBusy = "服务器繁忙，请稍后再试！";
inline constexpr std::string_view kTextRoomPasswordTooOften = "密码尝试过于频繁，请稍后再试！";
inline constexpr std::string_view kTextRoomFull = "房间人数已满！";
inline constexpr std::string_view kTextBlackListed = "您已被列入本房间的黑名单，不能进入！";
inline constexpr std::string_view kTextAddressBlocked = "您的IP已被本房间封锁，不能进入！";
inline constexpr std::string_view kTextTooFewCoins = "您的金币不足，不能进入本房间！";

// Results of cmdRegisterAck other than 0 (clients show one text for every one of them).
inline constexpr std::int16_t kRegisterRefused = 1;   // no nick or no password digest
inline constexpr std::int16_t kRegisterTooOften = 2;  // that address registered too often
inline constexpr std::int16_t kRegisterFailed = 3;    // busy, the store failed, disk full

}  // namespace server
