#pragma once
// The SOCKS5 side of the UDP socket (RFC 1928, user/password of RFC 1929): the control
// connection's handshake up to the UDP association, and the header of relayed datagrams.
// Every wait on the proxy has a time limit; replies are read to their exact length however
// the proxy splits them; every address type a proxy may name is read.

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace net {

struct ProxyInfo {
  bool enabled = false;
  std::string host;  // dotted IPv4 address
  std::uint16_t proxyPort = 0;
  std::string user;
  std::string password;
  // Longest wait for the connection and for each reply of the handshake.
  int timeoutMs = 5000;
};

namespace socks5 {

// Connects `controlFd` (opened here when -1) to the proxy and asks it to relay the UDP
// socket at localIp:localPort (network order, host order). Returns the relay's address.
// Failures close `controlFd` and throw std::runtime_error with the proxy's texts, carrying
// the system error code (ETIMEDOUT when the proxy kept silent too long).
sockaddr_in associate(int& controlFd, const ProxyInfo& proxy, std::uint32_t localIp,
                      std::uint16_t localPort);

// The header in front of a relayed datagram.
struct RelayedSender {
  std::uint32_t ip = 0;  // network order
  std::uint16_t port = 0;
  std::size_t headerBytes = 0;
};

// Reads the header of a datagram from the relay. False for a datagram to refuse: too
// short, a fragment of a larger one (the fragment number is not 0), or a sender that has
// no IPv4 address (a name, or IPv6 other than a mapped IPv4 address).
bool readRelayHeader(const std::uint8_t* data, std::size_t len, RelayedSender& sender);

// The longest header a relay can put in front of a datagram (a 255-byte name).
constexpr std::size_t kMaxRelayHeaderBytes = 4 + 1 + 255 + 2;
// The header this socket puts in front of what it sends (an IPv4 destination).
constexpr std::size_t kIPv4HeaderBytes = 10;

}  // namespace socks5
}  // namespace net
