/*
 * Sets up a SOCKS5 UDP association through a proxy given as an IPv4 literal and parses the header
 * the proxy puts on relayed datagrams. `associate` runs the control conversation on a non-blocking
 * TCP socket: connect with a deadline, negotiate a method, authenticate by user name and password
 * when one is set, then send the associate request. From the reply it derives an IPv4 relay
 * address. Every wait goes through `poll` with a deadline. Any failure closes the control socket,
 * sets it to -1 and throws `std::runtime_error` carrying an errno-style code.
 */
#include "net/socks5.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/net_address.h"
#include "base/text.h"

namespace net::socks5 {
namespace {

using Deadline = std::chrono::steady_clock::time_point;

// SOCKS5 address type codes for IPv4, domain name and IPv6.
constexpr std::uint8_t kAddrIPv4 = 1;
constexpr std::uint8_t kAddrName = 3;
constexpr std::uint8_t kAddrIPv6 = 4;

// Closing and resetting the descriptor before throwing leaves callers holding -1, never a stale
// descriptor.
[[noreturn]] void fail(int& fd, const char* format, int code) {
  if (fd >= 0) ::close(fd);
  fd = -1;
  char text[256];
  std::snprintf(text, sizeof text, format, code);
  throw std::runtime_error(text);
}

int msLeft(Deadline deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  // Clamped at zero: a negative timeout would make `poll` wait forever, while zero returns at once
  // and yields ETIMEDOUT.
  return int(std::max<std::int64_t>(0, left.count()));
}

// Waits for `events` on fd until the deadline; false with errno set otherwise.
bool waitFor(int fd, short events, Deadline deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int r = ::poll(&p, 1, msLeft(deadline));
    // Readiness includes error and hang-up events; the following send or recv reports those.
    if (r > 0) return true;
    if (r == 0) {
      errno = ETIMEDOUT;
      return false;
    }
    // An interrupted poll is retried with the time remaining to the same deadline.
    if (errno != EINTR) return false;
  }
}

bool sendAll(int fd, const std::vector<std::uint8_t>& bytes, Deadline deadline) {
  for (std::size_t sent = 0; sent < bytes.size();) {
    if (!waitFor(fd, POLLOUT, deadline)) return false;
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE.
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += std::size_t(n);
    } else if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
      return false;
    }
  }
  return true;
}

// Exactly `len` bytes, however many reads the proxy's reply takes.
bool readExactly(int fd, std::uint8_t* out, std::size_t len, Deadline deadline) {
  for (std::size_t got = 0; got < len;) {
    if (!waitFor(fd, POLLIN, deadline)) return false;
    const ssize_t n = ::recv(fd, out + got, len - got, 0);
    if (n > 0) {
      got += std::size_t(n);
    } else if (n == 0) {
      // A close before the full reply becomes ECONNRESET, so the error text carries a non-zero
      // code.
      errno = ECONNRESET;
      return false;
    } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
      return false;
    }
  }
  return true;
}

// Sends a request and reads a reply of `replyLen` bytes, each within the time limit.
bool exchange(int fd, const std::vector<std::uint8_t>& request, std::uint8_t* reply,
              std::size_t replyLen, int timeoutMs) {
  const auto limit = std::chrono::milliseconds(timeoutMs);
  // Sending and reading each get the full timeout, so one exchange may take up to twice
  // `timeoutMs`.
  return sendAll(fd, request, std::chrono::steady_clock::now() + limit) &&
         readExactly(fd, reply, replyLen, std::chrono::steady_clock::now() + limit);
}

void connectWithin(int& fd, const ProxyInfo& proxy) {
  constexpr const char* kText = "无法连接到代理服务器，错误码是%d";
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(proxy.proxyPort);
  // The proxy host must be a dotted IPv4 literal; no name lookup happens here.
  if (::inet_pton(AF_INET, proxy.host.c_str(), &addr.sin_addr) != 1) fail(fd, kText, EINVAL);
  fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) fail(fd, kText, errno);
  // A non-blocking connect may finish at once; otherwise EINPROGRESS means completion is awaited
  // below.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return;
  if (errno != EINPROGRESS) fail(fd, kText, errno);
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(proxy.timeoutMs);
  if (!waitFor(fd, POLLOUT, deadline)) fail(fd, kText, errno);
  int error = 0;
  socklen_t size = sizeof error;
  // Writability only says the connect finished; SO_ERROR tells whether it succeeded.
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
  if (error != 0) fail(fd, kText, error);
}

void authenticate(int& fd, const ProxyInfo& proxy) {
  constexpr const char* kText = "代理服务器身份验证失败!错误码是%d";
  std::uint8_t reply[2];
  const std::string user(base::trimBlanks(proxy.user));
  if (user.empty()) {
    // Version 5 offering the single method 0, no authentication; the proxy must choose it.
    if (!exchange(fd, {5, 1, 0}, reply, 2, proxy.timeoutMs)) fail(fd, kText, errno);
    if (reply[1] != 0) fail(fd, kText, EACCES);
    return;
  }
  // Offers no authentication and user name/password, but only a proxy choosing method 2 is
  // accepted; choosing 0 also fails with EACCES.
  if (!exchange(fd, {5, 2, 0, 2}, reply, 2, proxy.timeoutMs)) fail(fd, kText, errno);
  if (reply[1] != 2) fail(fd, kText, EACCES);
  // Names and passwords longer than a length byte can say are cut, as they always were.
  const std::string& password = proxy.password;
  const std::size_t userLen = std::min<std::size_t>(user.size(), 255);
  const std::size_t passLen = std::min<std::size_t>(password.size(), 255);
  // User name/password request: version 1, then each field prefixed by its length. Example: user
  // "ab", password "xyz" gives {1, 2, 'a', 'b', 3, 'x', 'y', 'z'}.
  std::vector<std::uint8_t> auth{1, std::uint8_t(userLen)};
  auth.insert(auth.end(), user.begin(), user.begin() + std::ptrdiff_t(userLen));
  auth.push_back(std::uint8_t(passLen));
  auth.insert(auth.end(), password.begin(), password.begin() + std::ptrdiff_t(passLen));
  if (!exchange(fd, auth, reply, 2, proxy.timeoutMs)) fail(fd, kText, errno);
  if (reply[1] != 0) fail(fd, kText, EACCES);
}

bool isMappedIPv4(const std::uint8_t* a) {
  // The ::ffff:0:0/96 prefix of an IPv4 address carried in IPv6 form.
  static const std::uint8_t prefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  return std::memcmp(a, prefix, 12) == 0;
}

bool isUnspecifiedIPv6(const std::uint8_t* a) {
  return std::all_of(a, a + 16, [](std::uint8_t b) { return b == 0; });
}

}  // namespace

sockaddr_in associate(int& controlFd, const ProxyInfo& proxy, std::uint32_t localIp,
                      std::uint16_t localPort) {
  // A connection is opened only when none is passed in; authentication runs on every call.
  if (controlFd < 0) connectWithin(controlFd, proxy);
  authenticate(controlFd, proxy);

  constexpr const char* kText = "代理服务器不支持UDP!错误码是%d";
  std::vector<std::uint8_t> request{5, 3, 0, kAddrIPv4};
  // The address bytes go out as they lie in memory, whereas the port is converted to big-endian.
  const auto* a = reinterpret_cast<const std::uint8_t*>(&localIp);
  request.insert(request.end(), a, a + 4);
  request.resize(request.size() + 2);
  base::storeBe16(request.data() + request.size() - 2, localPort);
  // Version, answer, reserved, address type; then the address, whose length the type
  // tells, and the port.
  std::uint8_t head[4];
  if (!exchange(controlFd, request, head, sizeof head, proxy.timeoutMs))
    fail(controlFd, kText, errno);
  // The version must be 5 and the reply code 0, success.
  if (head[0] != 5 || head[1] != 0) fail(controlFd, kText, ECONNREFUSED);
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(proxy.timeoutMs);
  // Large enough for any name, whose length is a single byte.
  std::uint8_t address[255];
  std::size_t addressLen = 0;
  if (head[3] == kAddrIPv4) {
    addressLen = 4;
  } else if (head[3] == kAddrIPv6) {
    addressLen = 16;
  } else if (head[3] == kAddrName) {
    std::uint8_t n = 0;
    if (!readExactly(controlFd, &n, 1, deadline)) fail(controlFd, kText, errno);
    addressLen = n;
  } else {
    fail(controlFd, kText, EPROTO);
  }
  std::uint8_t port[2];
  if (!readExactly(controlFd, address, addressLen, deadline) ||
      !readExactly(controlFd, port, 2, deadline))
    fail(controlFd, kText, errno);

  sockaddr_in relay{};
  relay.sin_family = AF_INET;
  relay.sin_port = htons(base::loadBe16(port));
  if (head[3] == kAddrIPv4) {
    std::memcpy(&relay.sin_addr.s_addr, address, 4);
  } else if (head[3] == kAddrName) {
    // A name is resolved here; a result of 0 counts as failure.
    relay.sin_addr.s_addr =
        base::resolveHost(std::string_view(reinterpret_cast<const char*>(address), addressLen));
    if (relay.sin_addr.s_addr == 0) fail(controlFd, kText, EADDRNOTAVAIL);
  } else if (isMappedIPv4(address)) {
    // The last four bytes of a mapped address are the IPv4 address; an all-zero IPv6 address
    // leaves `s_addr` at zero and falls to the any-address case.
    std::memcpy(&relay.sin_addr.s_addr, address + 12, 4);
  } else if (!isUnspecifiedIPv6(address)) {
    // A relay only on IPv6 cannot be reached from this IPv4 socket.
    fail(controlFd, kText, EAFNOSUPPORT);
  }
  // A relay that answers with the any-address means "the proxy's own address".
  if (relay.sin_addr.s_addr == htonl(INADDR_ANY))
    ::inet_pton(AF_INET, proxy.host.c_str(), &relay.sin_addr);
  return relay;
}

// Accepts only unfragmented datagrams (fragment byte 0) whose sender is IPv4 or IPv4-mapped IPv6.
// It stores the address in network byte order and the port in host order. `headerBytes` (10 or 22)
// marks where the payload begins.
bool readRelayHeader(const std::uint8_t* data, std::size_t len, RelayedSender& sender) {
  // Reserved (2 bytes), fragment number, address type; then address and port.
  if (len < 4 || data[2] != 0) return false;
  const std::uint8_t* ipBytes = nullptr;
  if (data[3] == kAddrIPv4 && len >= 4 + 4 + 2) {
    ipBytes = data + 4;
    sender.headerBytes = 4 + 4 + 2;
  } else if (data[3] == kAddrIPv6 && len >= 4 + 16 + 2 && isMappedIPv4(data + 4)) {
    ipBytes = data + 4 + 12;
    sender.headerBytes = 4 + 16 + 2;
  } else {
    // Too short, a name, IPv6 proper or an unknown type: not a sender this socket can
    // answer.
    return false;
  }
  std::memcpy(&sender.ip, ipBytes, 4);
  sender.port = base::loadBe16(data + sender.headerBytes - 2);
  return true;
}

}  // namespace net::socks5
