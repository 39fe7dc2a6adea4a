/*
 * Provides the operator's control channel over a Unix socket. The constructor refuses a path that
 * is not a socket or on which a server still answers, then binds and listens, and starts a thread
 * whose serve loop accepts and answers one connection at a time. answer checks the peer's uid,
 * reads one bounded line, parses it and writes the handler's answer plus a newline. The destructor
 * sets stopping_, joins the thread, then closes and unlinks the socket. sendControlCommand is the
 * client side: it writes one line and reads until the server closes.
 */
#include "server/control_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace server {

namespace {

// readLine checks this only after a read that brought no newline, so a line whose newline arrives
// in the same 256-byte read that crosses the limit is still returned.
constexpr std::size_t kMaxLineBytes = 1024;
// Applied to each accepted connection, so a silent peer holds the single serve thread for at most
// about this long per blocking receive or send.
constexpr int kIoTimeoutMs = 2000;
// Bounds how long serve takes to notice stopping_ while no connection comes in.
constexpr int kAcceptPollMs = 200;
constexpr std::uint32_t kDefaultWebGames = 10;
constexpr std::uint32_t kMaxWebGames = 100;
// An answer of several lines (web-games) is read to the end, up to this.
constexpr std::size_t kMaxAnswerBytes = 64 * 1024;

// Closes a descriptor on every path.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Hands the descriptor over so the destructor no longer closes it.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

sockaddr_un addressOf(const std::filesystem::path& path) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  const std::string text = path.string();
  // The address is zero-initialised and only the path's bytes are copied, so one byte of sun_path
  // must stay free for the terminating zero.
  if (text.empty() || text.size() >= sizeof a.sun_path) {
    throw std::runtime_error("control socket path is empty or longer than " +
                             std::to_string(sizeof a.sun_path - 1) + " bytes: " + text +
                             " (set ControlSocket= to a shorter path)");
  }
  std::memcpy(a.sun_path, text.data(), text.size());
  return a;
}

void setTimeouts(int fd) {
  // Splits milliseconds into seconds and microseconds: 2000 gives {2, 0}, and 2500 would give {2,
  // 500000}.
  timeval t{kIoTimeoutMs / 1000, (kIoTimeoutMs % 1000) * 1000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
}

// One line without its end, at most kMaxLineBytes; none when the peer sends more or stops.
std::optional<std::string> readLine(int fd) {
  std::string line;
  char buffer[256];
  for (;;) {
    ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    // An unterminated line is returned only on an orderly close; an error, a timeout or a close
    // before any byte gives none.
    if (got <= 0) return got == 0 && !line.empty() ? std::optional(line) : std::nullopt;
    line.append(buffer, static_cast<std::size_t>(got));
    // Bytes after the first newline are dropped, since a connection carries one command.
    if (auto end = line.find('\n'); end != std::string::npos) {
      line.resize(end);
      // A trailing CR is removed so that lines ending in CRLF parse the same.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    if (line.size() > kMaxLineBytes) return std::nullopt;
  }
}

void writeAll(int fd, const std::string& text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE; on an error or
    // timeout the rest is silently not sent.
    ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

bool someoneListens(const sockaddr_un& address) {
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  // Only a successful connect counts as a live server; a leftover socket file refuses the
  // connection.
  return fd.get() >= 0 &&
         ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

}  // namespace

std::optional<ControlCommand> parseControlCommand(std::string_view line, std::string& error) {
  for (char c : line) {
    // Bytes are compared as unsigned, so tab and other bytes below 0x20 are refused while bytes
    // from 0x80 up, such as UTF-8, pass.
    if (static_cast<unsigned char>(c) < 0x20) {
      error = "control characters are not allowed";
      return std::nullopt;
    }
  }
  auto space = line.find(' ');
  std::string_view verb = line.substr(0, space);
  // Without a space, rest is empty: "restart-notice" alone gets an empty reason, and
  // "room-changed" alone fails to parse.
  std::string_view rest = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
  ControlCommand command;
  if (verb == "restart-notice") {
    command.kind = ControlCommand::Kind::RestartNotice;
    command.reason = std::string(rest);
    return command;
  }
  if (verb == "room-changed") {
    std::uint32_t id = 0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), id);
    // "room-changed 12x" stops before x and fails the end check, "room-changed 0" is refused, and
    // a number beyond 32 bits fails with result_out_of_range.
    if (ec != std::errc() || end != rest.data() + rest.size() || id == 0) {
      error = "room-changed needs a room id";
      return std::nullopt;
    }
    command.kind = ControlCommand::Kind::RoomChanged;
    command.roomId = id;
    return command;
  }
  if (verb == "web-games") {
    std::uint32_t count = kDefaultWebGames;
    // "web-games" and "web-games " both leave rest empty and take the default of 10; "web-games
    // 101" is refused.
    if (!rest.empty()) {
      auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), count);
      if (ec != std::errc() || end != rest.data() + rest.size() || count == 0 ||
          count > kMaxWebGames) {
        error = "web-games takes a count from 1 to " + std::to_string(kMaxWebGames);
        return std::nullopt;
      }
    }
    command.kind = ControlCommand::Kind::WebGames;
    command.count = count;
    return command;
  }
  error = "unknown command (restart-notice [REASON], room-changed ID, web-games [N])";
  return std::nullopt;
}

std::filesystem::path defaultControlSocket(const std::filesystem::path& database) {
  std::filesystem::path folder = database.parent_path();
  // "data/rooms.db" gives "data/roomserver.control"; a bare "rooms.db" gives
  // "./roomserver.control".
  return (folder.empty() ? std::filesystem::path(".") : folder) / "roomserver.control";
}

ControlSocket::ControlSocket(std::filesystem::path path, Handler handler, ServerLog& log)
    : path_(std::move(path)), handler_(std::move(handler)), log_(log) {
  // Built first, so a path that is too long throws before anything on disk is touched.
  const sockaddr_un address = addressOf(path_);
  struct stat st {};
  // lstat does not follow a symbolic link, so a link at the path counts as not being a socket.
  if (::lstat(path_.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      throw std::runtime_error(path_.string() + " exists and is not a socket: move it away");
    }
    if (someoneListens(address)) {
      throw std::runtime_error("another server listens on " + path_.string());
    }
    ::unlink(path_.c_str());  // left behind by a server that did not stop cleanly
  }
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) throw std::runtime_error(std::string("control socket: ") + std::strerror(errno));
  // Created with no access for group and others: there is no moment it is open to them.
  mode_t before = ::umask(0177);
  int bound = ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  int bindError = errno;
  ::umask(before);
  if (bound != 0) {
    throw std::runtime_error("cannot create the control socket " + path_.string() + ": " +
                             std::strerror(bindError));
  }
  // The destructor does not run when the constructor throws, so the socket file is unlinked here
  // by hand; Fd closes the descriptor.
  if (::chmod(path_.c_str(), 0600) != 0 || ::listen(fd.get(), 4) != 0) {
    int e = errno;
    ::unlink(path_.c_str());
    throw std::runtime_error("control socket " + path_.string() + ": " + std::strerror(e));
  }
  // Released only after every step succeeded, so each throw above still closes the socket.
  listenFd_ = fd.release();
  // Started last, because serve reads listenFd_.
  thread_ = std::thread([this] { serve(); });
  log_.info("operator commands on " + path_.string());
}

ControlSocket::~ControlSocket() {
  // serve sees the flag between connections, so the wait can also cover one answer in progress:
  // its I/O timeouts plus the handler.
  stopping_.store(true);
  if (thread_.joinable()) thread_.join();
  ::close(listenFd_);
  ::unlink(path_.c_str());
}

void ControlSocket::serve() {
  while (!stopping_.load()) {
    pollfd p{listenFd_, POLLIN, 0};
    // A timeout or an interrupted poll returns to the stopping_ check.
    if (::poll(&p, 1, kAcceptPollMs) <= 0) continue;
    Fd client(::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC));
    // The answer runs on this thread, so connections are served strictly one after another.
    if (client.get() >= 0) answer(client.get());
  }
}

void ControlSocket::answer(int fd) {
  // The file mode keeps others out; the peer's user is checked as well, so a socket
  // handed on or a mode changed by mistake does not open the server.
  ucred peer{};
  socklen_t size = sizeof peer;
  // Only the server's own effective user or root passes; a failed getsockopt is refused as well.
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
      (peer.uid != ::geteuid() && peer.uid != 0)) {
    log_.error("operator command refused: peer uid " + std::to_string(peer.uid));
    return;
  }
  setTimeouts(fd);
  auto line = readLine(fd);
  if (!line) {
    // A line that is too long, a timeout and a close without data all get this same answer.
    writeAll(fd, "error: send one command line of at most 1024 bytes\n");
    return;
  }
  std::string error;
  auto command = parseControlCommand(*line, error);
  if (!command) {
    writeAll(fd, "error: " + error + "\n");
    return;
  }
  // The handler may block while it waits for the loop; the connection closes when client leaves
  // scope in serve.
  writeAll(fd, handler_(*command) + "\n");
}

std::string sendControlCommand(const std::filesystem::path& socketPath, const std::string& line) {
  const sockaddr_un address = addressOf(socketPath);
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0 ||
      ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    throw std::runtime_error("no running server answers on " + socketPath.string() + " (" +
                             std::strerror(errno) +
                             "): start it, or give the ControlSocket path of its configuration");
  }
  // The server waits for its loop for up to a few seconds.
  timeval t{10, 0};
  ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
  writeAll(fd.get(), line + "\n");
  // The server closes the connection after its answer.
  std::string answer;
  char buffer[1024];
  for (;;) {
    ssize_t got = ::recv(fd.get(), buffer, sizeof buffer, 0);
    // Reading ends at a close, an error or a timeout, or once the answer passes 64 KiB.
    if (got <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(got));
    if (answer.size() > kMaxAnswerBytes) break;
  }
  if (answer.empty())
    throw std::runtime_error("the server gave no answer on " + socketPath.string());
  // Only the final newline is removed; the inner ones, which separate web-games lines, stay.
  if (answer.back() == '\n') answer.pop_back();
  return answer;
}

}  // namespace server
