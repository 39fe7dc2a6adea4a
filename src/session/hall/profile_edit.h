#pragma once
// The personal-details window's rules: where its page is, what it remembers of the form the
// user sent, and what the hall's answer (19022) does with that. The page belongs to the
// operator's site, at "/profile" on the hall page's origin, and is opened with the same
// credentials as the hall page.

#include <cstdint>
#include <optional>
#include <string>

#include "proto/hall_records.h"

namespace session {

// The page's address for the logged-in user; none for a guest, who has no details to edit,
// or when the hall address names no origin.
std::optional<std::string> profilePageUrl(const std::string& hallUrl, const proto::OwnUser& own);

// What the user sent with the form, read from the page when it was submitted (UTF-8).
struct ProfileTyped {
  std::string nick;
  std::string password;  // empty when no new password was typed
};

struct ProfileOutcome {
  bool saved = false;
  std::string message;  // "修改个人信息成功!" or "修改个人信息失败!"
};

// The hall's answer to the open window: on success the own record takes the typed nick,
// cut to its 30 GBK bytes, and, when a new password was typed, its MD5 digest (blanks at
// both ends removed, as the login dialog does). Without a sent form (the answer belongs to a
// save made elsewhere) the record keeps its values.
ProfileOutcome applyProfileSaved(std::int32_t result, const std::optional<ProfileTyped>& typed,
                                 proto::OwnUser& own);

}  // namespace session
