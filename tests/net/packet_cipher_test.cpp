/*
 * Tests PacketCipher, which enciphers messages with TEA under the service's packet key, and the
 * base TEA helpers it rests on. The size table shows the body rounded up to a multiple of eight
 * bytes with a four-byte trailer after it. Per the refusal cases, decrypt checks that trailer's
 * stored length against the body and throws CipherError on anything malformed. tryDecrypt reports
 * the same cases by returning false. A last test runs encrypt and decrypt on one shared cipher
 * from four threads.
 */
#include "net/packet_cipher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/tea.h"
#include "config/keys.h"

namespace net {
namespace {

std::vector<std::uint8_t> fromHex(const std::string& hex) {
  std::vector<std::uint8_t> out;
  // The bound `i + 1 < hex.size()` reads only whole digit pairs, so an odd trailing digit is
  // dropped.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(std::uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return out;
}

std::vector<std::uint8_t> counting(std::size_t n) {
  std::vector<std::uint8_t> v(n);
  // Bytes run 1, 2, 3 and so on, wrapping past 255, so the 65535-byte case repeats the pattern.
  for (std::size_t i = 0; i < n; ++i) v[i] = std::uint8_t(i + 1);
  return v;
}

TEST(Tea, PublishedVectorForZeroKeyAndBlock) {
  std::uint8_t block[8] = {};
  base::teaEncipherBlock({0, 0, 0, 0}, block);
  // y = 0x41ea3a0a, z = 0x94baa940, little-endian.
  EXPECT_EQ(std::vector<std::uint8_t>(block, block + 8), fromHex("0a3aea4140a9ba94"));
  base::teaDecipherBlock({0, 0, 0, 0}, block);
  EXPECT_EQ(std::vector<std::uint8_t>(block, block + 8), std::vector<std::uint8_t>(8, 0));
}

TEST(Tea, KeyNeedsSixteenBytesAndIgnoresTheRest) {
  EXPECT_THROW(base::teaKeyFromText("short"), std::invalid_argument);
  EXPECT_EQ(base::teaKeyFromText("0123456789abcdefXYZ"), base::teaKeyFromText("0123456789abcdef"));
  // The first key word is read little-endian, so bytes 01 02 03 04 give 0x04030201.
  EXPECT_EQ(base::teaKeyFromText("\x01\x02\x03\x04"
                                 "567890123456")[0],
            0x04030201u);
}

TEST(PacketCipher, EnciphersWithTheServiceKeyAsPeersDo) {
  // Bytes 1..26 enciphered under the default key by an independent implementation.
  PacketCipher cipher(config::Keys{}.packetKey);
  const auto expected =
      fromHex("6e20f24074ad9280b4aee230a0eaa9e1350413787e1ccfc00020eee5183d7e911a000000");
  EXPECT_EQ(cipher.encrypt(counting(26)), expected);
  EXPECT_EQ(cipher.decrypt(expected), counting(26));
}

TEST(PacketCipher, SizesOfTheEncipheredForm) {
  PacketCipher cipher(config::Keys{}.packetKey);
  // For example, 26 bytes round up to 32 and the trailer adds 4, giving 36; an empty message is
  // the trailer alone.
  const std::vector<std::pair<std::size_t, std::size_t>> sizes = {
      {0, 4}, {1, 12}, {8, 12}, {24, 28}, {26, 36}, {800, 804}, {65535, 65540}};
  for (auto [len, enciphered] : sizes) {
    auto e = cipher.encrypt(counting(len));
    EXPECT_EQ(e.size(), enciphered) << len;
    EXPECT_EQ(PacketCipher::encipheredSize(len), enciphered);
    EXPECT_EQ(cipher.decrypt(e), counting(len)) << len;
  }
}

TEST(PacketCipher, RefusesWhatIsNotAnEncipheredMessage) {
  PacketCipher cipher(config::Keys{}.packetKey);
  auto good = cipher.encrypt(counting(26));
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  auto longTrailer = good;
  // Index 32 is the first trailer byte, just past the 32-byte body.
  longTrailer[32] = 33;  // says 33 bytes, body has 32
  std::vector<Case> cases = {
      {"35 bytes", std::vector<std::uint8_t>(good.begin(), good.begin() + 35)},
      {"empty", {}},
      {"three bytes", {1, 2, 3}},
      {"stored length beyond the body", longTrailer},
      {"huge stored length", {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const auto& c : cases) {
    try {
      cipher.decrypt(c.bytes);
      ADD_FAILURE() << c.what << " was accepted";
    } catch (const CipherError& e) {
      // Every malformed case must give this same message.
      EXPECT_STREQ(e.what(), "Invalid data size!") << c.what;
    }
    std::vector<std::uint8_t> out;
    EXPECT_FALSE(cipher.tryDecrypt(c.bytes, out)) << c.what;
  }
  // A stored length shorter than the body is the service's own padding rule: accepted.
  auto shortTrailer = good;
  // A stored length of 20 keeps only the first 20 deciphered bytes.
  shortTrailer[32] = 20;
  EXPECT_EQ(cipher.decrypt(shortTrailer), counting(20));
}

TEST(PacketCipher, ConcurrentCallsNeverInterleave) {
  PacketCipher cipher(config::Keys{}.packetKey);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        auto m = counting(std::size_t(1 + (i * 7 + t * 13) % 300));
        // Tagging the first byte with the thread index makes any mix-up between threads show as a
        // mismatch.
        m[0] = std::uint8_t(t);
        if (cipher.decrypt(cipher.encrypt(m)) != m) ++failures;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
}  // namespace net
