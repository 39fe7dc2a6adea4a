/*
 * Wraps a faad2 handle. The constructor initialises it from a built-in AudioSpecificConfig and
 * throws if that fails, configure() checks and applies a sequence header's config, and decode()
 * turns raw frames into PCM while tracking rate and channel count.
 */
#include "media/codec/aac_decoder.h"

#include <neaacdec.h>

#include <algorithm>
#include <array>
#include <stdexcept>

#include "media/codec/audio_specific_config.h"

namespace media {

namespace {
// AAC LC, 44,100 Hz, two channels: what our own sequence header carries.
constexpr std::array<std::uint8_t, 2> kDefaultAsc = {0x12, 0x10};
}  // namespace

AacDecoder::AacDecoder() {
  if (!reopen(kDefaultAsc)) throw std::runtime_error("AAC decoder cannot be opened");
}

AacDecoder::~AacDecoder() {
  if (decoder_) NeAACDecClose(static_cast<NeAACDecHandle>(decoder_));
}

// A new handle is opened and initialised before the old one is closed, so a refused config leaves
// the previous decoder working.
bool AacDecoder::reopen(std::span<const std::uint8_t> asc) {
  NeAACDecHandle h = NeAACDecOpen();
  if (!h) return false;
  NeAACDecConfigurationPtr cfg = NeAACDecGetCurrentConfiguration(h);
  cfg->defObjectType = LC;
  cfg->defSampleRate = 44100;
  cfg->outputFormat = FAAD_FMT_16BIT;
  cfg->downMatrix = 0;
  cfg->useOldADTSFormat = 0;
  cfg->dontUpSampleImplicitSBR = 0;
  NeAACDecSetConfiguration(h, cfg);
  // At most 64 bytes of the config are copied into a mutable buffer for NeAACDecInit2.
  std::array<unsigned char, 64> copy{};
  const std::size_t n = std::min(asc.size(), copy.size());
  std::copy_n(asc.begin(), n, copy.begin());
  unsigned long rate = 0;
  unsigned char channels = 0;
  if (NeAACDecInit2(h, copy.data(), n, &rate, &channels) < 0) {
    NeAACDecClose(h);
    return false;
  }
  if (decoder_) NeAACDecClose(static_cast<NeAACDecHandle>(decoder_));
  decoder_ = h;
  sampleRate_ = rate;
  channels_ = channels;
  return true;
}

bool AacDecoder::configure(std::span<const std::uint8_t> audioSpecificConfig) {
  // The config is parsed first, so a malformed one never reaches faad2.
  if (!parseAudioSpecificConfig(audioSpecificConfig)) return false;
  return reopen(audioSpecificConfig);
}

std::span<const std::int16_t> AacDecoder::decode(std::span<const std::uint8_t> frame) {
  // Cleared first so lastError() reflects only this frame.
  lastError_ = "";
  if (frame.empty()) return {};
  NeAACDecFrameInfo info{};
  void* out = NeAACDecDecode(static_cast<NeAACDecHandle>(decoder_), &info,
                             const_cast<unsigned char*>(frame.data()), frame.size());
  if (info.error != 0) {
    lastError_ = NeAACDecGetErrorMessage(info.error);
    return {};
  }
  if (!out || info.samples == 0) return {};
  // Rate and channels follow the last decoded frame; zero fields leave them unchanged.
  if (info.samplerate) sampleRate_ = info.samplerate;
  if (info.channels) channels_ = info.channels;
  // The samples point into faad2's buffer, reused by the next decode; info.samples counts all
  // channels together.
  return {static_cast<const std::int16_t*>(out), info.samples};
}

}  // namespace media
