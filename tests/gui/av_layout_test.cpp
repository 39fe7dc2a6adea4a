// The AV panel's sizes and texts, and the control strip's kind rule, without a display.

#include <gtest/gtest.h>

#include "gui/room/av_control_strip.h"
#include "gui/room/av_layout.h"

namespace gui::room {
namespace {

// In every case the picture height is three quarters of the width and the panel is 21 pixels
// taller, e.g. 336 → 252 → 273. Zooming out from 336 and from 248 both give 248.
TEST(AvLayout, ZoomSteps) {
  struct Case {
    int width;
    bool in;
    AvZoomResult expected;
  };
  const Case cases[] = {
      {248, true, {336, 252, 273}},   // two 48-pixel steps up from the smallest size
      {336, true, {432, 324, 345}},
      {576, true, {640, 480, 501}},   // above 624 → the largest size
      {640, true, {640, 480, 501}},   // stays there
      {336, false, {248, 186, 207}},  // 240 and below → the smallest size
      {248, false, {248, 186, 207}},
      {432, false, {336, 252, 273}},
      {222, true, {288, 216, 237}},   // the designed panel width
  };
  for (const Case& c : cases) {
    const AvZoomResult r = zoomPanel(c.width, c.in);
    EXPECT_EQ(r.panelWidth, c.expected.panelWidth) << c.width << (c.in ? " in" : " out");
    EXPECT_EQ(r.pictureHeight, c.expected.pictureHeight) << c.width << (c.in ? " in" : " out");
    EXPECT_EQ(r.panelHeight, c.expected.panelHeight) << c.width << (c.in ? " in" : " out");
  }
}

// Less than one second shows nothing. Minutes and seconds are unpadded, and minutes keep counting
// past 60, so 3725000 ms gives 62:5.
TEST(AvLayout, MicTimeText) {
  const std::pair<std::uint32_t, const char*> cases[] = {
      {0, ""}, {999, ""}, {1000, "0:1"}, {59999, "0:59"}, {60000, "1:0"}, {125000, "2:5"}, {3725000, "62:5"}};
  for (const auto& [ms, text] : cases) EXPECT_EQ(micTimeText(ms), QString::fromLatin1(text)) << ms;
}

// Spaces are trimmed first, then eighteen characters are cut to sixteen.
TEST(AvLayout, NickIsTrimmedToSixteenCharacters) {
  EXPECT_EQ(shownNick(QStringLiteral("  短  ")), QStringLiteral("短"));
  EXPECT_EQ(shownNick(QStringLiteral("一二三四五六七八九十一二三四五六七八")), QStringLiteral("一二三四五六七八九十一二三四五六"));
}

// Year, month, day and hour appear without a leading zero, while minutes and seconds keep two
// digits (5:06:07 gives 50607). A third argument adds _2 before the extension.
TEST(AvLayout, AlbumNamesHaveNoPadding) {
  EXPECT_EQ(albumFileName(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)), ".png"), "202634_50607.png");
  EXPECT_EQ(albumFileName(QDateTime(QDate(2026, 12, 24), QTime(23, 59, 0)), ".avi"), "20261224_235900.avi");
  EXPECT_EQ(albumFileName(QDateTime(QDate(2026, 12, 24), QTime(23, 59, 0)), ".png", 2), "20261224_235900_2.png");
}

// Kind 0 needs no bit. Any other kind is offered exactly when its own bit is set, and kinds
// outside 0 to kMicKindCount − 1 are refused even with every bit set.
TEST(AvControlStripKinds, OfferedByMaskBits) {
  EXPECT_TRUE(micKindOffered(0, 0)) << "leaving the microphone is always offered";
  for (int kind = 1; kind < kMicKindCount; ++kind) {
    EXPECT_FALSE(micKindOffered(0, kind)) << kind;
    EXPECT_TRUE(micKindOffered(static_cast<std::uint8_t>(1U << kind), kind)) << kind;
    EXPECT_FALSE(micKindOffered(static_cast<std::uint8_t>(~(1U << kind)), kind)) << kind;
  }
  EXPECT_FALSE(micKindOffered(0xff, kMicKindCount));
  EXPECT_FALSE(micKindOffered(0xff, -1));
  EXPECT_STREQ(micKindText(5), "私麦(收费私麦)");
}

// Roles 5 and 12 show the role picture; other roles fall back to the level picture. A name with
// .., a slash or a backslash gives no file at all, even when the other picture would be usable, as
// with ../../Config.
TEST(AvLayout, RolePictureIsTheDisplayRolesBitmapAndNeverAPath) {
  struct Case {
    std::uint32_t roleType;
    const char* rolePicture;
    const char* levelPicture;
    const char* file;
  };
  const Case cases[] = {
      {5, "owner", "level15", "Picture/User/owner.bmp"},    // a room role shows its own picture
      {12, "viceowner", "level1", "Picture/User/viceowner.bmp"},
      {13, "manager", "level15", "Picture/User/level15.bmp"},  // not one of the room's own roles
      {0, "", "level16", "Picture/User/level16.bmp"},
      {0, "", "", ""},                                     // nothing named
      {5, "../../Config", "level15", ""},                  // names from the server stay names
      {0, "", "sub/level15", ""},
      {0, "", "..", ""},
      {0, "", "a\\b", ""},
  };
  for (const Case& c : cases) {
    proto::RoomUser user;
    user.role.roleType = c.roleType;
    user.role.picture = c.rolePicture;
    user.levelPicture = c.levelPicture;
    EXPECT_EQ(rolePictureFile(user), c.file) << c.roleType << " " << c.rolePicture << " " << c.levelPicture;
  }
}

}  // namespace
}  // namespace gui::room
