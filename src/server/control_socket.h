#pragma once
// The operator's way into a running server: a Unix domain socket in the server's data
// folder, mode 0600, that only a process of the server's own user (or root) may use; no
// network port. One command per connection, one line each way:
//   restart-notice [REASON]   every room is told it restarts in ten minutes
//   room-changed ID           the room's record is read again from the database and sent
//                             to its members (after the operator edited it)
//   web-games [N]             the last N (default 10, at most 100) game results the hall
//                             received, newest first, one per line after the first
// The answer starts with "ok" or "error"; the server closes the connection after it.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "server/server_log.h"

namespace server {

struct ControlCommand {
  enum class Kind { None = 0, RestartNotice, RoomChanged, WebGames };
  Kind kind = Kind::None;
  std::string reason;       // RestartNotice; may be empty
  std::uint32_t roomId = 0;  // RoomChanged
  std::uint32_t count = 0;   // WebGames
};

// The command of one line; none with the reason in `error`.
std::optional<ControlCommand> parseControlCommand(std::string_view line, std::string& error);

// Where a server with this database listens for its operator.
std::filesystem::path defaultControlSocket(const std::filesystem::path& database);

class ControlSocket {
 public:
  // Runs on the socket's own thread; returns the answer line. It must hand the work to
  // the server's loop and wait for it there.
  using Handler = std::function<std::string(const ControlCommand&)>;

  // Binds and listens; throws std::runtime_error when the path is unusable or another
  // server answers on it.
  ControlSocket(std::filesystem::path path, Handler handler, ServerLog& log);
  ~ControlSocket();
  ControlSocket(const ControlSocket&) = delete;
  ControlSocket& operator=(const ControlSocket&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  void serve();
  void answer(int fd);

  std::filesystem::path path_;
  Handler handler_;
  ServerLog& log_;
  int listenFd_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// The operator's side: sends one command line and returns the server's answer. Throws
// std::runtime_error with what to do when no server listens there.
std::string sendControlCommand(const std::filesystem::path& socketPath, const std::string& line);

}  // namespace server
