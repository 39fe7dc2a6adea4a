#pragma once
// What the hall page may make the program do. Its three link schemes act only for a
// navigation of the hall's own main frame while that frame shows a page of the hall's own
// origin; room links and the games centre also need a user's click; web-game reports are
// rate-limited and the games centre runs once at a time. Anything else a page asks for in
// those schemes is refused (and never loads).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/token_bucket.h"
#include "session/hall/page_link.h"

namespace session {

// One navigation the page asks for, as the web view reports it.
struct PageNavigation {
  std::string url;      // the address asked for, percent-decoded
  std::string fromUrl;  // the address of the document the main frame shows now
  bool mainFrame = false;
  // The engine calls it a followed link. A script's navigation may be reported so too, so a
  // user's gesture also needs a real click or key press in the view shortly before.
  bool linkClicked = false;
  std::optional<base::TickMs> lastUserInput;
};

// "scheme://host[:port]" in lower case, or empty when the address has no authority.
std::string urlOrigin(std::string_view url);

class HallLinkGate {
 public:
  enum class Verdict { Invalid = 0, Load, Take, Refuse };
  static constexpr int kWebGameBurst = 5;
  static constexpr base::TickMs kWebGameRefillMs = 2000;
  static constexpr base::BucketRule kWebGameRule{kWebGameBurst, kWebGameRefillMs};
  // How long a click or key press in the view counts as the user's gesture (what the
  // browser itself allows a page after a click).
  static constexpr base::TickMs kGestureWindowMs = 5000;

  HallLinkGate();

  // `hallPageUrl` is the page the hall opened after login (empty before). Take means the
  // hall acts on the link; Load lets an ordinary address load; Refuse drops the navigation.
  Verdict decide(base::TickMs now, const PageNavigation& nav, std::string_view hallPageUrl);

  // The games program that the hall started has ended: the next click may start it again.
  void gameCentreEnded() { gameCentreRunning_ = false; }
  bool gameCentreRunning() const { return gameCentreRunning_; }
  int refused() const { return refused_; }

 private:
  Verdict refuse();
  static bool userGesture(base::TickMs now, const PageNavigation& nav);

  base::TokenBucket webGames_{kWebGameRule};
  bool gameCentreRunning_ = false;
  int refused_ = 0;
};

}  // namespace session
