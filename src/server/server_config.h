#pragma once
// The server's settings, read from an INI file. Every value has a default that runs a
// local server on loopback.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "proto/hall_records.h"
#include "server/server_log.h"
#include "base/token_bucket.h"

namespace server {

struct CastleState {
  bool enabled = false;
  std::uint8_t kind = 0;  // 0..3
  std::int32_t value = 0;
  std::int32_t kingId = 0;
  std::int32_t queenId = 0;
  std::int32_t troops = 0;
};

// How much one address or one user id may ask for, and the caps that keep every table and
// queue bounded. A burst of 0 turns that limit off.
struct ServerLimits {
  base::BucketRule loginPerAddress{20, 3000};      // 20 at once, then one every 3 s
  base::BucketRule loginPerUser{6, 10000};
  base::BucketRule registerPerAddress{5, 60000};
  base::BucketRule guestPerAddress{10, 6000};
  base::BucketRule roomPasswordPerAddress{10, 6000};
  base::BucketRule roomPasswordPerUser{6, 10000};
  base::BucketRule webGamePerAddress{30, 2000};
  base::BucketRule webGamePerUser{10, 6000};
  // Opening the personal-details page checks the password as a login does.
  base::BucketRule profilePerUser{6, 10000};
  std::size_t bucketKeys = 65536;          // per limit: addresses or ids remembered
  std::size_t guestsTotal = 5000;
  std::size_t guestsPerAddress = 30;
  std::size_t inboundQueue = 8192;         // messages of live sessions waiting for dispatch
  std::size_t inboundUnauthenticated = 512;  // probes, logins, registrations waiting
  std::size_t inboundUnauthenticatedPerAddress = 16;  // of those, from one address
  std::size_t hashQueue = 64;              // password jobs waiting for a worker
  int hashThreads = 2;
};

// One lucky-gift prize: each lucky gift sent wins `multiple` times its price back with
// `perMillion` chances in a million.
struct LuckyOdds {
  std::int32_t multiple = 0;
  std::int32_t perMillion = 0;
  bool operator==(const LuckyOdds&) const = default;
};

// What gifts, seals, horns and exchanges cost and how the server draws lucky gifts.
struct GiftRules {
  std::uint64_t seed = 0;  // of the lucky draws; 0: a fresh one from the system at start
  std::vector<LuckyOdds> luckyOdds{{500, 20}, {50, 1000}, {10, 20000}};
  std::int32_t fireworksPercent = 100;  // each eligible member's chance of a share
  std::int32_t minIntervalMs = 200;     // between two gifts of one sender
  std::int64_t luxuryCoins = 1000;      // a gift worth this goes on the room's strip
  std::int64_t privateMicCoins = 5000;  // a gift worth this opens a confirm-first private mic
  std::size_t luxuryShown = 20;         // luxury gifts the strip carries
  std::int32_t hornPrice = 100;
  std::int32_t bigHornPrice = 500;
  std::int32_t clearSealPrice = 10000;  // the price the client's question names
  std::int32_t exchangeMinimum = 100;   // points
  std::int32_t exchangeCoinsPerHundred = 100;  // coins for 100 points
};

struct ServerConfig {
  std::string bindAddress = "127.0.0.1";
  // The address clients are told for the room servers; empty = the bind address.
  std::string publicAddress;
  std::uint16_t hallPort = 23456;
  // Ports of lines 1, 2, 3.
  std::vector<std::uint16_t> roomPorts{20011, 20022, 20033};
  std::filesystem::path database = "roomserver.db";
  // The operator's Unix socket (control_socket.h); empty = none. The file's default is
  // "roomserver.control" beside the database.
  std::filesystem::path controlSocket;
  LogLevel logLevel = LogLevel::Info;

  std::string hallUrl = "http://127.0.0.1:8080/hall.html";
  std::string roomPictureBase = "http://127.0.0.1:8080/room/";
  std::string chatFilter;
  std::int32_t bitrateUnit = 15;
  std::int32_t maxRooms = 3;
  bool allowGuests = true;

  std::string mediaServers = "127.0.0.1";
  // Loopback port of the media gate that answers the RTMP server's publish and play
  // callbacks (media_gate.h); 0: no gate.
  std::uint16_t mediaGatePort = 0;
  // Loopback port of the personal-details page (hall/profile_page.h), which the site's web
  // server proxies under /profile; 0: no page.
  std::uint16_t profilePort = 0;
  std::vector<proto::StarPair> weekStars;
  std::vector<proto::StarPair> monthStars;
  CastleState castle;

  std::uint32_t hallTimeoutMs = 210000;    // users send a keep-alive every 30 s
  std::uint32_t guestIdleMs = 3600000;     // guests send none: idle time outside rooms
  // Room keep-alives come every 30 s; a client gives its room up after 300 s without an
  // answer, and the server forgets a silent member after as long.
  std::uint32_t roomTimeoutMs = 300000;
  std::uint32_t entryTimeoutMs = 60000;    // from the hall's room entry to the join
  int passwordIterations = 200000;         // PBKDF2 rounds for new passwords
  ServerLimits limits;
  GiftRules gifts;
};

// "500:20,50:1000" -> odds; malformed items are skipped.
std::vector<LuckyOdds> parseLuckyOdds(std::string_view text);

// Reads the file; a missing file is an error (std::runtime_error), missing keys default.
ServerConfig loadServerConfig(const std::filesystem::path& path);

// "10001:5,10002:6" -> pairs; malformed items are skipped.
std::vector<proto::StarPair> parseStars(std::string_view text);

}  // namespace server
