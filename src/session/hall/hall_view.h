#pragma once
// What the hall session asks of its window. The window draws and asks; every rule stays in
// the session. Texts are UTF-8.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "proto/room_types.h"
#include "proto/room_id.h"

namespace config {
class TypeCfg;
}

namespace session {

struct HallShared;
class Room;

// What a room window needs to start: the own record for the room and the room record, whose
// server address is already the one the enter answer named; and what the hall holds for all
// its rooms: the forbidden words of the chat input, the entry templates, and the hall's live
// data (star lists, castle holders), borrowed, as the hall outlives its rooms.
struct RoomEntry {
  proto::RoomId roomId = 0;
  proto::SelfInfo self;
  proto::RoomInfo room;
  std::string wordFilter;
  std::shared_ptr<const config::TypeCfg> roles;
  const HallShared* hall = nullptr;
};

class HallView {
 public:
  virtual ~HallView() = default;

  // The status panel over the page ("PnlLogin").
  virtual void showStatus(const std::string& text) = 0;
  virtual void hideStatus() = 0;
  // The timed message window; when `restartAfter`, closing it restarts the program.
  virtual void showMessage(const std::string& title, const std::string& text, bool restartAfter) = 0;
  // A question with Yes and No; the answer may come later.
  virtual void askYesNo(const std::string& title, const std::string& text,
                        std::function<void(bool yes)> answer) = 0;
  // The room password dialog; `ok` false when cancelled.
  virtual void askRoomPassword(std::function<void(bool ok, const std::string& password)> answer) = 0;

  virtual void setTitles(const std::string& caption, const std::string& appTitle) = 0;
  virtual void showHallPage(const std::string& url) = 0;
  // After login: the gift, emotion and seal catalogues and the phrase lists are loaded.
  virtual void loadCatalogues() = 0;

  // Makes the room's window and the room it draws (the room's parts need the window's views
  // before they exist), entered. The hall session owns the room from here on: it ticks it,
  // and drops it when it ends. Null when the view draws no room and keeps no window (a tool
  // that only wants the entry); the hall then counts nothing.
  virtual std::unique_ptr<Room> openRoomWindow(const RoomEntry& entry) = 0;
  virtual void raiseRoomWindow(proto::RoomId roomId) = 0;
  // The room ended and the hall session dropped it: its window goes, saying why when
  // `message` is not empty (put out, lost, closed by the server). The room is destroyed
  // right after this call, so the window's frames may read its parts until they are gone.
  virtual void closeRoomWindow(proto::RoomId roomId, const std::string& message) = 0;
  // Every open room hears of a king or queen change (kind 0-3, value, server time).
  virtual void kingQueenChanged(std::uint8_t kind, std::int32_t value, double serverTime) = 0;
  // The personal-details window, when open, hears the result of saving.
  virtual void profileSaved(std::int32_t result) = 0;

  virtual void startGameCentre() = 0;
  // Ends this process and starts a fresh copy with no parameters.
  virtual void restartProgram() = 0;
  // Closes the hall without the logout dialog.
  virtual void closeHall() = 0;
};

}  // namespace session
