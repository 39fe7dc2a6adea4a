/*
 * Checks the command table from allCommands: numbers unique within a channel, names unique
 * overall, prefixes by channel, topics allowed per channel, and lookup by channel and number.
 */
#include "proto/commands.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace proto {
namespace {

TEST(Commands, EveryNumberIsUniqueOnItsChannelAndInRange) {
  // The set is keyed by channel as well, because one number may serve both channels, as 10021 and
  // 8020 do below.
  std::set<std::pair<Channel, std::uint32_t>> seen;
  std::set<std::string_view> names;
  for (const CommandInfo& c : allCommands()) {
    EXPECT_TRUE(seen.insert({c.channel, c.number}).second) << c.name;
    EXPECT_TRUE(names.insert(c.name).second) << c.name;
    EXPECT_LE(c.number, 99999u) << c.name;
    // Room commands start with cmdRoom, and the others with cmd.
    std::string_view prefix = c.channel == Channel::Room ? "cmdRoom" : "cmd";
    EXPECT_EQ(c.name.substr(0, prefix.size()), prefix);
    EXPECT_NE(c.direction, Direction::Invalid);
  }
}

TEST(Commands, EveryRowHasATopicOfItsChannel) {
  // The topic picks the handler on the receiving side: the hall's are login or hall, the
  // room's are the room session's own or one of its topics.
  const std::set<Topic> hall{Topic::Login, Topic::Hall};
  const std::set<Topic> room{Topic::Session, Topic::Chat, Topic::Gift, Topic::Mic, Topic::Admin};
  for (const CommandInfo& c : allCommands()) {
    const auto& allowed = c.channel == Channel::Hall ? hall : room;
    EXPECT_TRUE(allowed.count(c.topic)) << c.name;
  }
  EXPECT_EQ(findCommand(Channel::Room, cmdRoomGetMicStream)->topic, Topic::Mic);
  EXPECT_EQ(findCommand(Channel::Room, cmdRoomUserInfo)->topic, Topic::Session);
}

TEST(Commands, LookupTellsTheChannelsApart) {
  struct Case {
    Channel channel;
    std::uint32_t number;
    std::string_view name;
  };
  // 20013 exists on the room channel only, so the hall lookup gives unknown. 99999 is within range
  // but unused.
  const Case cases[] = {
      {Channel::Hall, 10021, "cmdHallKeepAlive"},   {Channel::Room, 10021, "cmdRoomKeepAlive"},
      {Channel::Hall, 8020, "cmdHallWebGame"},      {Channel::Room, 8020, "cmdRoomGameWin"},
      {Channel::Room, 20013, "cmdRoomJoin"},        {Channel::Room, 18011, "cmdRoomMicQueueAlt"},
      {Channel::Hall, 20011, "cmdHallEnterRoomAck"}, {Channel::Hall, 20013, "unknown"},
      {Channel::Room, 99999, "unknown"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(commandName(c.channel, c.number), c.name) << c.number;
  }
  EXPECT_EQ(cmdRoomJoinAck, 20111u);
  EXPECT_EQ(cmdHallLoginAck, 11001u);
}

}  // namespace
}  // namespace proto
