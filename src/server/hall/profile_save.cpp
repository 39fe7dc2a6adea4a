/*
 * Checks nicknames against the wire's limits and applies a profile change on the thread that owns
 * the store. saveProfile reads the account, refuses the save when its salt differs from the one
 * the page verified, checks the nickname again, then writes the nick and, when present, the
 * password. Store errors become "not saved". Sessions are renamed only after a save, but the 19022
 * result is queued to each session of the user found in the table either way.
 */
#include "server/hall/profile_save.h"

#include "base/gbk.h"
#include "proto/hall_records.h"
#include "proto/record.h"
#include "server/server_log.h"
#include "server/sessions.h"
#include "server/store.h"

namespace server {

// The first rule that fails decides the message, so "A\tB" gets the control-character message: the
// tab is 0x09.
std::string profileNickProblem(std::string_view nick) {
  if (nick.empty()) return "昵称不能为空。";
  // Bytes of multibyte UTF-8 sequences are all 0x80 or above, so only ASCII can trip these two
  // checks.
  for (unsigned char c : nick) {
    if (c < 0x20 || c == 0x7f) return "昵称不能含有控制字符。";
    if (c == '<' || c == '>') return "昵称不能含有尖括号。";
  }
  const std::string gbk = base::utf8ToGbk(nick);
  // Fifteen Chinese characters are 30 GBK bytes and pass; sixteen are 32 and are refused.
  if (gbk.size() > kNickCapacity) return "昵称太长：最多 30 个字节（15 个汉字）。";
  // What GBK cannot hold would reach the other users as '?'.
  if (base::gbkToUtf8(gbk) != nick) return "昵称含有无法显示的字符。";
  return {};
}

std::int32_t saveProfile(Store& store, Sessions& sessions, std::uint16_t hallPort, ServerLog& log,
                         const ProfileChange& change, Out& out) {
  // Starts as not saved, so no account, a changed salt, a refused nick, a false from a write, or a
  // StoreError all leave 1.
  std::int32_t result = kProfileNotSaved;
  try {
    auto account = store.account(change.userId);
    if (!account) {
      log.info("profile: no account " + std::to_string(change.userId));
    } else if (account->password.salt != change.verifiedSalt) {
      log.info("profile: user " + std::to_string(change.userId) +
               " changed his password meanwhile; save refused");
    } else if (!profileNickProblem(change.nick).empty()) {
      log.info("profile: nickname refused for user " + std::to_string(change.userId));
    } else if (store.setNick(change.userId, change.nick) &&
               (!change.password || store.setPassword(change.userId, *change.password))) {
      result = kProfileSaved;
      log.info("profile: user " + std::to_string(change.userId) + " saved" +
               (change.password ? " with a new password" : ""));
    }
  } catch (const StoreError& e) {
    log.error(std::string("profile: store failed: ") + e.what());
  }
  if (result == kProfileSaved) sessions.renameUser(change.userId, change.nick);
  for (std::int32_t key : sessions.keysOfUser(change.userId)) {
    const HallSession* session = sessions.find(key);
    if (session == nullptr) continue;
    sendTo(out, Peer{hallPort, session->ip, session->port},
           proto::build(proto::HallProfileSaved{result}));
  }
  return result;
}

}  // namespace server
