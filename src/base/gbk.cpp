#include "base/gbk.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>
#include <stdexcept>

namespace base {
namespace {

// One converter per direction; iconv descriptors keep shift state, so each call
// resets it and the mutex keeps threads from sharing a conversion midway.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts `in`; a byte sequence the source cannot read, or a character the target
  // cannot hold, is replaced by `replacement` and conversion goes on after it.
  std::string convert(std::string_view in, std::string_view replacement,
                      std::size_t (*badLength)(std::string_view)) {
    std::lock_guard lock(mutex_);
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    out.reserve(in.size() * 2 + 4);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char buf[1024];
    while (srcLeft > 0) {
      char* dst = buf;
      std::size_t dstLeft = sizeof buf;
      std::size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buf, dst - buf);
      if (rc != static_cast<std::size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: skip the offending character and mark it.
      std::size_t skip = badLength(std::string_view(src, srcLeft));
      if (skip == 0 || skip > srcLeft) skip = 1;
      out.append(replacement);
      src += skip;
      srcLeft -= skip;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
  }

 private:
  iconv_t cd_;
  std::mutex mutex_;
};

std::size_t utf8SequenceLength(std::string_view s) {
  unsigned char c = static_cast<unsigned char>(s[0]);
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  // Stop at the first byte that is not a continuation, so one bad byte costs one mark.
  for (std::size_t i = 1; i < n; ++i) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return i;
  }
  return n;
}

std::size_t gbkSequenceLength(std::string_view s) {
  unsigned char c = static_cast<unsigned char>(s[0]);
  if (c >= 0x81 && c <= 0xFE && s.size() >= 2) {
    unsigned char t = static_cast<unsigned char>(s[1]);
    if (t >= 0x40 && t != 0x7F && t != 0xFF) return 2;
  }
  return 1;
}

Converter& toGbk() {
  static Converter c("GBK", "UTF-8");
  return c;
}

Converter& toUtf8() {
  static Converter c("UTF-8", "GBK");
  return c;
}

}  // namespace

std::string utf8ToGbk(std::string_view utf8) {
  return toGbk().convert(utf8, "?", utf8SequenceLength);
}

std::string gbkToUtf8(std::string_view gbk) {
  return toUtf8().convert(gbk, "\xEF\xBF\xBD", gbkSequenceLength);
}

std::size_t gbkPrefixLength(std::string_view gbk, std::size_t maxBytes) {
  std::size_t i = 0;
  while (i < gbk.size()) {
    std::size_t n = gbkSequenceLength(gbk.substr(i));
    if (i + n > maxBytes) break;
    i += n;
  }
  return i;
}

std::string utf8ToGbkField(std::string_view utf8, std::size_t capacityBytes) {
  std::string gbk = utf8ToGbk(utf8);
  gbk.resize(gbkPrefixLength(gbk, capacityBytes));
  return gbk;
}

}  // namespace base
