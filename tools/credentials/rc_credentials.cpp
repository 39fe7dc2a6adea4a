// rc-credentials: writes the enciphered hexadecimal texts the client reads — a login server
// line of Config.ini, or the two launcher parameters that log a user in from the command line.

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "base/digest.h"
#include "base/gbk.h"
#include "base/hex.h"
#include "base/hex_cipher.h"
#include "config/keys.h"

namespace {

void usage(FILE* out) {
  std::fputs(
      "usage:\n"
      "  rc-credentials server HOST\n"
      "      the value of a [LoginServer] line of Config.ini for HOST (name or dotted address)\n"
      "  rc-credentials launcher USERID PASSWORD\n"
      "      the two launcher parameters of RoomClient for a user id and password;\n"
      "      prints them on one line, separated by a blank\n"
      "  rc-credentials launcher --digest USERID MD5HEX\n"
      "      the same from the password's MD5 digest (32 hexadecimal digits)\n"
      "Keys are the service defaults of Config.ini [Keys].\n",
      out);
}

// Returns true only for exactly 32 characters that are all hexadecimal digits; base::hexDigitValue
// gives a negative value for any other character.
bool isDigest(const std::string& s) {
  if (s.size() != 32) return false;
  for (char c : s) {
    if (base::hexDigitValue(c) < 0) return false;
  }
  return true;
}

// Changes only the letters A to F. It is called only on text that isDigest has already accepted.
std::string lower(std::string s) {
  for (auto& c : s) {
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

}  // namespace

// With no argument, the usage goes to stderr and the exit code is 2; help goes to stdout with exit
// code 0. Any argument shape not handled below falls through to the usage and exit code 2.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    usage(args.empty() ? stderr : stdout);
    return args.empty() ? 2 : 0;
  }
  const config::Keys keys;
  // An exception from the text conversion or the enciphering calls ends the run with exit code 1
  // and prints its message.
  try {
    if (args[0] == "server" && args.size() == 2) {
      std::printf("%s\n", base::encryptHexString(args[1], keys.loginServerKey).c_str());
      return 0;
    }
    if (args[0] == "launcher" && (args.size() == 3 || (args.size() == 4 && args[1] == "--digest"))) {
      const bool digestGiven = args.size() == 4;
      const std::string& id = args[digestGiven ? 2 : 1];
      const std::string& secret = args[digestGiven ? 3 : 2];
      // An empty id, or one with any character other than 0 to 9, is refused with exit code 2. Its
      // length is not limited.
      if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) {
        std::fprintf(stderr, "rc-credentials: the user id must be a decimal number, not \"%s\"\n",
                     id.c_str());
        return 2;
      }
      std::string digest;
      if (digestGiven) {
        if (!isDigest(secret)) {
          std::fprintf(stderr, "rc-credentials: --digest wants 32 hexadecimal digits\n");
          return 2;
        }
        // The digest is lower-cased so that the same digest gives the same cipher text whichever
        // case it was typed in.
        digest = lower(secret);
      } else {
        // Servers keep the digest of the password's GBK bytes.
        digest = base::digestToHex(base::md5Text(base::utf8ToGbk(secret)));
      }
      // The id and the digest are enciphered with separate keys.
      std::printf("%s %s\n", base::encryptHexString(id, keys.launcherIdKey).c_str(),
                  base::encryptHexString(digest, keys.launcherPasswordKey).c_str());
      return 0;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rc-credentials: %s\n", e.what());
    return 1;
  }
  usage(stderr);
  return 2;
}
