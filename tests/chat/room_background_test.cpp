// Which room-picture prefixes name a web address for the public screen's background.

#include "chat/room_background.h"

#include <gtest/gtest.h>

#include "chat/chat_frame_state.h"

namespace chat {
namespace {

TEST(RoomBackground, AWebPrefixNamesTheAddressALocalOneTheFile) {
  struct Case {
    const char* base;
    const char* address;  // publicBackgroundAddress
    bool localFile;       // publicBackgroundFile names one
  };
  const Case cases[] = {
      {"http://127.0.0.1:8080/room/", "http://127.0.0.1:8080/room/1001.jpg", false},
      {"HTTPS://pictures.example/rooms/", "HTTPS://pictures.example/rooms/1001.jpg", false},
      {"Picture/RoomBack/", "", true},
      {"/srv/rooms/", "", true},
      {"", "", false},
      {"ftp://pictures.example/", "", false},  // neither: nothing is shown
      {"http", "", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(publicBackgroundAddress(c.base, 1001), c.address) << c.base;
    EXPECT_EQ(!publicBackgroundFile(c.base, 1001, "/home/rc/").empty(), c.localFile) << c.base;
  }
}

}  // namespace
}  // namespace chat
