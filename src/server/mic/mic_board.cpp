/*
 * Keeps each room's mic state in a map by room id and ties every mic to a stream name from the
 * stream grants. room(), takePrivate, enqueue and remember create a room's entry on demand, while
 * find and the other lookups leave an unknown room absent. Taking a public or private mic asks the
 * grants for a fresh name. release, dismiss and forget revoke or remove those grants, so the media
 * gate refuses the names after. Public mics are slots by index, usable only where their bit is set
 * in the caller's open-mics mask.
 */
#include "server/mic/mic_board.h"

#include <algorithm>

namespace server {

namespace {

// Bit i of an open-mics mask: public mic i is open in the room's settings.
bool isOpen(std::uint32_t openMics, std::size_t index) { return index < 32 && ((openMics >> index) & 1u) != 0; }

}  // namespace

// operator[] creates the room on first use. The vector only grows: a count of 3 followed by 2
// keeps three slots, so an index already handed out stays valid.
RoomMics& MicBoard::room(std::uint32_t roomId, std::size_t publicCount) {
  RoomMics& mics = rooms_[roomId];
  // A smaller count from a changed room record keeps the mics still held until they free.
  if (mics.publicMics.size() < publicCount) mics.publicMics.resize(publicCount);
  return mics;
}

const RoomMics* MicBoard::find(std::uint32_t roomId) const {
  auto it = rooms_.find(roomId);
  return it == rooms_.end() ? nullptr : &it->second;
}

// The search order is public, then private, then queue, so the first place found decides the kind
// returned.
std::uint8_t MicBoard::kindOf(std::uint32_t roomId, std::uint32_t userId) const {
  const RoomMics* mics = find(roomId);
  if (!mics) return kMicNone;
  for (const PublicMic& mic : mics->publicMics) {
    if (mic.userId == userId) return kMicPublic;
  }
  // A private mic returns its stored kind, one of the private kinds from 2 to 5.
  if (auto it = mics->privateMics.find(userId); it != mics->privateMics.end()) return it->second.kind;
  if (std::find(mics->queue.begin(), mics->queue.end(), userId) != mics->queue.end()) return kMicQueue;
  return kMicNone;
}

std::optional<std::size_t> MicBoard::publicIndexOf(std::uint32_t roomId, std::uint32_t userId) const {
  const RoomMics* mics = find(roomId);
  if (!mics) return std::nullopt;
  for (std::size_t i = 0; i < mics->publicMics.size(); ++i) {
    if (mics->publicMics[i].userId == userId) return i;
  }
  return std::nullopt;
}

// The room must already exist (room() sets it up), or this returns none. Example: with openMics
// 0b101 and mic 0 held, mic 1 is skipped as closed and index 2 is taken.
std::optional<std::size_t> MicBoard::takePublic(std::uint32_t roomId, std::uint32_t userId,
                                                std::uint32_t micTimeMs, base::TickMs now,
                                                std::uint32_t openMics) {
  auto it = rooms_.find(roomId);
  if (it == rooms_.end()) return std::nullopt;
  auto& mics = it->second.publicMics;
  for (std::size_t i = 0; i < mics.size(); ++i) {
    if (mics[i].userId != 0 || !isOpen(openMics, i)) continue;
    // A name is granted only once a slot is found, so a failed take issues nothing.
    const IssuedStream issued = grants_.grant({roomId, userId, false});
    mics[i] = PublicMic{userId, issued.name, issued.publishPath(), now, micTimeMs};
    return i;
  }
  return std::nullopt;
}

bool MicBoard::anyPublicFree(std::uint32_t roomId, std::uint32_t openMics) const {
  const RoomMics* mics = find(roomId);
  if (!mics) return false;
  for (std::size_t i = 0; i < mics->publicMics.size(); ++i) {
    if (mics->publicMics[i].userId == 0 && isOpen(openMics, i)) return true;
  }
  return false;
}

// std::exchange stores the new mask and returns the old one; the first call sees none and returns
// false.
bool MicBoard::micsOpened(std::uint32_t roomId, std::uint32_t openMics) {
  auto it = rooms_.find(roomId);
  if (it == rooms_.end()) return false;
  const std::optional<std::uint32_t> seen = std::exchange(it->second.openSeen, openMics);
  // Only bits newly set count. 0b001 to 0b011 gives true, and 0b011 to 0b001 gives false.
  return seen && (openMics & ~*seen) != 0;
}

// Replaces any entry the user already has, including its asking and viewers sets.
const PrivateMic& MicBoard::takePrivate(std::uint32_t roomId, std::uint32_t userId,
                                        std::uint8_t kind, std::uint32_t giftId,
                                        std::uint32_t giftCount) {
  PrivateMic& mic = rooms_[roomId].privateMics[userId];
  const IssuedStream issued = grants_.grant({roomId, userId, true});
  mic = PrivateMic{kind, issued.name, issued.publishPath(), giftId, giftCount};
  return mic;
}

// The full check comes first, so at 500 even a user already queued gets false. Otherwise a repeat
// returns true without a second row.
bool MicBoard::enqueue(std::uint32_t roomId, std::uint32_t userId) {
  auto& queue = rooms_[roomId].queue;
  if (queue.size() >= kMaxQueue) return false;
  if (std::find(queue.begin(), queue.end(), userId) == queue.end()) queue.push_back(userId);
  return true;
}

// Every public slot is scanned. A private mic's kind overwrites kMicPublic but keeps publicIndex;
// the queue sets the kind only when nothing else was found.
Released MicBoard::release(std::uint32_t roomId, std::uint32_t userId) {
  Released was;
  auto it = rooms_.find(roomId);
  if (it == rooms_.end()) return was;
  RoomMics& mics = it->second;
  for (std::size_t i = 0; i < mics.publicMics.size(); ++i) {
    PublicMic& mic = mics.publicMics[i];
    if (mic.userId != userId) continue;
    grants_.revoke(mic.stream);
    mic = PublicMic{};
    was = Released{kMicPublic, i};
  }
  if (auto p = mics.privateMics.find(userId); p != mics.privateMics.end()) {
    grants_.revoke(p->second.stream);
    was.kind = p->second.kind;
    mics.privateMics.erase(p);
  }
  if (auto q = std::find(mics.queue.begin(), mics.queue.end(), userId); q != mics.queue.end()) {
    mics.queue.erase(q);
    if (was.kind == kMicNone) was.kind = kMicQueue;
  }
  return was;
}

PrivateMic* MicBoard::privateMic(std::uint32_t roomId, std::uint32_t owner) {
  auto it = rooms_.find(roomId);
  if (it == rooms_.end()) return nullptr;
  auto mic = it->second.privateMics.find(owner);
  return mic == it->second.privateMics.end() ? nullptr : &mic->second;
}

// The request is cleared and the viewer recorded only after the grants issue a ticket.
std::optional<std::string> MicBoard::admit(std::uint32_t roomId, std::uint32_t owner, std::uint32_t viewer,
                                           std::uint32_t viewerIp) {
  PrivateMic* mic = privateMic(roomId, owner);
  if (!mic) return std::nullopt;
  auto ticket = grants_.addViewer(mic->stream, viewer, viewerIp);
  if (!ticket) return std::nullopt;
  mic->asking.erase(viewer);
  mic->viewers.insert(viewer);
  return mic->stream + "?" + kTicketArg + "=" + *ticket;
}

// True when he was asking, watching, or both. Only a watcher has a grant to remove.
bool MicBoard::dismiss(std::uint32_t roomId, std::uint32_t owner, std::uint32_t viewer) {
  PrivateMic* mic = privateMic(roomId, owner);
  if (!mic) return false;
  const bool asked = mic->asking.erase(viewer) > 0;
  if (mic->viewers.erase(viewer) == 0) return asked;
  grants_.removeViewer(mic->stream, viewer);
  return true;
}

// The member pointer picks friendAsks or recordAsks. An ask already waiting is accepted even at
// the limit, since inserting it again changes nothing.
bool MicBoard::remember(PendingAsks RoomMics::*asks, std::uint32_t roomId, std::uint32_t asker,
                        std::uint32_t asked) {
  PendingAsks& waiting = rooms_[roomId].*asks;
  if (waiting.size() >= kMaxWaiting && !waiting.contains({asker, asked})) return false;
  waiting.insert({asker, asked});
  return true;
}

bool MicBoard::settle(PendingAsks RoomMics::*asks, std::uint32_t roomId, std::uint32_t asker,
                      std::uint32_t asked) {
  auto it = rooms_.find(roomId);
  return it != rooms_.end() && (it->second.*asks).erase({asker, asked}) > 0;
}

// dismiss never erases a private mic, so this loop's iteration stays valid. Asks go whether he
// made them or received them.
std::vector<std::uint32_t> MicBoard::forgetViewer(std::uint32_t roomId, std::uint32_t userId) {
  std::vector<std::uint32_t> owners;
  auto it = rooms_.find(roomId);
  if (it == rooms_.end()) return owners;
  for (auto& [owner, mic] : it->second.privateMics) {
    if (dismiss(roomId, owner, userId)) owners.push_back(owner);
  }
  for (PendingAsks* asks : {&it->second.friendAsks, &it->second.recordAsks}) {
    std::erase_if(*asks, [&](const auto& ask) { return ask.first == userId || ask.second == userId; });
  }
  return owners;
}

std::optional<std::uint32_t> MicBoard::popQueue(std::uint32_t roomId) {
  auto it = rooms_.find(roomId);
  if (it == rooms_.end() || it->second.queue.empty()) return std::nullopt;
  const std::uint32_t next = it->second.queue.front();
  it->second.queue.pop_front();
  return next;
}

// A limit of 0 never expires. Example: since 1000, limit 60000 and now 61000 gives 60000 elapsed,
// which is due. Nothing is released here.
std::vector<std::pair<std::size_t, std::uint32_t>> MicBoard::expired(std::uint32_t roomId,
                                                                     base::TickMs now) const {
  std::vector<std::pair<std::size_t, std::uint32_t>> out;
  const RoomMics* mics = find(roomId);
  if (!mics) return out;
  for (std::size_t i = 0; i < mics->publicMics.size(); ++i) {
    const PublicMic& mic = mics->publicMics[i];
    if (mic.userId != 0 && mic.micTimeMs != 0 && base::elapsedMs(now, mic.since) >= mic.micTimeMs) {
      out.emplace_back(i, mic.userId);
    }
  }
  return out;
}

// Only held public slots carry a live name, but every private mic does; the queue and asks go with
// the room's entry.
void MicBoard::forget(std::uint32_t roomId) {
  auto it = rooms_.find(roomId);
  if (it == rooms_.end()) return;
  for (const PublicMic& mic : it->second.publicMics) {
    if (mic.userId != 0) grants_.revoke(mic.stream);
  }
  for (const auto& [owner, mic] : it->second.privateMics) grants_.revoke(mic.stream);
  rooms_.erase(it);
}

}  // namespace server
