// Keeping the own stream: the publisher's copy of what its encoders give (PublishTap), fed
// to the recorder that keeps played streams, and the file that comes out of it.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "media/rtmp/flv_recorder.h"
#include "media/rtmp/flv_remux.h"
#include "media/rtmp/flv_tags.h"
#include "media/rtmp/publish_tap.h"
#include "media/rtmp/rtmp_publish.h"
#include "recorded_file.h"
#include "test_signals.h"

namespace media {
namespace {

namespace fs = std::filesystem;

// What one listener got: the calls that marked a new stream, the bytes, and the tags in them.
struct Heard {
  struct Tag {
    std::uint8_t type;
    std::uint32_t ms;
    std::vector<std::uint8_t> body;
    bool operator==(const Tag&) const = default;
  };
  std::size_t newStreamMarks = 0;
  std::vector<std::uint8_t> bytes;
  std::vector<Tag> tags;

  DataCallback listener() {
    return [this](const std::uint8_t* data, std::size_t size) {
      if (size == 0) {
        ++newStreamMarks;
        return;
      }
      bytes.insert(bytes.end(), data, data + size);
    };
  }
  void parse() {
    FlvTagReader reader([this](FlvTag& t) { tags.push_back({t.type, t.timestampMs, {t.data.begin(), t.data.end()}}); });
    reader.feed(bytes);
    EXPECT_EQ(reader.pendingBytes(), 0u) << "a tag was cut short";
    EXPECT_EQ(reader.framingErrors(), 0u);
  }
};

const std::vector<std::uint8_t> kAvcHeader = {0x17, 0, 0, 0, 0, 1, 0x42, 0xC0, 0x1E, 0xFF};
const std::vector<std::uint8_t> kNal = {0, 0, 0, 2, 0x65, 0x88};
const std::vector<std::uint8_t> kAac = {0x21, 0x10};
std::vector<std::uint8_t> aacHeaderBody() {
  const auto h = aacSequenceHeader();
  return {h.begin(), h.end()};
}
std::vector<std::uint8_t> videoBody(bool key) {
  std::vector<std::uint8_t> out;
  buildVideoBody(out, kNal, key, 0);
  return out;
}
std::vector<std::uint8_t> audioBody() {
  std::vector<std::uint8_t> out;
  buildAudioBody(out, kAac);
  return out;
}
PacketTiming at(std::uint32_t tick) { return PacketTiming{tick, 0}; }

TEST(PublishTap, EachListenerGetsAStreamOfItsOwnWithTheHeadersKnownSoFar) {
  PublishTap tap;
  // Nobody listens: frames go nowhere, but the parameter sets are kept for later.
  tap.setAvcSequenceHeader(kAvcHeader);
  tap.enqueue(kFlvTagVideo, kNal, true, at(1000));

  Heard first;
  tap.setListener(first.listener());
  EXPECT_TRUE(first.bytes.empty()) << "the stream starts on a capture thread, with its first frame";
  tap.enqueue(kFlvTagAudio, kAac, false, at(5000));
  tap.enqueue(kFlvTagVideo, kNal, true, at(5040));
  tap.enqueue(kFlvTagVideo, kNal, false, at(5107));

  Heard second;
  tap.setListener(second.listener());
  tap.enqueue(kFlvTagVideo, kNal, false, at(5173));  // only the second hears it
  tap.enqueue(kFlvTagAudio, kAac, false, at(5180));
  tap.setListener({});
  tap.enqueue(kFlvTagVideo, kNal, false, at(5240));

  for (Heard* h : {&first, &second}) {
    EXPECT_EQ(h->newStreamMarks, 1u);
    ASSERT_GE(h->bytes.size(), kFlvFileHeader.size());
    EXPECT_TRUE(std::equal(kFlvFileHeader.begin(), kFlvFileHeader.end(), h->bytes.begin()));
    h->parse();
  }
  using Tag = Heard::Tag;
  const std::vector<Tag> firstExpected = {{kFlvTagVideo, 0, kAvcHeader},
                                          {kFlvTagAudio, 0, aacHeaderBody()},
                                          {kFlvTagAudio, 0, audioBody()},
                                          {kFlvTagVideo, 40, videoBody(true)},
                                          {kFlvTagVideo, 107, videoBody(false)}};
  EXPECT_EQ(first.tags, firstExpected);
  // Times count again from the first frame the new listener hears.
  const std::vector<Tag> secondExpected = {{kFlvTagVideo, 0, kAvcHeader},
                                           {kFlvTagAudio, 0, aacHeaderBody()},
                                           {kFlvTagVideo, 0, videoBody(false)},
                                           {kFlvTagAudio, 7, audioBody()}};
  EXPECT_EQ(second.tags, secondExpected);
}

TEST(PublishTap, PicturesWaitForTheirParameterSets) {
  PublishTap tap;
  Heard h;
  tap.setListener(h.listener());
  tap.enqueue(kFlvTagAudio, kAac, false, at(100));      // sound starts the stream
  tap.enqueue(kFlvTagVideo, kNal, true, at(110));       // undecodable yet: left out
  tap.setAvcSequenceHeader(kAvcHeader);                 // known now: goes out at once
  tap.enqueue(kFlvTagVideo, kNal, true, at(176));
  h.parse();
  using Tag = Heard::Tag;
  const std::vector<Tag> expected = {{kFlvTagAudio, 0, aacHeaderBody()},
                                     {kFlvTagAudio, 0, audioBody()},
                                     {kFlvTagVideo, 0, kAvcHeader},
                                     {kFlvTagVideo, 76, videoBody(true)}};
  EXPECT_EQ(h.tags, expected);
}

class PublishRecording : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("publish_recording_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Frames [from, to) of the synthetic camera with their sound, 15 a second by the clock.
  void feed(RtmpPublish& publish, std::uint32_t from, std::uint32_t to) {
    for (std::uint32_t i = from; i < to; ++i) {
      clock_.set(kStartTick + i * 1000 / 15);
      const auto frame = testing::makeFrame(i);
      publish.onVideoFrame(frame.data(), frame.size());
      const auto tone = testing::makeTone(440, testing::kSamplesPerFrame, sample_);
      sample_ += testing::kSamplesPerFrame;
      publish.onPcm(reinterpret_cast<const std::uint8_t*>(tone.data()), tone.size() * 2);
    }
  }

  static constexpr base::TickMs kStartTick = 70000;
  base::FakeClock clock_{kStartTick};
  std::size_t sample_ = 0;
  fs::path dir_;
};

TEST_F(PublishRecording, ARecordingStartedMidStreamDecodesToEveryPictureAfterItsFirstKeyFrame) {
  RtmpPublish publish(120, CaptureFactory{}, EncoderTuning::LowLatency, clock_);
  // No server at all: what is kept does not depend on what is sent.
  publish.start();
  feed(publish, 0, 20);  // the parameter sets went by long before anybody records

  auto recorder = std::make_shared<FlvRecorder>();
  publish.setOnStreamBytes([recorder](const std::uint8_t* data, std::size_t size) { recorder->feed(data, size); });
  ASSERT_TRUE(recorder->start(dir_ / "own.flv"));
  feed(publish, 20, 80);
  const std::size_t pictures = recorder->stop();
  publish.setOnStreamBytes({});
  publish.stop();
  ASSERT_GT(pictures, 0u) << "no key frame reached the recorder";

  std::string error;
  ASSERT_TRUE(remuxFlv(dir_ / "own.flv", dir_ / "own.avi", error)) << error;
  const testing::RecordedFile file = testing::readRecordedFile(dir_ / "own.avi");
  ASSERT_TRUE(file.readable);
  EXPECT_EQ(file.undecodedPictures, 0u);
  ASSERT_GE(file.counters.size(), 30u);
  EXPECT_EQ(file.counters.size(), pictures);
  EXPECT_GE(file.counters.front(), 20u) << "a picture from before the recording started";
  for (std::size_t i = 1; i < file.counters.size(); ++i)
    ASSERT_EQ(file.counters[i], file.counters[i - 1] + 1) << "picture " << i << " lost or repeated";
  EXPECT_GT(file.audioPackets, 0u) << "the microphone is missing from the recording";
}

// The own panel hands the recorder to the publisher and takes it back while the camera
// thread encodes. Each listener writes into its own receiver, freed as soon as the setter
// that replaced it returned; each receiver's stream must start with the new-stream mark and
// the file header.
TEST_F(PublishRecording, ListenersSwappedWhileFramesArriveNeverReachAReplacedReceiver) {
  RtmpPublish publish(120, CaptureFactory{}, EncoderTuning::LowLatency, clock_);
  publish.start();
  std::atomic<bool> stop{false};
  std::thread camera([&] {
    for (std::uint32_t i = 0; !stop; ++i) feed(publish, i, i + 1);
  });
  struct Receiver {
    std::atomic<int> calls{0};
    std::atomic<bool> startedRight{true};
  };
  std::atomic<int> total{0};
  auto current = std::make_unique<Receiver>();
  auto attach = [&](Receiver* r) {
    publish.setOnStreamBytes([r, &total](const std::uint8_t* data, std::size_t size) {
      const int call = r->calls++;
      if (call == 0 && size != 0) r->startedRight = false;
      if (call == 1 && (size < 3 || data[0] != 'F' || data[1] != 'L' || data[2] != 'V')) r->startedRight = false;
      ++total;
    });
  };
  attach(current.get());
  int swaps = 0;
  int badStarts = 0;
  while (total < 300 || swaps < 200) {
    auto next = std::make_unique<Receiver>();
    attach(next.get());
    if (swaps % 3 == 0) {
      publish.setOnStreamBytes({});
      attach(next.get());
    }
    if (!current->startedRight) ++badStarts;
    current = std::move(next);  // the replaced receiver is freed here
    ++swaps;
    std::this_thread::yield();
  }
  publish.setOnStreamBytes({});
  stop = true;
  camera.join();
  publish.stop();
  EXPECT_EQ(badStarts, 0);
  EXPECT_TRUE(current->startedRight);
}

}  // namespace
}  // namespace media
