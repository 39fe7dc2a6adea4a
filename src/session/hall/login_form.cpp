/*
 * Checks for the login and registration dialogs: trimming, the id key filter, strict id parsing,
 * and the order in which the login checks report.
 */
#include "session/hall/login_form.h"

#include <charconv>

namespace session {

std::string_view trimmed(std::string_view text) {
  // Any byte up to space counts as blank, so control characters are trimmed too.
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool acceptUserIdKey(char32_t key) { return (key >= U'0' && key <= U'9') || key == U'\b'; }

bool parseUserId(std::string_view text, std::int32_t& value) {
  text = trimmed(text);
  // from_chars accepts a leading '-' but not '+', so a single '+' is removed by hand.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  std::int32_t v = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // A partial parse such as "12a" is rejected, and so is a value outside 32 bits, which from_chars
  // reports as out of range.
  if (ec != std::errc() || ptr != text.data() + text.size()) return false;
  value = v;
  return true;
}

LoginCheck checkLogin(std::string_view userIdText, std::string_view passwordText) {
  LoginCheck check;
  if (trimmed(userIdText).empty() || trimmed(passwordText).empty()) {
    check.result = LoginCheck::Result::Empty;
    check.message = "登录号码及密码不能为空！";
    return check;
  }
  if (!parseUserId(userIdText, check.userId)) {
    check.result = LoginCheck::Result::NotNumber;
    check.message = "登录号码为数字！";
    check.clearBoxes = true;
    check.focusUserId = true;
    return check;
  }
  // Id 0 passes as Ok; only a negative id is refused here.
  if (check.userId < 0) {
    check.result = LoginCheck::Result::Negative;
    check.message = "登录号码错误！";
    return check;
  }
  check.result = LoginCheck::Result::Ok;
  return check;
}

std::string checkRegistration(std::string_view nick, std::string_view password,
                              std::string_view confirmation) {
  // These fields are compared as given, without trimming.
  if (nick.empty() || password.empty() || confirmation.empty()) return "资料没有填写完整！";
  if (password != confirmation) return "两次输入密码不相同！";
  return {};
}

}  // namespace session
