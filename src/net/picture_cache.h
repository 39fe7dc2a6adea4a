#pragma once
// Pictures named by a web address, fetched once into a local folder so that windows which
// load nothing from outside the machine (the chat screens) can show them. Only what is
// really a picture is kept (JPEG, PNG, GIF or BMP by its first bytes, and served as an
// image), up to a size cap and within a time limit; anything else is refused and leaves no
// file behind. No shell and no outside program: the library's own HTTP client.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>

namespace httplib {
class Client;
}

namespace net {

struct PictureFetchLimits {
  std::size_t maxBytes = 2 * 1024 * 1024;
  // From the first connection attempt to the last byte.
  std::chrono::milliseconds timeout{10000};
  // A cached copy older than this is fetched again (a room may change its picture).
  std::chrono::hours maxAge{24};
};

enum class PictureFetchError {
  None,
  BadAddress,   // not an http or https address with a host and a path
  Unreachable,  // no connection, or the connection broke
  HttpStatus,   // an answer other than 200
  NotAPicture,  // not served as an image, or its bytes are no picture
  TooLarge,
  TimedOut,
  CannotWrite,
};

struct PictureFetchResult {
  std::string url;
  std::filesystem::path file;  // the cached picture; empty on error
  PictureFetchError error = PictureFetchError::None;
};

// A few words for the log.
const char* pictureFetchErrorText(PictureFetchError error);

// "jpg", "png", "gif" or "bmp" by the first bytes; nothing for anything else.
std::optional<std::string_view> pictureExtension(std::span<const std::uint8_t> head);

class PictureCache {
 public:
  using Done = std::function<void(const PictureFetchResult&)>;

  PictureCache(std::filesystem::path folder, PictureFetchLimits limits = {});
  // Cuts a running fetch short and waits for the worker; no `done` runs after it returns.
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  // A fresh cached copy of `url`, if there is one.
  std::optional<std::filesystem::path> cached(const std::string& url) const;
  // The cached copy, or a fetch on the worker thread. `done` runs once: at once on this
  // thread for a fresh copy, else on the worker thread when the fetch ends either way
  // (never when the cache goes first).
  void request(const std::string& url, Done done);
  // Fetches made over the network so far (each address once while its copy is fresh).
  std::size_t fetches() const;

 private:
  struct Job {
    std::string url;
    Done done;
  };
  void run();
  PictureFetchResult fetch(const std::string& url);
  std::string baseName(const std::string& url) const;

  std::filesystem::path folder_;
  PictureFetchLimits limits_;
  mutable std::mutex lock_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::size_t fetches_ = 0;
  httplib::Client* running_ = nullptr;  // the fetch under way, for stopping it
  std::thread worker_;
};

}  // namespace net
