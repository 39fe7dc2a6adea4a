/*
 * Builds the game panel, a web view with its own game profile and a GamePage tied to the user's
 * id. The page's quit request is passed on as the panel's own signal, and the address loads at
 * once.
 */
#include "gui/room/chat_game_panel.h"

#include <QWebEngineProfile>

#include "gui/games/game_page.h"
#include "session/games/game_addresses.h"

namespace gui::room {

ChatGamePanel::ChatGamePanel(QWidget* parent, std::int32_t ownUserId, const QUrl& address)
    : QWebEngineView(parent) {
  setObjectName("pnlGame");
  setContextMenuPolicy(Qt::NoContextMenu);
  resize(session::games::kGamePanelWidth, session::games::kGamePanelHeight);
  profile_ = games::makeGameProfile();
  page_ = std::make_unique<games::GamePage>(profile_.get(), games::GamePage::Host::GamePanel,
                                            ownUserId);
  setPage(page_.get());
  connect(page_.get(), &games::GamePage::quitRequested, this, &ChatGamePanel::quitRequested);
  page_->load(address);
}

ChatGamePanel::~ChatGamePanel() {
  // Detaches the page from the view before the members delete the page and then its profile.
  setPage(nullptr);
}

}  // namespace gui::room
