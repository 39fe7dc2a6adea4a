/*
 * Builds the profile page address and applies the hall's save answer to the own record.
 */
#include "session/hall/profile_edit.h"

#include "base/digest.h"
#include "base/gbk.h"
#include "base/text.h"
#include "session/hall/hall_link_gate.h"

namespace session {

namespace {
constexpr std::size_t kNickBytes = 30;
}

std::optional<std::string> profilePageUrl(const std::string& hallUrl, const proto::OwnUser& own) {
  // A guest, or a record without a password, has no page.
  if (own.userId == 0 || own.password.empty()) return std::nullopt;
  const std::string origin = urlOrigin(hallUrl);
  if (origin.empty()) return std::nullopt;
  return origin + "/profile?UserID=" + std::to_string(own.userId) + "&password=" + own.password;
}

ProfileOutcome applyProfileSaved(std::int32_t result, const std::optional<ProfileTyped>& typed,
                                 proto::OwnUser& own) {
  // Any nonzero result leaves the own record untouched.
  if (result != 0) return {false, "修改个人信息失败!"};
  if (typed) {
    // The nick goes through GBK cut to 30 bytes and back, so the record holds only what fits the
    // field.
    own.nick = base::gbkToUtf8(base::utf8ToGbkField(typed->nick, kNickBytes));
    const std::string password(base::trimBlanks(typed->password));
    // The digest is taken over the GBK bytes. An empty or all-blank entry keeps the old password.
    if (!password.empty()) own.password = base::digestToHex(base::md5Text(base::utf8ToGbk(password)));
  }
  return {true, "修改个人信息成功!"};
}

}  // namespace session
