// What the personal-details window does with the hall's answer, and where its page is.

#include <gtest/gtest.h>

#include "session/hall/profile_edit.h"

namespace session {
namespace {

// Builds a logged-in own record with a 32-character hex password and a nick. Each case below
// starts from a fresh copy, because applyProfileSaved edits the record in place.
proto::OwnUser loggedIn() {
  proto::OwnUser own;
  own.userId = 10001;
  own.password = "0123456789abcdef0123456789abcdef";
  own.nick = "旧名字";
  return own;
}

// The page URL keeps the hall URL's scheme, host and port, replaces the path with /profile, and
// appends the user id and the stored password. Each of these gives no URL: a relative hall URL, a
// default-constructed guest record, or a record whose password was cleared.
TEST(ProfilePage, LivesOnTheHallsOriginWithTheHallsCredentials) {
  proto::OwnUser own = loggedIn();
  EXPECT_EQ(profilePageUrl("http://site.test:8090/hall/index.html", own),
            "http://site.test:8090/profile?UserID=10001&password=0123456789abcdef0123456789abcdef");
  EXPECT_FALSE(profilePageUrl("hall/index.html", own));
  proto::OwnUser guest;
  EXPECT_FALSE(profilePageUrl("http://site.test/hall/index.html", guest));
  own.password.clear();
  EXPECT_FALSE(profilePageUrl("http://site.test/hall/index.html", own));
}

// Only a zero result changes the record, and only when a typed form is present. With zero and no
// form the save still counts as a success. An empty typed password leaves the stored one
// unchanged.
TEST(ProfileSaved, ResultDecidesWhatTheOwnRecordTakes) {
  struct Case {
    const char* what;
    std::int32_t result;
    std::optional<ProfileTyped> typed;
    bool saved;
    std::string nick;
    std::string password;
  };
  const std::string old = loggedIn().password;
  const Case cases[] = {
      {"refused", 1, ProfileTyped{"新名字", "secret"}, false, "旧名字", old},
      {"any nonzero", -7, ProfileTyped{"新名字", ""}, false, "旧名字", old},
      {"nick only", 0, ProfileTyped{"新名字", ""}, true, "新名字", old},
      // MD5 of "secret", blanks at both ends removed as at login.
      {"nick and password", 0, ProfileTyped{"新名字", " secret "}, true, "新名字",
       "5ebe2294ecd0e0f08eab7690d2a6ee69"},
      {"nick cut to 30 bytes", 0, ProfileTyped{"一二三四五六七八九十一二三四五六", ""}, true,
       "一二三四五六七八九十一二三四五", old},
      {"no form was sent here", 0, std::nullopt, true, "旧名字", old},
  };
  // The message follows `saved` alone, so it is the same for every refusal, whatever nonzero code
  // the hall returned.
  for (const Case& c : cases) {
    proto::OwnUser own = loggedIn();
    const ProfileOutcome outcome = applyProfileSaved(c.result, c.typed, own);
    EXPECT_EQ(outcome.saved, c.saved) << c.what;
    EXPECT_EQ(outcome.message, c.saved ? "修改个人信息成功!" : "修改个人信息失败!") << c.what;
    EXPECT_EQ(own.nick, c.nick) << c.what;
    EXPECT_EQ(own.password, c.password) << c.what;
  }
}

}  // namespace
}  // namespace session
