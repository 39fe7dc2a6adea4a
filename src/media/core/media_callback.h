#pragma once
// The shape every media data hand-over takes: a pointer to bytes and their count.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace media {

// Media data callbacks take (data, size). Where one is set, its comment names the thread
// it runs on; the bytes are only valid during the call.
using DataCallback = std::function<void(const std::uint8_t* data, std::size_t size)>;

}  // namespace media
