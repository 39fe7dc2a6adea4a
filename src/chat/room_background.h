#pragma once
// The public screen's background when the room-picture prefix of the login reply is a web
// address: the screen loads nothing from outside the machine, so the picture is fetched
// once into the program folder's picture cache (net::PictureCache) and shown from there.

#include <cstdint>
#include <string>
#include <string_view>

namespace chat {

// Below the program folder, inside "Picture/" where the chat screens may read pictures.
inline constexpr const char* kPictureCacheFolder = "Picture/Cache/";

// The prefix + the room number + ".jpg" when the prefix is an http or https address
// (any case); empty otherwise (no prefix, or a local one publicBackgroundFile names).
std::string publicBackgroundAddress(std::string_view roomPictureBase, std::int32_t roomNumber);

}  // namespace chat
