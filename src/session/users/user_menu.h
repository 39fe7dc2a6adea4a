#pragma once
// `TSubMenu`, the pop-up menu over a user: its items in order with their captions, which
// items show for whom (by the own effective rights and the chosen user's state), and what
// choosing an item asks of the room.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "proto/room_types.h"
#include "session/users/user_command.h"
#include "session/users/user_view_model.h"

namespace session {

// `SubMenuEnum`, values 0..22.
enum class SubMenuEnum : std::uint8_t {
  Separator = 0,
  SelectUse,
  SelectGive,
  DispInfo,
  SeeIP,
  AddFreind,
  AddSeal,
  DelSeal,
  ReqVideo,
  HoldUpMic,
  HoldDownMic,
  ForbidUserPriMic,
  AddManager,
  DelManager,
  AddTempManager,
  DelTempManager,
  DropUser,
  DropUserAndBlackUser,
  DropUserAndBlackIP,
  BannedChat,
  UnBannedChat,
  AddMicTime,
  SetMicOrder,
};

struct MenuEntry {
  SubMenuEnum item = SubMenuEnum::Separator;
  const char* caption = "-";
};

// The 25 entries top to bottom, separators included.
std::span<const MenuEntry> userMenuEntries();
// The sub-items of "调整麦序", in the order of their directions.
struct MicOrderEntry {
  MoveDirection direction;
  const char* caption;
};
std::span<const MicOrderEntry> micOrderSubEntries();

struct MenuContext {
  proto::Rights rights;                   // the own effective rights
  std::uint8_t ownMicKind = 0;            // `FMyMicKind`
  const proto::RoomUser* user = nullptr;  // the chosen user
  double nowLocal = 0;                    // for the seal's state
};

// Whether an item shows before the popup. Separators always show; with no user nothing
// else does.
bool menuItemShown(SubMenuEnum item, const MenuContext& context);

// What choosing an item asks of the room.
enum class MenuActionKind : std::uint8_t {
  None = 0,           // the user has gone, or the item does nothing by itself
  SelectChatUser,     // make the user the chat addressee
  SelectGiftUser,     // make the user the gift receiver
  OpenSealDialog,     // the seal dialog for the user
  ConnectPrivateMic,  // the microphone rules open the user's private mic
  Send,               // send `command` now
  ConfirmThenSend,    // ask `question` under `questionCaption`; on yes send `command`
  CheckThenSend,      // the microphone or administration rules check first, then send
};

struct MenuAction {
  MenuActionKind kind = MenuActionKind::None;
  std::uint32_t userId = 0;
  UserCommand command;
  std::string question;
  std::string questionCaption;
};

// `MenuEvent`. `user` is the chosen user as the store lists him now (nullptr when he has
// left: nothing happens).
MenuAction menuAction(SubMenuEnum item, const proto::RoomUser* user, std::uint32_t ownId);

}  // namespace session
