#include "proto/hall_records.h"

#include <algorithm>

#include "base/gbk.h"
#include "proto/field_codec.h"

namespace proto {

std::array<std::uint8_t, own_user_layout::kSize> encodeOwnUser(const OwnUser& u) {
  namespace L = own_user_layout;
  auto out = u.raw;
  FieldOut w(out);
  w.i32(L::kUserId, u.userId);
  w.text(L::kPassword, u.password);
  w.text(L::kNick, u.nick);
  w.u8(L::kHasCamera, u.hasCamera);
  w.u8(L::kLevel, u.level);
  w.u8(L::kIsHide, u.isHide);
  w.i32(L::kMaxRooms, u.maxRooms);
  w.i32(L::kSessionKey, u.sessionKey);
  w.i32(L::kKeepAliveA, u.keepAliveA);
  w.i16(L::kKeepAliveB, u.keepAliveB);
  return out;
}

OwnUser decodeOwnUser(ByteView bytes) {
  namespace L = own_user_layout;
  FieldIn in(bytes);
  OwnUser u;
  in.copy(bytesAt(0, L::kSize), u.raw);
  u.userId = in.i32(L::kUserId);
  u.password = in.text(L::kPassword);
  u.nick = in.text(L::kNick);
  u.hasCamera = in.u8(L::kHasCamera);
  u.level = in.u8(L::kLevel);
  u.isHide = in.u8(L::kIsHide);
  u.maxRooms = in.i32(L::kMaxRooms);
  u.sessionKey = in.i32(L::kSessionKey);
  u.keepAliveA = in.i32(L::kKeepAliveA);
  u.keepAliveB = in.i16(L::kKeepAliveB);
  return u;
}

Bytes buildHallProbe(const HallProbe& m) {
  namespace L = hall_probe_layout;
  Bytes out = startMessage(cmdHallProbe, L::kSize);
  FieldOut w(out);
  w.i32(L::kSessionKey, m.sessionKey);
  w.i32(L::kUserId, m.userId);
  return out;
}

std::optional<HallProbe> readHallProbe(ByteView bytes) {
  namespace L = hall_probe_layout;
  if (!isCommand(bytes, cmdHallProbe)) return std::nullopt;
  FieldIn in(bytes);
  return HallProbe{in.i32(L::kSessionKey), in.i32(L::kUserId)};
}

Bytes buildHallProbeAck(const HallProbeAck& m) {
  namespace L = hall_probe_ack_layout;
  Bytes out = startMessage(cmdHallProbeAck, L::kSize);
  FieldOut w(out);
  w.u32(L::kServerIP, m.serverIP);
  w.u16(L::kServerPort, m.serverPort);
  return out;
}

std::optional<HallProbeAck> readHallProbeAck(ByteView bytes) {
  namespace L = hall_probe_ack_layout;
  if (!isCommand(bytes, cmdHallProbeAck)) return std::nullopt;
  FieldIn in(bytes);
  return HallProbeAck{in.u32(L::kServerIP), in.u16(L::kServerPort)};
}

Bytes buildHallLogin(const HallLogin& m) {
  namespace L = hall_login_layout;
  Bytes out = startMessage(cmdHallLogin, L::kSize);
  FieldOut w(out);
  w.u32(L::kLoginStamp, m.loginStamp);
  w.i32(L::kUserId, m.userId);
  w.text(L::kPassword, m.password);
  w.text(L::kAdapter, m.adapter);
  return out;
}

std::optional<HallLogin> readHallLogin(ByteView bytes) {
  namespace L = hall_login_layout;
  if (!isCommand(bytes, cmdHallLogin)) return std::nullopt;
  FieldIn in(bytes);
  return HallLogin{in.u32(L::kLoginStamp), in.i32(L::kUserId), in.text(L::kPassword),
                   in.text(L::kAdapter)};
}

Bytes buildHallLoginAck(const HallLoginAck& m) {
  namespace L = hall_login_ack_layout;
  std::string filter = base::utf8ToGbk(m.chatFilter);
  Bytes out = startMessage(cmdHallLoginAck, L::kSize + filter.size());
  FieldOut w(out);
  w.text(L::kErrorText, m.errorText);
  w.text(L::kHallUrl, m.hallUrl);
  w.text(L::kRoomPictureBase, m.roomPictureBase);
  w.copy(L::kOwnUser, encodeOwnUser(m.self));
  w.u32(L::kFilterLength, static_cast<std::uint32_t>(filter.size()));
  w.i32(L::kBitrateUnit, m.bitrateUnit);
  std::copy(filter.begin(), filter.end(), out.begin() + L::kFilterText);
  return out;
}

std::optional<HallLoginAck> readHallLoginAck(ByteView bytes) {
  namespace L = hall_login_ack_layout;
  if (!isCommand(bytes, cmdHallLoginAck)) return std::nullopt;
  FieldIn in(bytes);
  HallLoginAck m;
  m.errorText = in.text(L::kErrorText);
  m.hallUrl = in.text(L::kHallUrl);
  m.roomPictureBase = in.text(L::kRoomPictureBase);
  m.self = decodeOwnUser(in.sub(L::kOwnUser));
  m.bitrateUnit = in.i32(L::kBitrateUnit);
  // The filter text is taken as far as it was received, never past the datagram.
  std::size_t length = in.u32(L::kFilterLength);
  std::size_t avail = bytes.size() > L::kFilterText ? bytes.size() - L::kFilterText : 0;
  length = std::min(length, avail);
  m.chatFilter = base::gbkToUtf8(std::string_view(
      reinterpret_cast<const char*>(bytes.data()) + L::kFilterText, length));
  return m;
}

namespace {

void encodeRegistration(const Registration& r, std::span<std::uint8_t> out) {
  namespace L = registration_layout;
  FieldOut w(out);
  w.i32(L::kUserId, r.userId);
  w.text(L::kNick, r.nick);
  w.text(L::kPassword, r.password);
  w.i16(L::kPicture, r.picture);
  w.i16(L::kSex, r.sex);
  w.i16(L::kAge, r.age);
  w.text(L::kCountry, r.country);
  w.text(L::kProvince, r.province);
  w.text(L::kPhone, r.phone);
  w.text(L::kMobile, r.mobile);
  w.text(L::kEmail, r.email);
  w.text(L::kQQ, r.qq);
  w.text(L::kNote, r.note);
  w.text(L::kAdapter, r.adapter);
}

Registration decodeRegistration(ByteView bytes) {
  namespace L = registration_layout;
  FieldIn in(bytes);
  Registration r;
  r.userId = in.i32(L::kUserId);
  r.nick = in.text(L::kNick);
  r.password = in.text(L::kPassword);
  r.picture = in.i16(L::kPicture);
  r.sex = in.i16(L::kSex);
  r.age = in.i16(L::kAge);
  r.country = in.text(L::kCountry);
  r.province = in.text(L::kProvince);
  r.phone = in.text(L::kPhone);
  r.mobile = in.text(L::kMobile);
  r.email = in.text(L::kEmail);
  r.qq = in.text(L::kQQ);
  r.note = in.text(L::kNote);
  r.adapter = in.text(L::kAdapter);
  return r;
}

}  // namespace

Bytes buildRegister(const Registration& m) {
  Bytes out = startMessage(cmdRegister, register_layout::kSize);
  FieldOut w(out);
  encodeRegistration(m, w.sub(register_layout::kRecord));
  return out;
}

std::optional<Registration> readRegister(ByteView bytes) {
  if (!isCommand(bytes, cmdRegister)) return std::nullopt;
  return decodeRegistration(FieldIn(bytes).sub(register_layout::kRecord));
}

Bytes buildRegisterAck(const RegisterAck& m) {
  namespace L = register_ack_layout;
  Bytes out = startMessage(cmdRegisterAck, L::kSize);
  FieldOut w(out);
  w.i32(L::kNewUserId, m.newUserId);
  w.i16(L::kResult, m.result);
  return out;
}

std::optional<RegisterAck> readRegisterAck(ByteView bytes) {
  namespace L = register_ack_layout;
  if (!isCommand(bytes, cmdRegisterAck)) return std::nullopt;
  FieldIn in(bytes);
  return RegisterAck{in.i32(L::kNewUserId), in.i16(L::kResult)};
}

namespace {

Bytes buildKeepAliveAs(std::uint32_t command, const HallKeepAlive& m) {
  namespace L = hall_keep_alive_layout;
  Bytes out = startMessage(command, L::kSize);
  FieldOut w(out);
  w.i32(L::kUserId, m.userId);
  w.i32(L::kSessionKey, m.sessionKey);
  w.i32(L::kKeepAliveA, m.keepAliveA);
  w.i16(L::kKeepAliveB, m.keepAliveB);
  return out;
}

std::optional<HallKeepAlive> readKeepAliveAs(std::uint32_t command, ByteView bytes) {
  namespace L = hall_keep_alive_layout;
  if (!isCommand(bytes, command)) return std::nullopt;
  FieldIn in(bytes);
  return HallKeepAlive{in.i32(L::kUserId), in.i32(L::kSessionKey), in.i32(L::kKeepAliveA),
                       in.i16(L::kKeepAliveB)};
}

}  // namespace

Bytes buildHallKeepAlive(const HallKeepAlive& m) { return buildKeepAliveAs(cmdHallKeepAlive, m); }
std::optional<HallKeepAlive> readHallKeepAlive(ByteView bytes) {
  return readKeepAliveAs(cmdHallKeepAlive, bytes);
}
Bytes buildHallKeepAliveAck(const HallKeepAlive& m) {
  return buildKeepAliveAs(cmdHallKeepAliveAck, m);
}
std::optional<HallKeepAlive> readHallKeepAliveAck(ByteView bytes) {
  return readKeepAliveAs(cmdHallKeepAliveAck, bytes);
}

Bytes buildHallLogout(const HallLogout& m) {
  namespace L = hall_logout_layout;
  Bytes out = startMessage(cmdHallLogout, L::kSize);
  FieldOut w(out);
  w.i32(L::kSessionKey, m.sessionKey);
  w.i32(L::kUserId, m.userId);
  w.i32(L::kKeepAliveA, m.keepAliveA);
  w.i16(L::kKeepAliveB, m.keepAliveB);
  return out;
}

std::optional<HallLogout> readHallLogout(ByteView bytes) {
  namespace L = hall_logout_layout;
  if (!isCommand(bytes, cmdHallLogout)) return std::nullopt;
  FieldIn in(bytes);
  return HallLogout{in.i32(L::kSessionKey), in.i32(L::kUserId), in.i32(L::kKeepAliveA),
                    in.i16(L::kKeepAliveB)};
}

Bytes buildHallKicked(const HallKicked& m) {
  Bytes out = startMessage(cmdHallKicked, hall_kicked_layout::kSize);
  FieldOut(out).i32(hall_kicked_layout::kUserId, m.userId);
  return out;
}

std::optional<HallKicked> readHallKicked(ByteView bytes) {
  if (!isCommand(bytes, cmdHallKicked)) return std::nullopt;
  return HallKicked{FieldIn(bytes).i32(hall_kicked_layout::kUserId)};
}

Bytes buildHallStars(std::uint32_t command, const HallStars& m) {
  namespace L = hall_stars_layout;
  Bytes out = startMessage(command, L::kPairs + L::kPairSize * m.stars.size());
  FieldOut w(out);
  w.u32(L::kCount, static_cast<std::uint32_t>(m.stars.size()));
  for (std::size_t i = 0; i < m.stars.size(); ++i) {
    std::size_t at = L::kPairs + L::kPairSize * i;
    w.i32(u32At(at), m.stars[i].userId);
    w.i32(u32At(at + 4), m.stars[i].giftId);
  }
  return out;
}

std::optional<HallStars> readHallStars(std::uint32_t command, ByteView bytes) {
  namespace L = hall_stars_layout;
  if (!isCommand(bytes, command)) return std::nullopt;
  FieldIn in(bytes);
  std::int32_t count = in.i32(L::kCount);
  std::size_t fit = bytes.size() > L::kPairs ? (bytes.size() - L::kPairs) / L::kPairSize : 0;
  std::size_t n = count > 0 ? std::min<std::size_t>(static_cast<std::size_t>(count), fit) : 0;
  HallStars m;
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t at = L::kPairs + L::kPairSize * i;
    m.stars.push_back({in.i32(u32At(at)), in.i32(u32At(at + 4))});
  }
  return m;
}

Bytes buildHallKingQueen(const HallKingQueen& m) {
  namespace L = hall_king_queen_layout;
  namespace B = castle_block_layout;
  Bytes out = startMessage(cmdHallKingQueen, L::kSize);
  FieldOut w(out);
  w.u8(L::kKind, m.kind);
  w.f64(L::kServerTime, m.serverTime);
  w.i32(L::kValue, m.value);
  FieldOut block(w.sub(L::kBlock));
  block.i32(B::kKingId, m.kingId);
  block.i32(B::kQueenId, m.queenId);
  block.f64(B::kTime1, m.time1);
  block.f64(B::kTime2, m.time2);
  return out;
}

std::optional<HallKingQueen> readHallKingQueen(ByteView bytes) {
  namespace L = hall_king_queen_layout;
  namespace B = castle_block_layout;
  if (!isCommand(bytes, cmdHallKingQueen)) return std::nullopt;
  FieldIn in(bytes);
  FieldIn block(in.sub(L::kBlock));
  return HallKingQueen{in.u8(L::kKind),         in.f64(L::kServerTime), in.i32(L::kValue),
                       block.i32(B::kKingId),   block.i32(B::kQueenId), block.f64(B::kTime1),
                       block.f64(B::kTime2)};
}

Bytes buildHallKingQueenRights(const HallKingQueenRights& m) {
  namespace L = hall_king_queen_rights_layout;
  Bytes out = startMessage(cmdHallKingQueenRights, L::kSize);
  FieldOut w(out);
  w.copy(L::kKing, encodeRights(m.king));
  w.copy(L::kQueen, encodeRights(m.queen));
  return out;
}

std::optional<HallKingQueenRights> readHallKingQueenRights(ByteView bytes) {
  namespace L = hall_king_queen_rights_layout;
  if (!isCommand(bytes, cmdHallKingQueenRights)) return std::nullopt;
  FieldIn in(bytes);
  return HallKingQueenRights{decodeRights(in.sub(L::kKing)), decodeRights(in.sub(L::kQueen))};
}

Bytes buildHallProfileSaved(const HallProfileSaved& m) {
  Bytes out = startMessage(cmdHallProfileSaved, hall_profile_saved_layout::kSize);
  FieldOut(out).i32(hall_profile_saved_layout::kResult, m.result);
  return out;
}

std::optional<HallProfileSaved> readHallProfileSaved(ByteView bytes) {
  if (!isCommand(bytes, cmdHallProfileSaved)) return std::nullopt;
  return HallProfileSaved{FieldIn(bytes).i32(hall_profile_saved_layout::kResult)};
}

Bytes buildHallFindRoom(const HallFindRoom& m) {
  namespace L = hall_find_room_layout;
  Bytes out = startMessage(cmdHallFindRoom, L::kSize);
  FieldOut w(out);
  w.i32(L::kSessionKey, m.sessionKey);
  w.i32(L::kUserId, m.userId);
  w.i32(L::kRoomId, m.roomId);
  w.i32(L::kKeepAliveA, m.keepAliveA);
  w.i16(L::kKeepAliveB, m.keepAliveB);
  return out;
}

std::optional<HallFindRoom> readHallFindRoom(ByteView bytes) {
  namespace L = hall_find_room_layout;
  if (!isCommand(bytes, cmdHallFindRoom)) return std::nullopt;
  FieldIn in(bytes);
  return HallFindRoom{in.i32(L::kSessionKey), in.i32(L::kUserId), in.i32(L::kRoomId),
                      in.i32(L::kKeepAliveA), in.i16(L::kKeepAliveB)};
}

Bytes buildHallFindRoomAck(const HallFindRoomAck& m) {
  namespace L = hall_find_room_ack_layout;
  Bytes out = startMessage(cmdHallFindRoomAck, L::kSize);
  FieldOut w(out);
  w.i32(L::kRoomId, m.roomId);
  w.i32(L::kResult, m.result);
  w.i32(L::kSelector, m.selector);
  return out;
}

std::optional<HallFindRoomAck> readHallFindRoomAck(ByteView bytes) {
  namespace L = hall_find_room_ack_layout;
  if (!isCommand(bytes, cmdHallFindRoomAck)) return std::nullopt;
  FieldIn in(bytes);
  return HallFindRoomAck{in.i32(L::kRoomId), in.i32(L::kResult), in.i32(L::kSelector)};
}

std::uint16_t roomPortForLine(std::int32_t line) {
  switch (line) {
    case 1: return 20011;
    case 2: return 20022;
    case 3: return 20033;
    default: return 0;
  }
}

Bytes buildHallEnterRoom(const HallEnterRoom& m) {
  namespace L = hall_enter_room_layout;
  Bytes out = startMessage(cmdHallEnterRoom, L::kSize);
  FieldOut w(out);
  w.i32(L::kUserId, m.userId);
  w.i32(L::kRoomId, m.roomId);
  w.i32(L::kSessionKey, m.sessionKey);
  w.i32(L::kVersion, m.version);
  w.text(L::kPassword, m.password);
  w.text(L::kRoomPassword, m.roomPassword);
  w.u8(L::kHasCamera, m.hasCamera);
  w.u8(L::kEnterParam, m.enterParam);
  w.u32(L::kDestIP, m.destIP);
  w.u16(L::kDestPort, m.destPort);
  return out;
}

std::optional<HallEnterRoom> readHallEnterRoom(ByteView bytes) {
  namespace L = hall_enter_room_layout;
  if (!isCommand(bytes, cmdHallEnterRoom)) return std::nullopt;
  FieldIn in(bytes);
  HallEnterRoom m;
  m.userId = in.i32(L::kUserId);
  m.roomId = in.i32(L::kRoomId);
  m.sessionKey = in.i32(L::kSessionKey);
  m.version = in.i32(L::kVersion);
  m.password = in.text(L::kPassword);
  m.roomPassword = in.text(L::kRoomPassword);
  m.hasCamera = in.u8(L::kHasCamera);
  m.enterParam = in.u8(L::kEnterParam);
  m.destIP = in.u32(L::kDestIP);
  m.destPort = in.u16(L::kDestPort);
  return m;
}

Bytes buildHallEnterRoomAck(const HallEnterRoomAck& m) {
  namespace L = hall_enter_room_ack_layout;
  Bytes out = startMessage(cmdHallEnterRoomAck, L::kSize);
  FieldOut w(out);
  w.i32(L::kRoomId, m.roomId);
  w.text(L::kErrorText, m.errorText);
  w.copy(L::kSelf, encodeSelfInfo(m.self));
  w.copy(L::kRoom, encodeRoomInfo(m.room));
  w.u32(L::kServerIP, m.serverIP);
  w.u16(L::kServerPort, m.serverPort);
  return out;
}

std::optional<HallEnterRoomAck> readHallEnterRoomAck(ByteView bytes) {
  namespace L = hall_enter_room_ack_layout;
  if (!isCommand(bytes, cmdHallEnterRoomAck)) return std::nullopt;
  FieldIn in(bytes);
  HallEnterRoomAck m;
  m.roomId = in.i32(L::kRoomId);
  m.errorText = in.text(L::kErrorText);
  m.self = decodeSelfInfo(in.sub(L::kSelf));
  m.room = decodeRoomInfo(in.sub(L::kRoom));
  m.serverIP = in.u32(L::kServerIP);
  m.serverPort = in.u16(L::kServerPort);
  return m;
}

Bytes buildHallWebGame(const HallWebGame& m) {
  namespace L = hall_web_game_layout;
  Bytes out = startMessage(cmdHallWebGame, L::kSize);
  FieldOut w(out);
  w.i32(L::kUserId, m.userId);
  w.text(L::kNick, m.nick);
  w.text(L::kGameName, m.gameName);
  w.i32(L::kValue1, m.value1);
  w.i32(L::kValue2, m.value2);
  return out;
}

std::optional<HallWebGame> readHallWebGame(ByteView bytes) {
  namespace L = hall_web_game_layout;
  if (!isCommand(bytes, cmdHallWebGame)) return std::nullopt;
  FieldIn in(bytes);
  return HallWebGame{in.i32(L::kUserId), in.text(L::kNick), in.text(L::kGameName),
                     in.i32(L::kValue1), in.i32(L::kValue2)};
}

}  // namespace proto
