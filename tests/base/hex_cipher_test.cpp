/*
 * Pins the hex and cipher helpers: strict hex decoding with odd lengths, upper-case hex output
 * next to lower-case digest output, single-block AES-128 ECB, and fitting key text to 16 bytes. It
 * also covers the hex envelope that decryptHexString reads: an 8-byte length field followed by
 * whole 16-byte blocks. The round trip is checked under each service key from config::Keys.
 */
#include "base/hex_cipher.h"

#include <gtest/gtest.h>

#include "base/digest.h"
#include "base/hex.h"
#include "config/keys.h"

namespace {

// An odd digit count still decodes; for example, "4A6" ends with a lone digit that becomes byte
// 0x06. Digits of either case are accepted, and the empty text gives no bytes.
TEST(HexToBin, Table) {
  struct Case {
    const char* text;
    std::string bytes;
  } cases[] = {
      {"", ""},
      {"4A6", std::string("\x4A\x06", 2)},
      {"00ff", std::string("\x00\xFF", 2)},
      {"aBcD", "\xAB\xCD"},
      {"7", "\x07"},
  };
  for (const auto& c : cases) EXPECT_EQ(base::hexToBin(c.text), c.bytes) << c.text;
}

// A non-digit anywhere is an error, including inner or leading spaces, a trailing sign, a "0x"
// prefix and multi-byte UTF-8.
TEST(HexToBin, RefusesNonDigitsWherever) {
  for (const char* bad : {"G0", "0G", "4A 6", " 4", "4A6-", "0x10", "\xE6\x88\x91"}) {
    EXPECT_THROW(base::hexToBin(bad), base::DecodeError) << bad;
  }
}

// bytesToHex writes upper-case digits while digestToHex writes lower-case ones.
TEST(BytesToHex, UppercaseAndLowercaseDigestForms) {
  EXPECT_EQ(base::bytesToHex(std::string("\x00\x0A\xFF", 3)), "000AFF");
  EXPECT_EQ(base::digestToHex(base::md5Text("")), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(base::digestToHex(base::md5Text("abc")), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(base::digestToHex(base::md5Text("message digest")), "f96b697d7cb7938d525a2f31aaf161d0");
}

TEST(Aes128, Fips197Vector) {
  std::string key = base::hexToBin("000102030405060708090A0B0C0D0E0F");
  std::string plain = base::hexToBin("00112233445566778899AABBCCDDEEFF");
  std::string cipher = base::aes128EcbEncrypt(plain, key);
  EXPECT_EQ(base::bytesToHex(cipher), "69C4E0D86A7B0430D8CDB78070B4C55A");
  EXPECT_EQ(base::aes128EcbDecrypt(cipher, key), plain);
  // Ciphertext that is not one whole block is refused with std::invalid_argument, not DecodeError.
  EXPECT_THROW(base::aes128EcbDecrypt("short", key), std::invalid_argument);
}

// A shorter key is padded with zero bytes and a longer one keeps its first 16 bytes.
TEST(Aes128, KeyTextIsCutOrZeroPaddedTo16Bytes) {
  EXPECT_EQ(base::aes128KeyFromText("rifmel"), std::string("rifmel\0\0\0\0\0\0\0\0\0\0", 16));
  EXPECT_EQ(base::aes128KeyFromText("0123456789abcdefXYZ"), "0123456789abcdef");
}

// The first 16 hex digits are the 8-byte field. The output is the whole decrypted block, whatever
// length the field states.
TEST(DecryptHexString, DecodesAKnownBlockAndIgnoresTheLengthField) {
  std::string key = base::hexToBin("000102030405060708090A0B0C0D0E0F");
  // The length field claims 0xFFFF bytes: it is skipped, never trusted.
  std::string text =
      "FFFF000000000000"
      "69C4E0D86A7B0430D8CDB78070B4C55A";
  EXPECT_EQ(base::bytesToHex(base::decryptHexString(text, key)),
            "00112233445566778899AABBCCDDEEFF");
}

// Both size cases have a whole field but a block part of 20 or 1 bytes, which is not a multiple of
// 16. The 7-byte and empty texts are shorter than the field itself, so reading the field fails.
TEST(DecryptHexString, ErrorsCarryTheirMessages) {
  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      {std::string(2 * (8 + 20), 'A'), "Invalid buffer size for decryption"},
      {std::string(2 * (8 + 1), '0'), "Invalid buffer size for decryption"},
      {"00112233445566", "Stream read error"},
      {"", "Stream read error"},
  };
  for (const auto& c : cases) {
    try {
      base::decryptHexString(c.text, "key");
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const base::DecodeError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.text;
    }
  }
  // Non-hex digits inside the field also end in DecodeError.
  EXPECT_THROW(base::decryptHexString("zz00000000000000", "key"), base::DecodeError);
}

TEST(DecryptHexString, EightBytesAloneDecodeToNothing) {
  // A field with no blocks after it decodes to an empty string.
  EXPECT_EQ(base::decryptHexString("0000000000000000", "key"), "");
}

TEST(EncryptHexString, RoundTripsUnderEveryServiceKey) {
  config::Keys keys;
  struct Case {
    std::string plain;
    std::string key;
  } cases[] = {
      {"10001", keys.launcherIdKey},
      {"e14fcd72fc01736928c70c08a0328de5", keys.launcherPasswordKey},
      {"127.0.0.1", keys.loginServerKey},
      {"", keys.loginServerKey},
      {std::string(16, 'x'), keys.loginServerKey},
  };
  for (const auto& c : cases) {
    std::string hex = base::encryptHexString(c.plain, c.key);
    // Blocks = ceil(length / 16), so the empty plain text gives 16 hex digits and 16 'x' give 2 *
    // (8 + 16) = 48.
    std::size_t blocks = (c.plain.size() + 15) / 16;
    EXPECT_EQ(hex.size(), 2 * (8 + 16 * blocks)) << c.plain;
    std::string decoded = base::decryptHexString(hex, c.key);
    // The decoded string keeps its padding up to whole blocks; decodedText is what strips it.
    EXPECT_EQ(decoded.size(), 16 * blocks);
    EXPECT_EQ(base::decodedText(decoded), c.plain);
    // The length field holds the plain length, little-endian.
    EXPECT_EQ(base::hexToBin(hex.substr(0, 16))[0], static_cast<char>(c.plain.size()));
  }
  // Under a wrong key the text does not come back.
  std::string hex = base::encryptHexString("10001", keys.launcherIdKey);
  EXPECT_NE(base::decodedText(base::decryptHexString(hex, keys.launcherPasswordKey)), "10001");
}

TEST(DecodedText, StopsAtZeroAndTrims) {
  // decodedText ends at the first zero byte and trims spaces and control characters on both ends,
  // as the \x01 and CR LF cases show.
  EXPECT_EQ(base::decodedText(std::string(" 42 \0junk", 9)), "42");
  EXPECT_EQ(base::decodedText(std::string("\0abc", 4)), "");
  EXPECT_EQ(base::decodedText("\t\x01host\r\n"), "host");
}

}  // namespace
