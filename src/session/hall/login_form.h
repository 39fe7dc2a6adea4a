#pragma once
// Rules of the login and registration dialogs, kept out of the widgets so that they are tested
// without a display. Texts are the dialogs' own messages.

#include <cstdint>
#include <string>
#include <string_view>

namespace session {

// The user id box takes digits and backspace only.
bool acceptUserIdKey(char32_t key);

struct LoginCheck {
  enum class Result { Ok = 1, Empty, NotNumber, Negative };
  Result result = Result::Empty;
  std::int32_t userId = 0;
  std::string message;  // empty when Ok
  // What the dialog does besides showing the message.
  bool clearBoxes = false;
  bool focusUserId = false;
};

// The login button's checks on the id and password as typed.
LoginCheck checkLogin(std::string_view userIdText, std::string_view passwordText);

// Decimal integer of the whole text after trimming blanks (an optional sign allowed);
// false for anything else, including values outside 32 bits.
bool parseUserId(std::string_view text, std::int32_t& value);

// The registration button's checks; returns the message to show, empty when the form may be sent.
std::string checkRegistration(std::string_view nick, std::string_view password,
                              std::string_view confirmation);

// Blanks and control characters removed at both ends (the platform's Trim).
std::string_view trimmed(std::string_view text);

}  // namespace session
