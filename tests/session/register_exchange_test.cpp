/*
 * These tests check the registration exchange against a fake clock and a recording outbox. The
 * first request leaves 2 s after start. Each server is then tried in turn, 2 s apart. If nothing
 * arrives for 2 s after the last try, the view gets one failure line, running() turns false and
 * later ticks send nothing. A RegisterAck ends the exchange with success or failure text and
 * silences the timer. Other commands, and an ack that arrives before any request was sent, change
 * nothing.
 */
#include <gtest/gtest.h>

#include "hall_harness.h"
#include "session/hall/register_exchange.h"

namespace session::test {
namespace {

// Records every view callback as one string, so a whole call sequence can be compared with a
// single vector.
class RecordingRegisterView : public RegisterView {
 public:
  void registrationFailed(const std::string& text) override { events.push_back("failed " + text); }
  void registered(std::int32_t id, const std::string& text) override {
    events.push_back("ok " + std::to_string(id) + " " + text);
  }
  std::vector<std::string> events;
};

struct Registering {
  // Members are built in declaration order, so clock, out and view exist before exchange takes
  // them. The form's userId of 99 goes out as 0.
  Registering() : exchange({kServerA, kServerB}, "0A1B2C3D4E5F", view, out.sender()) {
    proto::Registration form;
    form.userId = 99;  // the request always asks for a new id
    form.nick = "新人";
    form.password = "0123456789abcdef0123456789abcdef";
    form.age = 18;
    exchange.start(clock.now(), form);
  }
  // Ticks in 100 ms steps, so a 2000 ms deadline is seen exactly at its tick. A length that is not
  // a multiple of 100 rounds up to the next step.
  void advance(base::TickMs ms) {
    for (base::TickMs done = 0; done < ms; done += 100) {
      clock.advance(100);
      exchange.tick(clock.now());
    }
  }
  base::FakeClock clock;
  Outbox out;
  RecordingRegisterView view;
  RegisterExchange exchange;
};

TEST(RegisterExchange, TriesEachServer2sApartThenFails) {
  Registering r;
  r.advance(1900);
  EXPECT_TRUE(r.out.sent.empty());
  r.advance(100);
  auto first = r.out.take(proto::cmdRegister);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].ip, kServerA);
  EXPECT_EQ(first[0].port, kHallPort);
  auto form = proto::read<proto::Registration>(first[0].record);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->userId, 0);
  EXPECT_EQ(form->nick, "新人");
  EXPECT_EQ(form->adapter, "0A1B2C3D4E5F");
  r.advance(2000);
  auto second = r.out.take(proto::cmdRegister);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].ip, kServerB);
  r.advance(1900);
  EXPECT_TRUE(r.view.events.empty());
  r.advance(100);
  EXPECT_EQ(r.view.events, (std::vector<std::string>{"failed 注册失败！"}));
  EXPECT_FALSE(r.exchange.running());
  r.advance(10000);
  EXPECT_TRUE(r.out.sent.empty());
}

TEST(RegisterExchange, AnswerStopsTheTimer) {
  struct Case {
    std::int16_t result;
    const char* event;
  };
  for (auto c : {Case{0, "ok 5001 请牢记您的ID：5001"}, Case{3, "failed 注册失败！"}}) {
    Registering r;
    r.advance(2000);
    r.exchange.dispatch(proto::build(proto::HallKicked{1}));  // other commands are ignored
    EXPECT_TRUE(r.view.events.empty());
    r.exchange.dispatch(proto::build(proto::RegisterAck{5001, c.result}));
    EXPECT_EQ(r.view.events, (std::vector<std::string>{c.event}));
    r.out.sent.clear();
    r.advance(6000);
    EXPECT_TRUE(r.out.sent.empty());
    EXPECT_EQ(r.view.events.size(), 1u);
  }
}

TEST(RegisterExchange, AnswerBeforeAnyRequestIsIgnored) {
  Registering r;
  r.exchange.dispatch(proto::build(proto::RegisterAck{5001, 0}));
  EXPECT_TRUE(r.view.events.empty());
  EXPECT_TRUE(r.exchange.running());
}

}  // namespace
}  // namespace session::test
