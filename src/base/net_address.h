#pragma once
// Address helpers. IPv4 addresses are 32-bit values in network byte order, as on the wire.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace base {

// Dotted decimal text.
std::string ipToText(std::uint32_t ipNetworkOrder);

// The first three bytes in dotted decimal and "*" for the last, so lists never show a
// user's full address.
std::string maskedIpText(std::uint32_t ipNetworkOrder);

// A host name or dotted address through the system resolver (IPv4 only): the first
// address, or 0 when it cannot be resolved. Blocks while the resolver works.
std::uint32_t resolveHost(std::string_view host);

// The hardware address of the first non-loopback interface (by name) under `sysClassNet`
// that has a usable one (six bytes, not all zero), as 12 uppercase hexadecimal digits;
// empty when no interface has one.
std::string adapterAddress(const std::filesystem::path& sysClassNet = "/sys/class/net");

}  // namespace base
