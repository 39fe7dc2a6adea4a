/*
 * Turns an INI file into a ServerConfig: loadServerConfig starts from the struct's defaults and
 * overwrites each value that the Server, Hall, Media, Stars, Castle, Limits and Gifts sections
 * name. Small helpers parse whole integers, comma and colon lists, and bucket rules. Bad rules,
 * ports, counts, log levels and negative gift values throw std::runtime_error, while malformed
 * items in odds and star lists are skipped.
 */
#include "server/server_config.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "base/ini_file.h"
#include "server/control_socket.h"

namespace server {

namespace {

// Accepts only a whole-string decimal integer: "12" gives 12, while "12x", " 12", "+12" or empty
// text give nullopt, since from_chars must consume every character and skips no leading space or
// plus sign.
std::optional<std::int64_t> toInteger(std::string_view text) {
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

// Splits on each separator: "a,,b" gives a, an empty part and b; "a," gives only a, and empty text
// gives no parts.
std::vector<std::string_view> split(std::string_view text, char by) {
  std::vector<std::string_view> parts;
  while (!text.empty()) {
    auto at = text.find(by);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + 1);
  }
  return parts;
}

// Strips only spaces and tabs from the ends, not carriage returns or other whitespace.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The match is case-sensitive and empty text means info; "Info" or any other text throws.
LogLevel parseLevel(std::string_view text) {
  if (text == "error") return LogLevel::Error;
  if (text == "debug") return LogLevel::Debug;
  if (text == "info" || text.empty()) return LogLevel::Info;
  throw std::runtime_error("LogLevel must be error, info or debug");
}

// "burst/refillMs", e.g. "20/3000"; "0" turns the limit off.
base::BucketRule parseRule(std::string_view key, std::string_view text, base::BucketRule fallback) {
  text = trim(text);
  if (text.empty()) return fallback;
  if (text == "0") return base::BucketRule{};
  auto parts = split(text, '/');
  // Anything but exactly two parts fails: "20/3000" gives burst 20 and refill 3000, while "20" or
  // "20/3000/1" throw.
  auto burst = parts.size() == 2 ? toInteger(trim(parts[0])) : std::nullopt;
  auto refill = parts.size() == 2 ? toInteger(trim(parts[1])) : std::nullopt;
  // These bounds keep both values inside uint32 before the casts: burst at most a million, refill
  // at most 86,400,000 ms, one day.
  if (!burst || !refill || *burst < 0 || *refill < 0 || *burst > 1000000 || *refill > 86400000) {
    throw std::runtime_error(std::string(key) + " must be BURST/MILLISECONDS, e.g. 20/3000, or 0");
  }
  return base::BucketRule{static_cast<std::uint32_t>(*burst), static_cast<std::uint32_t>(*refill)};
}

std::size_t readCount(const base::IniFile& ini, const char* key, std::size_t fallback) {
  // Counts are read as int32 from Limits, so the fallback is cast down first; anything below 1
  // throws.
  std::int32_t v = ini.readInteger("Limits", key, static_cast<std::int32_t>(fallback));
  if (v < 1) throw std::runtime_error(std::string(key) + " must be at least 1");
  return static_cast<std::size_t>(v);
}

void readLimits(const base::IniFile& ini, ServerLimits& l) {
  // Each key is paired with the field it fills, and that field's current value is the fallback
  // passed to parseRule, so an empty value keeps the default.
  const std::pair<const char*, base::BucketRule*> rules[] = {
      {"LoginPerAddress", &l.loginPerAddress},
      {"LoginPerUser", &l.loginPerUser},
      {"RegisterPerAddress", &l.registerPerAddress},
      {"GuestLoginPerAddress", &l.guestPerAddress},
      {"RoomPasswordPerAddress", &l.roomPasswordPerAddress},
      {"RoomPasswordPerUser", &l.roomPasswordPerUser},
      {"WebGamePerAddress", &l.webGamePerAddress},
      {"WebGamePerUser", &l.webGamePerUser},
      {"ProfilePerUser", &l.profilePerUser},
  };
  for (const auto& [key, rule] : rules) *rule = parseRule(key, ini.readString("Limits", key), *rule);
  l.guestsTotal = readCount(ini, "GuestsTotal", l.guestsTotal);
  l.guestsPerAddress = readCount(ini, "GuestsPerAddress", l.guestsPerAddress);
  l.inboundQueue = readCount(ini, "InboundQueue", l.inboundQueue);
  l.inboundUnauthenticated = readCount(ini, "InboundUnauthenticated", l.inboundUnauthenticated);
  l.inboundUnauthenticatedPerAddress =
      readCount(ini, "InboundUnauthenticatedPerAddress", l.inboundUnauthenticatedPerAddress);
  l.hashQueue = readCount(ini, "HashQueue", l.hashQueue);
  // Hash threads are capped at 16: a setting of 40 gives 16, while 0 throws inside readCount.
  l.hashThreads = static_cast<int>(std::min<std::size_t>(readCount(ini, "HashThreads", static_cast<std::size_t>(l.hashThreads)), 16));
}

void readGifts(const base::IniFile& ini, GiftRules& g) {
  const std::string seed = ini.readString("Gifts", "Seed", "");
  // The seed is taken only when it is a positive integer; zero, negatives or text leave g.seed as
  // it was.
  if (auto v = toInteger(trim(seed)); v && *v > 0) g.seed = static_cast<std::uint64_t>(*v);
  // A present LuckyOdds key replaces the whole default list, even when every item is skipped and
  // the list comes back empty.
  if (auto odds = ini.value("Gifts", "LuckyOdds")) g.luckyOdds = parseLuckyOdds(*odds);
  auto percent = [&](const char* key, std::int32_t fallback) {
    // Percentages are clamped rather than rejected: 150 becomes 100 and -5 becomes 0.
    return std::clamp(ini.readInteger("Gifts", key, fallback), 0, 100);
  };
  auto atLeastZero = [&](const char* key, std::int32_t fallback) {
    const std::int32_t v = ini.readInteger("Gifts", key, fallback);
    if (v < 0) throw std::runtime_error(std::string(key) + " must not be negative");
    return v;
  };
  g.fireworksPercent = percent("FireworksPercent", g.fireworksPercent);
  g.minIntervalMs = atLeastZero("MinIntervalMs", g.minIntervalMs);
  // These int64 fields are read through int32, so their fallbacks are cast down before the call.
  g.luxuryCoins = atLeastZero("LuxuryCoins", static_cast<std::int32_t>(g.luxuryCoins));
  g.privateMicCoins = atLeastZero("PrivateMicCoins", static_cast<std::int32_t>(g.privateMicCoins));
  // LuxuryShown is capped at 200, so 500 gives 200.
  g.luxuryShown = static_cast<std::size_t>(std::min(atLeastZero("LuxuryShown", static_cast<std::int32_t>(g.luxuryShown)), 200));
  g.hornPrice = atLeastZero("HornPrice", g.hornPrice);
  g.bigHornPrice = atLeastZero("BigHornPrice", g.bigHornPrice);
  g.clearSealPrice = atLeastZero("ClearSealPrice", g.clearSealPrice);
  // An ExchangeMinimum of 0 is raised to 1.
  g.exchangeMinimum = std::max(1, atLeastZero("ExchangeMinimum", g.exchangeMinimum));
  g.exchangeCoinsPerHundred = atLeastZero("ExchangeCoinsPerHundred", g.exchangeCoinsPerHundred);
  // Exchanging may keep points back for the site but never make coins out of nothing.
  if (g.exchangeCoinsPerHundred > 100) throw std::runtime_error("ExchangeCoinsPerHundred must be at most 100");
}

}  // namespace

// Each item is "multiple:chances"; an item without exactly one colon, with a multiple below 1, or
// with chances outside 0 to 1,000,000 is skipped, so "500:20,x,0:5" gives only {500, 20}.
std::vector<LuckyOdds> parseLuckyOdds(std::string_view text) {
  std::vector<LuckyOdds> odds;
  for (auto item : split(text, ',')) {
    auto pair = split(trim(item), ':');
    if (pair.size() != 2) continue;
    auto multiple = toInteger(trim(pair[0]));
    auto chances = toInteger(trim(pair[1]));
    if (!multiple || !chances || *multiple < 1 || *chances < 0 || *chances > 1000000) continue;
    odds.push_back({static_cast<std::int32_t>(*multiple), static_cast<std::int32_t>(*chances)});
  }
  return odds;
}

// Unlike the odds, star pairs take any two integers, zero and negatives included: "10001:5,bad"
// gives one pair.
std::vector<proto::StarPair> parseStars(std::string_view text) {
  std::vector<proto::StarPair> stars;
  for (auto item : split(text, ',')) {
    auto pair = split(trim(item), ':');
    if (pair.size() != 2) continue;
    auto user = toInteger(trim(pair[0]));
    auto gift = toInteger(trim(pair[1]));
    if (!user || !gift) continue;
    stars.push_back({static_cast<std::int32_t>(*user), static_cast<std::int32_t>(*gift)});
  }
  return stars;
}

ServerConfig loadServerConfig(const std::filesystem::path& path) {
  base::IniFile ini(path);
  if (!ini.existed()) throw std::runtime_error("configuration file not found: " + path.string());
  ServerConfig c;
  c.bindAddress = ini.readString("Server", "BindAddress", c.bindAddress);
  c.publicAddress = ini.readString("Server", "PublicAddress", c.publicAddress);
  c.hallPort = static_cast<std::uint16_t>(ini.readInteger("Server", "HallPort", c.hallPort));
  auto ports = ini.value("Server", "RoomPorts");
  // A present RoomPorts replaces the default list and must hold exactly three ports from 1 to
  // 65535; "20011,20022" throws, and so does an empty value.
  if (ports) {
    c.roomPorts.clear();
    for (auto p : split(*ports, ',')) {
      auto v = toInteger(trim(p));
      if (!v || *v <= 0 || *v > 65535) throw std::runtime_error("RoomPorts: bad port");
      c.roomPorts.push_back(static_cast<std::uint16_t>(*v));
    }
    if (c.roomPorts.size() != 3) throw std::runtime_error("RoomPorts needs three ports");
  }
  std::filesystem::path db = ini.readString("Server", "Database", c.database.string());
  // A relative database path is taken from the configuration file's folder.
  c.database = db.is_absolute() ? db : path.parent_path() / db;
  // The operator's socket lives beside the database unless the file names another place.
  std::filesystem::path control = ini.readString("Server", "ControlSocket", "");
  // An empty ControlSocket is derived from the database path, which is why the database is
  // resolved first.
  c.controlSocket = control.empty()         ? defaultControlSocket(c.database)
                    : control.is_absolute() ? control
                                            : path.parent_path() / control;
  // Both ports fall back to 0, not to a struct value, so with no key their fields hold 0.
  c.mediaGatePort = static_cast<std::uint16_t>(ini.readInteger("Server", "MediaGatePort", 0));
  c.profilePort = static_cast<std::uint16_t>(ini.readInteger("Server", "ProfilePort", 0));
  c.logLevel = parseLevel(ini.readString("Server", "LogLevel", "info"));
  c.hallTimeoutMs = static_cast<std::uint32_t>(
      ini.readInteger("Server", "HallTimeoutMs", static_cast<std::int32_t>(c.hallTimeoutMs)));
  c.guestIdleMs = static_cast<std::uint32_t>(
      ini.readInteger("Server", "GuestIdleMs", static_cast<std::int32_t>(c.guestIdleMs)));
  c.passwordIterations = ini.readInteger("Server", "PasswordIterations", c.passwordIterations);
  c.roomTimeoutMs = static_cast<std::uint32_t>(
      ini.readInteger("Server", "RoomTimeoutMs", static_cast<std::int32_t>(c.roomTimeoutMs)));

  c.hallUrl = ini.readString("Hall", "HallURL", c.hallUrl);
  c.roomPictureBase = ini.readString("Hall", "RoomPictureBase", c.roomPictureBase);
  c.chatFilter = ini.readString("Hall", "ChatFilter", c.chatFilter);
  c.bitrateUnit = ini.readInteger("Hall", "BitrateUnit", c.bitrateUnit);
  c.maxRooms = ini.readInteger("Hall", "MaxRooms", c.maxRooms);
  c.allowGuests = ini.readBool("Hall", "AllowGuests", c.allowGuests);

  c.mediaServers = ini.readString("Media", "Servers", c.mediaServers);
  c.weekStars = parseStars(ini.readString("Stars", "Week"));
  c.monthStars = parseStars(ini.readString("Stars", "Month"));
  // The castle is enabled by the section's presence alone; Kind keeps only its low two bits, so 6
  // becomes 2.
  c.castle.enabled = ini.hasSection("Castle");
  c.castle.kind = static_cast<std::uint8_t>(ini.readInteger("Castle", "Kind", 0) & 3);
  c.castle.value = ini.readInteger("Castle", "Value", 0);
  c.castle.kingId = ini.readInteger("Castle", "King", 0);
  c.castle.queenId = ini.readInteger("Castle", "Queen", 0);
  c.castle.troops = ini.readInteger("Castle", "Troops", 0);
  // Limits and gifts come last, each starting from the defaults already in c.
  readLimits(ini, c.limits);
  readGifts(ini, c.gifts);
  return c;
}

}  // namespace server
