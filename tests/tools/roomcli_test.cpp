// roomcli's own rules: the commands it takes on standard input, the bot's script, and what
// it makes of a peer's text before printing it.

#include <gtest/gtest.h>

#include <stdexcept>

#include "bot.h"
#include "line_command.h"
#include "output.h"

namespace roomcli {
namespace {

// The first word picks the command. A user must be a number that is not zero and fits in 32 bits.
// Say and whisper text keeps its inner spaces. Ban and users take no further words, and kick needs
// a kind from 1 to 3 and nothing after it.
TEST(LineCommand, WordsAndTheirArguments) {
  using K = LineCommandKind;
  struct Case {
    const char* line;
    bool valid;
    K kind;
    std::uint32_t user;
    const char* text;
  };
  const Case cases[] = {
      {"say 大家好 晚上好", true, K::Say, 0, "大家好 晚上好"},
      {"say-to 10006 你好", true, K::SayTo, 10006, "你好"},
      {"whisper 10006 只告诉你 一个人", true, K::Whisper, 10006, "只告诉你 一个人"},
      {"ban 10006", true, K::Ban, 10006, ""},
      {"kick 10006 2", true, K::Kick, 10006, ""},
      {"users", true, K::Users, 0, ""},
      {"quit", true, K::Quit, 0, ""},
      {"say", false, K::Invalid, 0, ""},
      {"say-to 10006", false, K::Invalid, 0, ""},
      {"whisper bob hi", false, K::Invalid, 0, ""},
      {"whisper 0 hi", false, K::Invalid, 0, ""},
      {"whisper 99999999999 hi", false, K::Invalid, 0, ""},
      {"ban 10006 now", false, K::Invalid, 0, ""},
      {"kick 10006", false, K::Invalid, 0, ""},
      {"kick 10006 4", false, K::Invalid, 0, ""},
      {"kick 10006 1 now", false, K::Invalid, 0, ""},
      {"users now", false, K::Invalid, 0, ""},
      {"dance", false, K::Invalid, 0, ""},
      {"", false, K::Invalid, 0, ""},
  };
  for (const auto& c : cases) {
    const auto command = parseLineCommand(c.line);
    ASSERT_EQ(command.has_value(), c.valid) << c.line;
    if (!command) continue;
    EXPECT_EQ(command->kind, c.kind) << c.line;
    EXPECT_EQ(command->user, c.user) << c.line;
    EXPECT_EQ(command->text, c.text) << c.line;
  }
  // The kick kind is returned in kickKind rather than user or text.
  for (std::uint8_t kind : {1, 2, 3}) {
    EXPECT_EQ(parseLineCommand("kick 10006 " + std::to_string(kind))->kickKind, kind);
  }
}

// A gift needs exactly three arguments. The target is an id, 0, or "*", which sets anyOtherUser
// with user 0. The gift id and count must not be zero. Horn and big-horn need some text.
TEST(LineCommand, GiftsAndHorns) {
  using K = LineCommandKind;
  struct Case {
    const char* line;
    bool valid;
    K kind;
    std::uint32_t user;
    bool anyOther;
    std::uint32_t gift;
    std::uint32_t count;
    const char* text;
  };
  const Case cases[] = {
      {"gift 10006 4 3", true, K::Gift, 10006, false, 4, 3, ""},
      {"gift 0 20 1", true, K::Gift, 0, false, 20, 1, ""},
      {"gift * 1 11", true, K::Gift, 0, true, 1, 11, ""},
      {"horn 今晚有节目", true, K::Horn, 0, false, 0, 0, "今晚有节目"},
      {"big-horn 大家好", true, K::BigHorn, 0, false, 0, 0, "大家好"},
      {"gift 10006 4", false, K::Invalid, 0, false, 0, 0, ""},
      {"gift 10006 4 0", false, K::Invalid, 0, false, 0, 0, ""},
      {"gift 10006 0 1", false, K::Invalid, 0, false, 0, 0, ""},
      {"gift bob 4 1", false, K::Invalid, 0, false, 0, 0, ""},
      {"gift 10006 4 1 more", false, K::Invalid, 0, false, 0, 0, ""},
      {"horn", false, K::Invalid, 0, false, 0, 0, ""},
  };
  for (const auto& c : cases) {
    const auto command = parseLineCommand(c.line);
    ASSERT_EQ(command.has_value(), c.valid) << c.line;
    if (!command) continue;
    EXPECT_EQ(command->kind, c.kind) << c.line;
    EXPECT_EQ(command->user, c.user) << c.line;
    EXPECT_EQ(command->anyOtherUser, c.anyOther) << c.line;
    EXPECT_EQ(command->giftId, c.gift) << c.line;
    EXPECT_EQ(command->count, c.count) << c.line;
    EXPECT_EQ(command->text, c.text) << c.line;
  }
}

TEST(BotScript, GiftsAndHornsAreActsInTheirTurnAndNothingElseIs) {
  // A line beginning with "!" must parse as a gift or horn command, and it is kept verbatim in
  // lines. Any other command, or a malformed one, throws runtime_error.
  const BotScript script = parseBotScript("大家好\n!gift * 1 3\n!horn 欢迎\n");
  EXPECT_EQ(script.lines, (std::vector<std::string>{"大家好", "!gift * 1 3", "!horn 欢迎"}));
  EXPECT_THROW(parseBotScript("hi\n!kick 10006 2\n"), std::runtime_error);
  EXPECT_THROW(parseBotScript("hi\n!gift nobody\n"), std::runtime_error);
}

TEST(BotScript, LinesAnswersCommentsAndBlanks) {
  // Comment lines and blank lines are skipped, lines are trimmed and lose their CR, and "> " lines
  // become answers.
  const BotScript script = parseBotScript("# comment\n  大家好  \n\n> 我是机器人\r\n再见\n>   \n");
  EXPECT_EQ(script.lines, (std::vector<std::string>{"大家好", "再见"}));
  EXPECT_EQ(script.answers, (std::vector<std::string>{"我是机器人"}));
}

TEST(BotScript, WithoutAnswersTheBotStillAnswers) {
  const std::vector<std::string> standard{"你好！我是聊天机器人，稍后再聊。"};
  // When the script has no answers, or only blank ones, the standard answer is used.
  EXPECT_EQ(parseBotScript("hello\n").answers, standard);
  EXPECT_EQ(parseBotScript("hello\n>   \n").answers, standard);  // a blank answer is none
  EXPECT_EQ(parseBotScript("hello\n> 在\n").answers, std::vector<std::string>{"在"});
}

TEST(BotScript, AScriptWithNothingToSayIsRefused) {
  // A script with answers but no lines to say is refused, as is a file that cannot be read.
  EXPECT_THROW(parseBotScript("# only a comment\n> an answer\n"), std::runtime_error);
  EXPECT_THROW(loadBotScript("/nonexistent/script.txt"), std::runtime_error);
}

// Text from the network reaches a terminal: whatever could drive it or start a line of its own
// is written as an escape, and an escape in the output was always one.
TEST(Printable, ControlsReorderingMarksAndBrokenBytesBecomeEscapes) {
  struct Case {
    const char* name;
    std::string text;
    std::string printed;
  };
  const Case cases[] = {
      {"plain and Chinese", "大家好 hello!", "大家好 hello!"},
      {"empty", "", ""},
      {"newline forging a line", "hi\nchat from=1 to=0 whisper=0 auto=0: forged",
       "hi\\nchat from=1 to=0 whisper=0 auto=0: forged"},
      {"carriage return and tab", "a\rb\tc", "a\\rb\\tc"},
      {"clear screen", "\x1b[2J\x1b[H", "\\x1b[2J\\x1b[H"},
      {"window title", "\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
      {"other controls", std::string("a\0b\x08\x7f", 5), "a\\x00b\\x08\\x7f"},
      {"C1 introducer and next line", "\xc2\x9b" "31m\xc2\x85", "\\u009b31m\\u0085"},
      {"right-to-left override", "abc\xe2\x80\xae" "cba", "abc\\u202ecba"},
      {"line separator", "a\xe2\x80\xa8" "b", "a\\u2028b"},
      {"bytes that are not UTF-8", "\xff\xe4\xbd", "\\xff\\xe4\\xbd"},
      {"a backslash stays readable", "C:\\x1b", "C:\\\\x1b"},
  };
  for (const Case& c : cases) EXPECT_EQ(printable(c.text), c.printed) << c.name;
}

// Every event roomcli prints goes through say(): one line out, whatever the text held.
TEST(Printable, SayPrintsOneLineWhateverThePeerWrote) {
  ::testing::internal::CaptureStdout();
  // say() prints the printable form followed by exactly one newline, so the embedded newline and
  // escape sequence cannot start a forged line or recolour the terminal.
  say("chat from=10005 to=0 whisper=0 auto=0: hi\nchat from=10001 to=0 whisper=0 auto=0: \x1b[31mforged");
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "chat from=10005 to=0 whisper=0 auto=0: hi\\nchat from=10001 to=0 whisper=0 auto=0: "
                 "\\x1b[31mforged\n");
}

}  // namespace
}  // namespace roomcli
