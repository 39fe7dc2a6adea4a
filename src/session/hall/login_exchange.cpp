/*
 * Finds a live login server and logs in, in a fixed order: start sends a probe round to every
 * configured server, tick resends it every 3 s, and the exchange fails once three rounds have gone
 * unanswered. The first probe answer taken in onProbeAck names the hall server and sends the
 * login. onLoginAck then accepts the login reply only while Connected: an error text fails the
 * login, and otherwise the reply is written into the shared record and the store, and the titles
 * and hall page are set from it.
 */
#include "session/hall/login_exchange.h"

#include <algorithm>
#include <random>

#include "base/text.h"

namespace session {
namespace {
constexpr std::uint32_t kLoginStampRange = 10000000;
}  // namespace

LoginExchange::LoginExchange(LoginSettings settings, HallShared& shared, HallView& view,
                             LoginStore& store, RecordSender send)
    : settings_(std::move(settings)), shared_(shared), view_(view), store_(store),
      send_(std::move(send)) {
  // Until a server answers, the hall server is the first one configured.
  if (!settings_.loginServers.empty()) serverIp_ = settings_.loginServers.front();
}

void LoginExchange::start(base::TickMs now) {
  // Restarting resets the round count, so a later start gets three fresh rounds.
  state_ = State::Probing;
  roundsSent_ = 0;
  sendProbeRound(now);
}

void LoginExchange::sendProbeRound(base::TickMs now) {
  view_.showStatus("获取服务器信息中");
  proto::HallProbe probe;
  probe.sessionKey = shared_.own.sessionKey;
  probe.userId = shared_.own.userId;
  const auto record = proto::build(probe);
  for (std::uint32_t ip : settings_.loginServers) {
    // An entry that did not resolve keeps its place in the list but names no server: on
    // Linux a datagram to 0.0.0.0 reaches this machine.
    if (ip != 0) send_(ip, kHallPort, record);
  }
  // The count and time are updated after sending, so tick measures from the last round sent:
  // rounds at 0, ≥3000 and ≥6000 ms, and failure at ≥9000 ms.
  ++roundsSent_;
  lastRoundTick_ = now;
}

void LoginExchange::tick(base::TickMs now) {
  if (state_ != State::Probing) return;
  if (base::elapsedMs(now, lastRoundTick_) < kProbeIntervalMs) return;
  // With rounds at 3 no more probes go out; the next elapsed interval ends the exchange.
  if (roundsSent_ < kProbeRounds) {
    sendProbeRound(now);
    return;
  }
  state_ = State::Failed;
  view_.showMessage("登录", "服务器连接超时！", true);
}

bool LoginExchange::isLoginServer(std::uint32_t ip, std::uint16_t port) const {
  if (ip == 0 || port != kHallPort) return false;
  return std::find(settings_.loginServers.begin(), settings_.loginServers.end(), ip) !=
         settings_.loginServers.end();
}

bool LoginExchange::onProbeAck(base::TickMs now, std::uint32_t ip) {
  // Only the first answer counts; later ones (and answers after a time-out) are dropped.
  if (state_ != State::Probing) return false;
  state_ = State::Connected;
  view_.showStatus("得到应答，与服务器建立连接");
  // The sender of the answer replaces the first configured server as the one the login goes to.
  serverIp_ = ip;
  sendLogin(now);
  return true;
}

void LoginExchange::sendLogin(base::TickMs now) {
  // The generator is seeded afresh on each call, so the same seed always gives the same first
  // number. Example: a draw of 12345678 and now 500 give a stamp of 2345678 + 500 = 2346178.
  std::mt19937 random(settings_.randomSeed);
  proto::HallLogin login;
  login.loginStamp =
      static_cast<std::uint32_t>(random() % kLoginStampRange) + static_cast<std::uint32_t>(now);
  login.userId = shared_.own.userId;
  login.password = shared_.own.password;
  login.adapter = settings_.adapterAddress;
  send_(serverIp_, kHallPort, proto::build(login));
}

void LoginExchange::onLoginAck(const proto::HallLoginAck& reply) {
  // A reply without a login sent, or a second one, changes nothing.
  if (state_ != State::Connected) return;
  view_.showStatus("正在初始化大厅页面");
  // The error text counts only after its angle brackets and outer blanks are removed; any text
  // left fails the login.
  const std::string error(base::trimBlanks(base::stripAngleBrackets(reply.errorText)));
  if (!error.empty()) {
    state_ = State::Failed;
    view_.showMessage("登录", error, true);
    return;
  }
  state_ = State::LoggedIn;
  shared_.publishBitrateKbps = reply.bitrateUnit * 8;

  // The id is read before the reply replaces the own record below, so the id saved is the one that
  // logged in. A guest (0) saves neither id nor password.
  const std::int32_t userId = shared_.own.userId;
  if (userId != 0) {
    store_.saveLoginId(userId);
    // An empty password makes the store forget any remembered one when the box was not checked.
    store_.storeUserPassword(userId,
                             settings_.rememberPassword ? settings_.typedPassword : std::string());
  }
  store_.loadUserSettings();

  store_.setChatFilter(reply.chatFilter);
  shared_.chatFilter = reply.chatFilter;
  shared_.own = reply.self;
  // The camera flag is written both into the field and into the raw record copy at that field's
  // offset, and the raw write happens only when the copy is long enough to hold it.
  shared_.own.hasCamera = settings_.hasCamera ? 1 : 0;
  if (auto at = static_cast<std::size_t>(proto::fieldOf(&proto::OwnUser::hasCamera).offset);
      at < shared_.own.raw.size()) {
    shared_.own.raw[at] = shared_.own.hasCamera;
  }

  // Titles are set after the own record was replaced, so they show the server's nick.
  applyTitles();
  store_.setRoomPictureBase(std::string(base::trimBlanks(reply.roomPictureBase)));

  const std::string hallUrl(base::trimBlanks(reply.hallUrl));
  shared_.hallUrl = hallUrl;
  const bool noPassword = shared_.own.password.empty();
  // Without a password, both credentials go as "0". Example: id 1234 with a password and isHide 0
  // gives "URL?UserID=1234&password=DIGEST&IsHide=0".
  hallPageUrl_ = hallUrl + "?UserID=" + (noPassword ? "0" : std::to_string(shared_.own.userId)) +
                 "&password=" + (noPassword ? "0" : shared_.own.password) +
                 "&IsHide=" + std::to_string(shared_.own.isHide);
  const auto slash = hallUrl.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : hallUrl.substr(0, slash + 1);
  shared_.gamesListUrl = folder + "Games.xml";
  shared_.eggGameUrl = folder + "egg/smashEgg_do.html";
  view_.showHallPage(hallPageUrl_);

  view_.loadCatalogues();
}

void LoginExchange::applyTitles() {
  const std::string& site = settings_.siteName;
  // Example: site "S", nick "N" and id 7 give "S N(7)" and "S(N)".
  if (shared_.own.userId != 0) {
    const std::string nick(base::trimBlanks(shared_.own.nick));
    view_.setTitles(site + " " + nick + "(" + std::to_string(shared_.own.userId) + ")",
                    site + "(" + nick + ")");
  } else {
    view_.setTitles(site + " 游客", site + "(游客)");
  }
}

}  // namespace session
