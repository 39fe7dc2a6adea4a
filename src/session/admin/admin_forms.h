#pragma once
// The two small input dialogs of room administration without their widgets: TfrmAddUser
// (one user id) and TfrmAddBlackIP (one address or a range). Each takes the typed text and
// says whether "确定" closes the dialog, with what, or which error it shows.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace session {

// TfrmAddUser: "确定" accepts any integer (the callers ignore values ≤ 0); other text keeps
// the dialog open.
std::optional<std::int32_t> acceptUserIdText(std::string_view text);

// A dotted IPv4 address in host byte order; nothing for anything else.
std::optional<std::uint32_t> parseHostOrderIP(std::string_view text);

enum class BlackIPMode : std::uint8_t { Single = 0, Range = 1 };  // "单个IP地址", "连续IP地址"

struct BlackIPInput {
  BlackIPMode mode = BlackIPMode::Single;
  std::string single;
  std::string first;
  std::string last;
};

struct BlackIPOutcome {
  bool accepted = false;
  std::uint32_t first = 0;  // host byte order; equal for a single address
  std::uint32_t last = 0;
  std::string error;  // shown in the dialog when not accepted
};

inline constexpr const char* kBadIPText = "IP输入错误！";
inline constexpr const char* kReversedRangeText = "结束IP必须大于开始IP！";

BlackIPOutcome acceptBlackIP(const BlackIPInput& input);

}  // namespace session
