/*
 * Keeps the (command, key) pairs of requests that are waiting for an answer, each with its send
 * time. Sends register a pair; answers remove it, either directly or through settle(), which maps
 * an answer command to its request command. tick() expires pairs whose age reaches kTimeoutMs and
 * passes each one's time-out text to the handler. Keys must match exactly, so an answer has to
 * carry the key its request was registered with.
 */
#include "session/room/request_watcher.h"

#include <algorithm>
#include <utility>

#include "proto/commands.h"

namespace session {

namespace {

constexpr const char* kTimedOut = "网络超时!";
constexpr const char* kTryLater = "请稍候再试!";

// Exchange ignores the key; commands with no case, such as ban chat or fun word, give an empty
// middle, so their time-out text is just the two fixed parts.
std::string middleText(std::uint32_t command, std::uint32_t key) {
  const std::string id = std::to_string(key);
  switch (command) {
    case proto::cmdRoomGetUserInfo:
      return "查看用户(" + id + ")信息失败!";
    case proto::cmdRoomKick:
      return "踢用户(" + id + ")出房间时失败!";
    case proto::cmdRoomGetUserIP:
      return "查看用户(" + id + ")IP失败！";
    case proto::cmdRoomSendGift:
      return "给用户(" + id + ")送礼失败!";
    case proto::cmdRoomExchange:
      return "兑换礼品不成功!";
    case proto::cmdRoomConnectMic:
      return "打开用户(" + id + ")私麦失败!";
    default:
      return {};
  }
}

}  // namespace

RequestWatcher::RequestWatcher(TimeoutHandler onTimeout) : onTimeout_(std::move(onTimeout)) {}

// Indexes shift when earlier entries are erased, so the returned index holds only until the next
// answered() or tick().
std::size_t RequestWatcher::registerRequest(std::uint32_t command, std::uint32_t key,
                                            base::TickMs now) {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].command == command && entries_[i].key == key) return i;
  }
  entries_.push_back({command, key, now});
  return entries_.size() - 1;
}

bool RequestWatcher::answered(std::uint32_t command, std::uint32_t key) {
  const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return e.command == command && e.key == key;
  });
  if (it == entries_.end()) return false;
  entries_.erase(it);
  return true;
}

bool RequestWatcher::settle(std::uint32_t answerCommand, std::uint32_t key) {
  // An answer command with no mapping returns false and leaves the list untouched.
  const auto request = requestSettledBy(answerCommand);
  return request && answered(*request, key);
}

void RequestWatcher::tick(base::TickMs now) {
  // Collect first: the handler may register or answer requests while it runs.
  std::vector<Entry> expired;
  for (std::size_t i = entries_.size(); i-- > 0;) {
    if (base::elapsedMs(now, entries_[i].sentAt) >= kTimeoutMs) {
      expired.push_back(entries_[i]);
      entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  for (const Entry& e : expired) {
    if (onTimeout_) onTimeout_(timeoutText(e.command, e.key));
  }
}

std::string RequestWatcher::timeoutText(std::uint32_t command, std::uint32_t key) {
  return std::string(kTimedOut) + middleText(command, key) + kTryLater;
}

std::optional<std::uint32_t> RequestWatcher::requestSettledBy(std::uint32_t answerCommand) {
  switch (answerCommand) {
    case proto::cmdRoomUserInfo:
      return proto::cmdRoomGetUserInfo;
    case proto::cmdRoomKickAck:
      return proto::cmdRoomKick;
    case proto::cmdRoomUserIP:
      return proto::cmdRoomGetUserIP;
    case proto::cmdRoomBanChatAck:
      return proto::cmdRoomBanChat;
    case proto::cmdRoomSendGiftAck:
      return proto::cmdRoomSendGift;
    case proto::cmdRoomSendFunWordAck:
      return proto::cmdRoomSendFunWord;
    case proto::cmdRoomExchangeAck:
      return proto::cmdRoomExchange;
    // Both mic answers, granted and failed, settle the same connect request.
    case proto::cmdRoomConnectMicGranted:
    case proto::cmdRoomConnectMicFailed:
      return proto::cmdRoomConnectMic;
    default:
      return std::nullopt;
  }
}

}  // namespace session
