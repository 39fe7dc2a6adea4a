#pragma once
// The server's settings, read from an INI file. Every value has a default that runs a
// local server on loopback.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "proto/hall_records.h"

namespace server {

enum class LogLevel { Error = 0, Info = 1, Debug = 2 };

struct CastleState {
  bool enabled = false;
  std::uint8_t kind = 0;  // 0..3
  std::int32_t value = 0;
  std::int32_t kingId = 0;
  std::int32_t queenId = 0;
};

struct ServerConfig {
  std::string bindAddress = "127.0.0.1";
  // The address clients are told for the room servers; empty = the bind address.
  std::string publicAddress;
  std::uint16_t hallPort = 23456;
  // Ports of lines 1, 2, 3.
  std::vector<std::uint16_t> roomPorts{20011, 20022, 20033};
  std::filesystem::path database = "roomserver.db";
  LogLevel logLevel = LogLevel::Info;

  std::string hallUrl = "http://127.0.0.1:8080/hall.html";
  std::string roomPictureBase = "http://127.0.0.1:8080/room/";
  std::string chatFilter;
  std::int32_t bitrateUnit = 15;
  std::int32_t maxRooms = 3;
  bool allowGuests = true;

  std::string mediaServers = "127.0.0.1";
  std::vector<proto::StarPair> weekStars;
  std::vector<proto::StarPair> monthStars;
  CastleState castle;

  std::uint32_t hallTimeoutMs = 210000;    // users send a keep-alive every 30 s
  std::uint32_t guestIdleMs = 3600000;     // guests send none: idle time outside rooms
  std::uint32_t roomTimeoutMs = 120000;    // room keep-alives also come every 30 s
  std::uint32_t entryTimeoutMs = 60000;    // from the hall's room entry to the join
  int passwordIterations = 200000;         // PBKDF2 rounds for new passwords
};

// Reads the file; a missing file is an error (std::runtime_error), missing keys default.
ServerConfig loadServerConfig(const std::filesystem::path& path);

// "10001:5,10002:6" -> pairs; malformed items are skipped.
std::vector<proto::StarPair> parseStars(std::string_view text);

}  // namespace server
