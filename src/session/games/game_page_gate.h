#pragma once
// What a game page may make the program do. A game page is the operator's (or whoever the
// games list names), so it gets no more than its two ways out: a "webgame:NAME|USERID|A|B"
// report, taken for the own user only and at a bounded rate, and, in the chat frame's game
// panel, the "quit" command. Ordinary web addresses load; every other scheme (files, the
// hall's room and games-program links, scripts) is refused.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/token_bucket.h"
#include "session/hall/page_link.h"

namespace session::games {

// The scheme through which the game panel's page asks for a command ("rcgame:quit"); the
// panel's message bridge uses it as well.
inline constexpr std::string_view kGameCommandScheme = "rcgame:";

// Whether `command` is the panel's "quit", compared without regard to case.
bool isQuitCommand(std::string_view command);

class GamePageGate {
 public:
  enum class Verdict { Invalid = 0, Load, Report, Quit, Refuse };
  // Where the page is shown: the games window takes reports, the game panel takes "quit".
  enum class Host { Invalid = 0, GameCentre, GamePanel };
  static constexpr int kReportBurst = 5;
  static constexpr base::TickMs kReportRefillMs = 2000;
  static constexpr base::BucketRule kReportRule{kReportBurst, kReportRefillMs};

  GamePageGate(Host host, std::int32_t ownUserId) : host_(host), ownUserId_(ownUserId) {}

  // `url` is the address the page navigates to, percent-decoded.
  Verdict decide(base::TickMs now, std::string_view url);
  // The report of the last Report verdict: game name and the page's two numbers.
  const PageLink& report() const { return report_; }
  int refused() const { return refused_; }

 private:
  Verdict refuse();

  Host host_;
  std::int32_t ownUserId_;
  base::TokenBucket reports_{kReportRule};
  PageLink report_;
  int refused_ = 0;
};

}  // namespace session::games
