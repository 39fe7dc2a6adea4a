// Pictures fetched once from a web address into a local folder, against a real HTTP server
// in the test: a picture is kept and found again without a second fetch; anything that is
// not a picture, is too large, answers too slowly or is no proper address is refused and
// leaves no file behind; a cache going away cuts its fetch short.

#include "net/picture_cache.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

namespace net {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::size_t kCap = 64 * 1024;

std::string fileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The result `done` was called with, once it has been.
class Outcome {
 public:
  PictureCache::Done done() {
    return [this](const PictureFetchResult& r) {
      std::lock_guard<std::mutex> g(lock_);
      result_ = r;
      ready_.notify_all();
    };
  }
  PictureFetchResult wait() {
    std::unique_lock<std::mutex> g(lock_);
    // Bounded only so that a broken cache fails the test instead of hanging it.
    EXPECT_TRUE(ready_.wait_for(g, 60s, [this] { return result_.has_value(); })) << "done never ran";
    return result_.value_or(PictureFetchResult{});
  }
  bool arrived() {
    std::lock_guard<std::mutex> g(lock_);
    return result_.has_value();
  }

 private:
  std::mutex lock_;
  std::condition_variable ready_;
  std::optional<PictureFetchResult> result_;
};

class PictureCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("rc-picture-cache-" + std::to_string(::getpid())) / "Picture" / "Cache";
    fs::remove_all(folder_.parent_path().parent_path());
    png_ = fileBytes(fs::path(RC_SOURCE_DIR) / "data" / "Picture" / "Hall" / "Hall.png");
    ASSERT_GT(png_.size(), 8u);
    auto serve = [this](const char* path, std::string type, std::string body) {
      server_.Get(path, [this, type, body](const httplib::Request& req, httplib::Response& res) {
        count(req.path);
        res.set_content(body, type.c_str());
      });
    };
    serve("/rooms/1001.jpg", "image/png", png_);  // the name says jpg; the bytes decide
    serve("/rooms/1002.jpg", "image/jpeg", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(200, 'j'));
    serve("/page.jpg", "text/html", "<html><script>alert(1)</script></html>");
    serve("/disguised.jpg", "image/jpeg", "<html><script>alert(1)</script></html>");
    serve("/svg.jpg", "image/svg+xml", "<svg onload=\"alert(1)\"/>");
    serve("/big.jpg", "image/png", png_ + std::string(kCap, 'x'));
    server_.Get("/endless.jpg", [this](const httplib::Request& req, httplib::Response& res) {
      count(req.path);
      // No length given: sent in chunks until the client stops reading.
      res.set_chunked_content_provider("image/png", [this](std::size_t offset, httplib::DataSink& sink) {
        const std::string chunk = offset == 0 ? png_ : std::string(4096, 'x');
        return sink.write(chunk.data(), chunk.size());
      });
    });
    server_.Get("/slow.jpg", [this](const httplib::Request& req, httplib::Response& res) {
      count(req.path);
      std::unique_lock<std::mutex> g(slowLock_);
      slowEntered_ = true;
      slowWake_.notify_all();
      slowWake_.wait(g, [this] { return slowReleased_; });
      res.set_content(png_, "image/png");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    listener_ = std::thread([this] { server_.listen_after_bind(); });
    // Bound and listening already: a request that comes before the loop waits in the backlog.
  }
  void TearDown() override {
    {
      std::lock_guard<std::mutex> g(slowLock_);
      slowReleased_ = true;
    }
    slowWake_.notify_all();
    server_.stop();
    listener_.join();
    fs::remove_all(folder_.parent_path().parent_path());
  }

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  void count(const std::string& path) {
    std::lock_guard<std::mutex> g(hitsLock_);
    ++hits_[path];
  }
  int hits(const std::string& path) {
    std::lock_guard<std::mutex> g(hitsLock_);
    return hits_[path];
  }
  std::size_t filesInFolder() const {
    if (!fs::exists(folder_)) return 0;
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
  }
  bool waitForSlowRequest() {
    std::unique_lock<std::mutex> g(slowLock_);
    return slowWake_.wait_for(g, 60s, [this] { return slowEntered_; });
  }

  fs::path folder_;
  std::string png_;
  httplib::Server server_;
  int port_ = 0;
  std::thread listener_;
  std::mutex hitsLock_;
  std::map<std::string, int> hits_;
  std::mutex slowLock_;
  std::condition_variable slowWake_;
  bool slowEntered_ = false;
  bool slowReleased_ = false;
};

TEST_F(PictureCacheTest, APictureIsFetchedOnceAndKeptByWhatItsBytesAre) {
  PictureCache cache(folder_, {kCap, 10s, 24h});
  Outcome first;
  cache.request(url("/rooms/1001.jpg"), first.done());
  const PictureFetchResult got = first.wait();
  ASSERT_EQ(got.error, PictureFetchError::None);
  EXPECT_EQ(got.file.parent_path(), folder_);
  EXPECT_EQ(got.file.extension(), ".png");
  EXPECT_EQ(fileBytes(got.file), png_);
  EXPECT_EQ(filesInFolder(), 1u) << "nothing half-written is left";

  // Asked again, the copy answers at once, on the asking thread, without the network.
  Outcome again;
  cache.request(url("/rooms/1001.jpg"), again.done());
  EXPECT_TRUE(again.arrived());
  EXPECT_EQ(again.wait().file, got.file);
  EXPECT_EQ(hits("/rooms/1001.jpg"), 1);
  EXPECT_EQ(cache.fetches(), 1u);
  // Another cache on the same folder (another room, a later run) finds it as well.
  EXPECT_EQ(PictureCache(folder_).cached(url("/rooms/1001.jpg")), got.file);

  Outcome jpeg;
  cache.request(url("/rooms/1002.jpg"), jpeg.done());
  EXPECT_EQ(jpeg.wait().file.extension(), ".jpg");
}

TEST_F(PictureCacheTest, AStaleCopyIsFetchedAgain) {
  PictureCache cache(folder_, {kCap, 10s, 24h});
  Outcome first;
  cache.request(url("/rooms/1001.jpg"), first.done());
  const fs::path file = first.wait().file;
  ASSERT_FALSE(file.empty());
  fs::last_write_time(file, fs::file_time_type::clock::now() - 25h);
  EXPECT_FALSE(cache.cached(url("/rooms/1001.jpg")));
  Outcome second;
  cache.request(url("/rooms/1001.jpg"), second.done());
  EXPECT_EQ(second.wait().file, file);
  EXPECT_EQ(hits("/rooms/1001.jpg"), 2);
}

TEST_F(PictureCacheTest, WhatIsNoPictureOrTooLargeOrNoProperAddressIsRefusedWithoutAFile) {
  struct Case {
    std::string address;
    PictureFetchError error;
  };
  const Case cases[] = {
      {url("/page.jpg"), PictureFetchError::NotAPicture},       // served as a page
      {url("/disguised.jpg"), PictureFetchError::NotAPicture},  // served as a picture, bytes of a page
      {url("/svg.jpg"), PictureFetchError::NotAPicture},        // a drawing that can carry script
      {url("/big.jpg"), PictureFetchError::TooLarge},           // says its length
      {url("/endless.jpg"), PictureFetchError::TooLarge},       // never says it
      {url("/missing.jpg"), PictureFetchError::HttpStatus},
      {"ftp://127.0.0.1/rooms/1001.jpg", PictureFetchError::BadAddress},
      {"file:///etc/passwd", PictureFetchError::BadAddress},
      {"http:///rooms/1001.jpg", PictureFetchError::BadAddress},
      {"http://127.0.0.1:" + std::to_string(port_), PictureFetchError::BadAddress},
      {"http://user:pw@127.0.0.1:" + std::to_string(port_) + "/rooms/1001.jpg", PictureFetchError::BadAddress},
      {url("/rooms/10 01.jpg"), PictureFetchError::BadAddress},
      {"http://127.0.0.1:1/rooms/1001.jpg", PictureFetchError::Unreachable},
  };
  PictureCache cache(folder_, {kCap, 10s, 24h});
  for (const Case& c : cases) {
    Outcome outcome;
    cache.request(c.address, outcome.done());
    const PictureFetchResult r = outcome.wait();
    EXPECT_EQ(r.error, c.error) << c.address;
    EXPECT_TRUE(r.file.empty()) << c.address;
    EXPECT_EQ(filesInFolder(), 0u) << c.address;
    EXPECT_FALSE(cache.cached(c.address)) << c.address;
  }
  // The endless answer was cut off, not read to its end: the server is still there.
  Outcome after;
  cache.request(url("/rooms/1001.jpg"), after.done());
  EXPECT_EQ(after.wait().error, PictureFetchError::None);
}

TEST_F(PictureCacheTest, AnAnswerSlowerThanTheTimeLimitIsRefused) {
  PictureCache cache(folder_, {kCap, 300ms, 24h});
  Outcome slow;
  cache.request(url("/slow.jpg"), slow.done());
  EXPECT_EQ(slow.wait().error, PictureFetchError::TimedOut);
  EXPECT_EQ(filesInFolder(), 0u);
  // The worker goes on with the next address.
  Outcome next;
  cache.request(url("/rooms/1001.jpg"), next.done());
  EXPECT_EQ(next.wait().error, PictureFetchError::None);
}

TEST_F(PictureCacheTest, ACacheGoingAwayCutsItsFetchShortAndReportsNothing) {
  Outcome never;
  {
    PictureCache cache(folder_, {kCap, 600s, 24h});
    cache.request(url("/slow.jpg"), never.done());
    ASSERT_TRUE(waitForSlowRequest());
  }  // would wait for the server's answer (released only at tear-down) if it were not cut
  EXPECT_FALSE(never.arrived());
  EXPECT_EQ(filesInFolder(), 0u);
}

TEST(PictureExtension, ByTheFirstBytes) {
  auto of = [](std::string bytes) {
    return pictureExtension(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  };
  EXPECT_EQ(of(std::string("\xFF\xD8\xFF\xDB", 4)), "jpg");
  EXPECT_EQ(of(std::string("\x89PNG\r\n\x1A\n", 8)), "png");
  EXPECT_EQ(of("GIF89a"), "gif");
  EXPECT_EQ(of("BM" + std::string(30, '\0')), "bmp");
  EXPECT_EQ(of("BM"), std::nullopt);  // too short for a bitmap's header
  EXPECT_EQ(of("<svg/>"), std::nullopt);
  EXPECT_EQ(of(""), std::nullopt);
}

}  // namespace
}  // namespace net
