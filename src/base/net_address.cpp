/*
 * Formats and resolves IPv4 addresses held in network byte order, and picks a hardware address
 * from a folder of interface folders. resolveHost takes a dotted literal as it stands before
 * asking the resolver. adapterAddress lists the interface folders, sorts them by name, skips
 * loopback ones and returns the first whose address file holds a well-formed, nonzero hardware
 * address.
 */
#include "base/net_address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

#include "base/hex.h"
#include "base/text.h"

namespace base {
namespace {

constexpr int kLoopbackLinkType = 772;  // ARPHRD_LOOPBACK

struct AddrInfoFree {
  void operator()(addrinfo* info) const { freeaddrinfo(info); }
};

// A missing or unreadable file leaves the line empty, so callers get an empty string rather than
// an error.
std::string readFirstLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return std::string(trimBlanks(line));
}

// An interface counts as loopback by the name "lo" or by its type file; a missing or non-numeric
// type file gives false.
bool isLoopback(const std::filesystem::path& interfaceDir) {
  if (interfaceDir.filename() == "lo") return true;
  auto type = parseInteger(readFirstLine(interfaceDir / "type"));
  return type && *type == kLoopbackLinkType;
}

// "aa:bb:cc:dd:ee:ff" → "AABBCCDDEEFF"; empty for any other shape or all zeros.
std::string macDigits(std::string_view text) {
  if (text.size() != 17) return {};
  std::string digits;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Positions 2, 5, 8, 11 and 14 must hold colons and the other twelve hexadecimal digits; a to
    // f are raised to uppercase, while digits and A to F sort below 'a' and pass unchanged.
    if (i % 3 == 2) {
      if (text[i] != ':') return {};
      continue;
    }
    if (hexDigitValue(text[i]) < 0) return {};
    digits.push_back(static_cast<char>(text[i] >= 'a' ? text[i] - 'a' + 'A' : text[i]));
  }
  if (digits.find_first_not_of('0') == std::string::npos) return {};
  return digits;
}

}  // namespace

std::string ipToText(std::uint32_t ipNetworkOrder) {
  auto b = reinterpret_cast<const unsigned char*>(&ipNetworkOrder);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
  return buf;
}

std::string maskedIpText(std::uint32_t ipNetworkOrder) {
  auto b = reinterpret_cast<const unsigned char*>(&ipNetworkOrder);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%u.%u.%u.*", b[0], b[1], b[2]);
  return buf;
}

std::uint32_t resolveHost(std::string_view host) {
  // Embedded zero bytes would silently shorten the name the resolver sees.
  if (host.empty() || host.find('\0') != std::string_view::npos) return 0;
  std::string name(host);
  in_addr literal{};
  if (inet_pton(AF_INET, name.c_str(), &literal) == 1) return literal.s_addr;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Asking for datagram sockets alone keeps the resolver from listing each address once per socket
  // type.
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* raw = nullptr;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &raw) != 0 || raw == nullptr) return 0;
  std::unique_ptr<addrinfo, AddrInfoFree> list(raw);
  for (addrinfo* it = list.get(); it != nullptr; it = it->ai_next) {
    if (it->ai_family == AF_INET && it->ai_addr != nullptr) {
      return reinterpret_cast<const sockaddr_in*>(it->ai_addr)->sin_addr.s_addr;
    }
  }
  return 0;
}

std::string adapterAddress(const std::filesystem::path& sysClassNet) {
  std::error_code ec;
  std::vector<std::filesystem::path> interfaces;
  // An error while listing ends the loop and keeps the interfaces already seen; a missing folder
  // gives none and so an empty result.
  for (auto it = std::filesystem::directory_iterator(sysClassNet, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    interfaces.push_back(it->path());
  }
  // Sorting by name makes the choice independent of directory order, so eth0 is tried before
  // wlan0.
  std::sort(interfaces.begin(), interfaces.end(),
            [](const auto& a, const auto& b) { return a.filename() < b.filename(); });
  for (const auto& dir : interfaces) {
    if (isLoopback(dir)) continue;
    // Tunnels and some virtual links report no address or zeros: the next one may have one.
    std::string digits = macDigits(readFirstLine(dir / "address"));
    if (!digits.empty()) return digits;
  }
  return {};
}

}  // namespace base
