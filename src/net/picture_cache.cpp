/*
 * Keeps local copies of pictures named by URL. request answers at once from a fresh cached file,
 * or queues a Job for the single worker thread. run takes jobs in order, checks the cache again
 * and otherwise calls fetch. fetch checks the address, downloads with httplib under a byte cap and
 * a deadline, checks the bytes are a picture, and stores them under the URL's MD5 hex digest plus
 * an extension, writing to a .part file first. lock_ guards jobs_, stopping_, fetches_ and
 * running_; the destructor sets stopping_, empties the queue, stops the running client and joins
 * the worker.
 */
#include "net/picture_cache.h"

#include <httplib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <system_error>

#include "base/digest.h"
#include "base/hex.h"

namespace net {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The order in which cached() tries extensions; the first fresh file wins.
constexpr std::array<std::string_view, 4> kExtensions = {"jpg", "png", "gif", "bmp"};

struct Address {
  std::string origin;  // scheme://host[:port]
  std::string path;
};

// "http://host[:port]/path" or https; no credentials, no blanks or control characters.
std::optional<Address> parseAddress(const std::string& url) {
  if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7F; })) return {};
  std::string lower = url.substr(0, 8);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  std::size_t hostAt = 0;
  if (lower.rfind("http://", 0) == 0) {
    hostAt = 7;
  } else if (lower.rfind("https://", 0) == 0) {
    hostAt = 8;
  } else {
    return {};
  }
  const std::size_t pathAt = url.find('/', hostAt);
  if (pathAt == std::string::npos || pathAt == hostAt) return {};
  const std::string host = url.substr(hostAt, pathAt - hostAt);
  // An '@' in the host part means credentials, which are refused.
  if (host.find('@') != std::string::npos) return {};
  return Address{lower.substr(0, hostAt) + host, url.substr(pathAt)};
}

bool fresh(const fs::path& file, std::chrono::hours maxAge) {
  std::error_code error;
  if (!fs::is_regular_file(file, error)) return false;
  const auto written = fs::last_write_time(file, error);
  if (error) return false;
  // The comparison is strict, so a file written exactly maxAge ago is stale.
  return fs::file_time_type::clock::now() - written < maxAge;
}

}  // namespace

const char* pictureFetchErrorText(PictureFetchError error) {
  switch (error) {
    case PictureFetchError::None: return "fetched";
    case PictureFetchError::BadAddress: return "not an http(s) address";
    case PictureFetchError::Unreachable: return "server unreachable";
    case PictureFetchError::HttpStatus: return "server refused";
    case PictureFetchError::NotAPicture: return "not a picture";
    case PictureFetchError::TooLarge: return "too large";
    case PictureFetchError::TimedOut: return "timed out";
    case PictureFetchError::CannotWrite: return "cannot write the cache";
  }
  // Reached only for a value outside the listed enumerators.
  return "";
}

std::optional<std::string_view> pictureExtension(std::span<const std::uint8_t> b) {
  auto starts = [&](std::initializer_list<std::uint8_t> magic) {
    return b.size() >= magic.size() && std::equal(magic.begin(), magic.end(), b.begin());
  };
  if (starts({0xFF, 0xD8, 0xFF})) return "jpg";
  if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return "png";
  if (starts({'G', 'I', 'F', '8'})) return "gif";
  if (starts({'B', 'M'}) && b.size() >= 26) return "bmp";
  return std::nullopt;
}

PictureCache::PictureCache(fs::path folder, PictureFetchLimits limits)
    : folder_(std::move(folder)), limits_(limits), worker_([this] { run(); }) {}

PictureCache::~PictureCache() {
  {
    std::lock_guard<std::mutex> g(lock_);
    stopping_ = true;
    // Queued jobs are dropped without their done being called.
    jobs_.clear();
    // Closes the connection under way, which ends its blocking read at once.
    if (running_) running_->stop();
  }
  wake_.notify_all();
  // Joined outside the lock, since the worker must take lock_ to see stopping_.
  worker_.join();
}

std::string PictureCache::baseName(const std::string& url) const {
  // The address names the file: nothing the server says reaches the file system's names.
  return base::digestToHex(base::md5Text(url));
}

std::optional<fs::path> PictureCache::cached(const std::string& url) const {
  const std::string base = baseName(url);
  for (std::string_view extension : kExtensions) {
    const fs::path file = folder_ / (base + "." + std::string(extension));
    if (fresh(file, limits_.maxAge)) return file;
  }
  return std::nullopt;
}

std::size_t PictureCache::fetches() const {
  std::lock_guard<std::mutex> g(lock_);
  return fetches_;
}

void PictureCache::request(const std::string& url, Done done) {
  // done runs on the calling thread, with no lock held.
  if (auto file = cached(url)) {
    done(PictureFetchResult{url, *file, PictureFetchError::None});
    return;
  }
  {
    std::lock_guard<std::mutex> g(lock_);
    if (stopping_) return;
    jobs_.push_back(Job{url, std::move(done)});
  }
  wake_.notify_one();
}

void PictureCache::run() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> g(lock_);
      // stopping_ wins over pending jobs, so none is started once the destructor begins.
      wake_.wait(g, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Asked twice before the first fetch ended: the second finds the first one's copy.
    std::optional<fs::path> file = cached(job.url);
    const PictureFetchResult result =
        file ? PictureFetchResult{job.url, *file, PictureFetchError::None} : fetch(job.url);
    {
      std::lock_guard<std::mutex> g(lock_);
      // Checked again after the fetch: a result finished during destruction is discarded, so no
      // done runs after the destructor has begun.
      if (stopping_) return;
    }
    // Called without the lock, so done may call request again.
    job.done(result);
  }
}

PictureFetchResult PictureCache::fetch(const std::string& url) {
  PictureFetchResult result{url, {}, PictureFetchError::None};
  const std::optional<Address> address = parseAddress(url);
  if (!address) {
    result.error = PictureFetchError::BadAddress;
    return result;
  }
  httplib::Client client(address->origin);
  if (!client.is_valid()) {
    result.error = PictureFetchError::BadAddress;
    return result;
  }
  client.set_connection_timeout(limits_.timeout);
  client.set_read_timeout(limits_.timeout);
  client.set_write_timeout(limits_.timeout);
  {
    std::lock_guard<std::mutex> g(lock_);
    if (stopping_) return result;
    // Published under the lock so the destructor can stop this client; fetches_ counts only
    // fetches that get this far.
    running_ = &client;
    ++fetches_;
  }
  // An overall deadline beside the per-operation timeouts, checked on each received chunk, so a
  // server trickling bytes still stops within the limit.
  const Clock::time_point deadline = Clock::now() + limits_.timeout;
  PictureFetchError refused = PictureFetchError::None;
  std::string body;
  const httplib::Result answer = client.Get(
      address->path, httplib::Headers{{"Accept", "image/jpeg, image/png, image/gif, image/bmp"}},
      [&](const httplib::Response& response) {
        if (response.status != 200) {
          refused = PictureFetchError::HttpStatus;
        } else if (response.get_header_value("Content-Type").rfind("image/", 0) != 0) {
          refused = PictureFetchError::NotAPicture;
        } else if (response.has_header("Content-Length") &&
                   response.get_header_value<std::uint64_t>("Content-Length") > limits_.maxBytes) {
          refused = PictureFetchError::TooLarge;
        }
        return refused == PictureFetchError::None;
      },
      [&](const char* data, std::size_t size) {
        if (Clock::now() > deadline) {
          refused = PictureFetchError::TimedOut;
        } else if (body.size() + size > limits_.maxBytes) {
          refused = PictureFetchError::TooLarge;
        } else {
          body.append(data, size);
        }
        return refused == PictureFetchError::None;
      });
  {
    std::lock_guard<std::mutex> g(lock_);
    // Cleared before client leaves scope, so the destructor never stops a client that no longer
    // exists.
    running_ = nullptr;
  }
  // Checked before answer, because a callback's refusal also makes the request fail, and the
  // recorded reason takes precedence over Unreachable.
  if (refused != PictureFetchError::None) {
    result.error = refused;
    return result;
  }
  if (!answer) {
    const bool late = Clock::now() >= deadline || answer.error() == httplib::Error::ConnectionTimeout;
    result.error = late ? PictureFetchError::TimedOut : PictureFetchError::Unreachable;
    return result;
  }
  const auto extension = pictureExtension(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
  // Being served as an image is not enough; the bytes themselves must match one of the kinds.
  if (!extension) {
    result.error = PictureFetchError::NotAPicture;
    return result;
  }
  // Written aside and renamed, so a window never shows half a picture.
  std::error_code error;
  // A failure here leaves error set, which skips the rename below and reports CannotWrite.
  fs::create_directories(folder_, error);
  const std::string base = baseName(url);
  const fs::path file = folder_ / (base + "." + std::string(*extension));
  const fs::path part = folder_ / (base + ".part");
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
    if (!out.flush()) error = std::make_error_code(std::errc::io_error);
  }
  // The rename replaces any older copy with the same extension.
  if (!error) fs::rename(part, file, error);
  if (error) {
    // The removal overwrites error, but the outcome is already decided.
    fs::remove(part, error);
    result.error = PictureFetchError::CannotWrite;
    return result;
  }
  // An older copy of another kind would otherwise be found first.
  for (std::string_view other : kExtensions) {
    // Errors are ignored here; a copy that does not exist is nothing to remove.
    if (other != *extension) fs::remove(folder_ / (base + "." + std::string(other)), error);
  }
  result.file = file;
  return result;
}

}  // namespace net
