#pragma once
// Headless users with a mic desk in each room they open, against the reference server: what
// the end-to-end mic tests share. Each records what its mic desk tells the window.

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "room_clients.h"
#include "session/mic/mic_desk.h"

namespace session::test {

// What a mic desk told its window.
struct RecordingMicView : MicView {
  std::vector<SystemLine> lines;
  std::map<std::size_t, std::pair<std::uint32_t, std::string>> panels;  // index -> user, stream
  std::vector<std::uint32_t> queue;
  std::vector<std::uint8_t> ownKinds;
  void showLine(const SystemLine& line) override { lines.push_back(line); }
  void assignPublicPanel(std::size_t index, std::uint32_t userId, bool, const std::string& stream) override {
    panels[index] = {userId, stream};
  }
  void clearPublicPanel(std::size_t index) override { panels.erase(index); }
  void queueChanged(const std::vector<std::uint32_t>& rows) override { queue = rows; }
  void ownKindChanged(std::uint8_t kind) override { ownKinds.push_back(kind); }
  // Private mics: panels by owner with the play name, and the questions the desk asked.
  std::map<std::uint32_t, std::string> privatePanels;
  std::vector<std::uint32_t> watchQuestions;
  std::vector<std::uint32_t> friendQuestions;
  std::vector<std::tuple<std::uint32_t, std::int32_t, std::int32_t>> paidOffers;
  std::vector<std::int32_t> coins;
  void openPrivatePanel(std::uint32_t userId, std::uint8_t, bool, const std::string& stream) override {
    privatePanels[userId] = stream;
  }
  void closePrivatePanel(std::uint32_t userId) override { privatePanels.erase(userId); }
  void askToWatch(std::uint32_t requester, const std::string&) override { watchQuestions.push_back(requester); }
  void askFriend(std::uint32_t requester, const std::string&) override { friendQuestions.push_back(requester); }
  void offerPaidMic(std::uint32_t owner, std::int32_t gift, std::int32_t count) override {
    paidOffers.emplace_back(owner, gift, count);
  }
  void coinsChanged(std::int32_t c) override { coins.push_back(c); }
  std::uint32_t panelUser(std::size_t index) const {
    auto it = panels.find(index);
    return it == panels.end() ? 0 : it->second.first;
  }
  bool saw(const std::string& text) const {
    for (const SystemLine& l : lines) {
      if (l.text == text) return true;
    }
    return false;
  }
};

struct MicClient : HeadlessUser {
  using HeadlessUser::HeadlessUser;
  // The rooms go before the desks that are their mic hooks.
  ~MicClient() override { rooms.closeAll(); }
  std::map<std::uint32_t, std::unique_ptr<RecordingMicView>> micViews;
  std::map<std::uint32_t, std::unique_ptr<MicDesk>> desks;
};

class MicClients : public RoomClients {
 protected:
  MicClient& login(std::int32_t userId) { return RoomClients::login<MicClient>(userId); }
  // Opens the room with a mic desk as its mic hook, and waits for the join.
  MicDesk* enter(MicClient& c, std::uint32_t roomId, MicPublisher* publisher = nullptr) {
    c.micViews[roomId] = std::make_unique<RecordingMicView>();
    c.desks[roomId] = std::make_unique<MicDesk>(*c.micViews[roomId], publisher);
    MicDesk* desk = c.desks[roomId].get();
    RoomHooks hooks;
    hooks.mics = desk;
    RoomDriver* room = openRoom(c, roomId, hooks);
    if (!room) return nullptr;
    desk->attach(room->session());
    if (!runUntil([&] { return room->session().state() == RoomState::Joined; })) return nullptr;
    return desk;
  }

  // A user logged in and in a room: his client, his desk there (nullptr when he did not get
  // in) and what the desk told him.
  struct Member {
    MicClient* client = nullptr;
    MicDesk* desk = nullptr;
    RecordingMicView* view = nullptr;
  };
  // Logs `userIds` in, then enters each into `roomId` with a mic desk, in the order given.
  std::vector<Member> loginAndEnter(std::uint32_t roomId, std::initializer_list<std::int32_t> userIds) {
    std::vector<Member> members;
    for (std::int32_t id : userIds) members.push_back({&login(id)});
    for (Member& m : members) {
      m.desk = enter(*m.client, roomId);
      m.view = m.client->micViews[roomId].get();
    }
    return members;
  }
};

}  // namespace session::test
