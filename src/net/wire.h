#pragma once
// Constants of the reliable datagram protocol. Peers rely on every one of them.

#include <cstddef>
#include <cstdint>

namespace net {

constexpr std::uint32_t kMarker = 0xFFFFFFFFu;
constexpr std::uint16_t kKindFragment = 1000;
constexpr std::uint16_t kKindAck = 1001;

constexpr std::size_t kFragmentHeaderBytes = 18;
constexpr std::size_t kFragmentDataBytes = 800;
constexpr std::size_t kAckBytes = 10;
constexpr std::size_t kMaxMessageBytes = 65535;
constexpr std::size_t kMaxDatagramBytes = 2048;  // receive buffer; longer datagrams are dropped

constexpr std::uint32_t kTimerIntervalMs = 500;
constexpr std::uint32_t kResendBaseMs = 500;  // resend when idle > sendCount * 200 + 500
constexpr std::uint32_t kResendStepMs = 200;
constexpr std::int32_t kMaxSends = 4;
constexpr std::uint32_t kPartialExpiryMs = 600000;
constexpr int kExpiryEveryTicks = 60;

constexpr std::size_t kRecentKeyLimit = 5000;  // one more is kept before the oldest goes
// A key is kept at least as long as its sender may still resend the fragment (the fourth
// transmission leaves at most about 4.2 s after the first), so that a busy receiver does
// not forget a key within that time and deliver a resent fragment twice; the hard cap
// bounds the memory this takes.
constexpr std::uint32_t kRecentKeyHoldMs = 5000;
constexpr std::size_t kRecentKeyCap = 1u << 16;
constexpr std::int32_t kMsgCounterLimit = 65530;
constexpr std::int32_t kFragIdLimit = 2147483646;

// Reassembly bounds: a partial message is opened by any datagram from anywhere. A sending
// host (an IP address, whatever its ports) keeps at most 64 messages and 2 MiB of received
// parts; all hosts together 16 MiB, held by at most 1,024 hosts.
constexpr std::size_t kMaxPartialPerHost = 64;
constexpr std::size_t kMaxPartialHostBytes = 2u << 20;
constexpr std::size_t kMaxPartialBytes = 16u << 20;
constexpr std::size_t kMaxPartialHosts = 1024;
// A partial message nothing was added to for this long cannot be finished any more (its
// sender's fourth and last transmission leaves about 3.5 s after the first), so it may
// make room for another.
constexpr std::uint32_t kPartialStaleMs = 5000;

constexpr std::size_t kPendingBuckets = 1000;

}  // namespace net
