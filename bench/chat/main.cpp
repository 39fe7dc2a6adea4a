// bench_chat: chat lines built and sanitized per second for a realistic mix of messages
// (plain text, styled text with emotions, hostile input), next to gumbo's bare parse of the
// same text, which is the floor for any sanitizer built on a parser. Also a 2,000-character
// hostile line on its own, to show there is no quadratic corner.
#include <gumbo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "chat/catalogues.h"
#include "chat/chat_lines.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs `fn` over every message for three rounds of a third of `seconds` each; answers the
// best round's messages per second, so that a busy machine's stalls do not count.
double perSecond(const std::vector<std::string>& messages, double seconds,
                 const std::function<void(const std::string&)>& fn) {
  // One untimed pass first, so first-touch costs such as cache misses and first allocations fall
  // outside every round.
  for (const auto& m : messages) fn(m);  // warm up
  double best = 0;
  for (int round = 0; round < 3; ++round) {
    std::size_t done = 0;
    auto start = Clock::now();
    double elapsed = 0;
    // A do-while always runs at least one full pass per round, even when `seconds` is zero or
    // tiny, so `done` is never zero when it is divided.
    do {
      for (const auto& m : messages) fn(m);
      done += messages.size();
      elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < seconds / 3);
    // Worked example: 47 messages done 26 times (1,222) in 0.34 s gives about 3,594 per second;
    // the highest of the three rounds is kept.
    best = std::max(best, static_cast<double>(done) / elapsed);
  }
  return best;
}

void bareParse(const std::string& html) {
  // Default options parse the text as a whole document, with no fragment context; this is the bare
  // floor.
  GumboOutput* out = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
  gumbo_destroy_output(&kGumboDefaultOptions, out);
}

// Reads `codes[0]` to `codes[4]`, so `codes` must hold at least five entries; main pads it to
// five.
std::vector<std::string> mix(const std::vector<std::string>& codes) {
  std::vector<std::string> plain = {
      "大家好，今天天气不错，我们一起来唱歌吧！",
      "主持人唱得真好听，再来一首",
      "hello everyone, how are you doing today?",
      "哈哈哈哈哈哈",
      "欢迎新朋友来到房间，有什么需要可以问管理员哦",
  };
  std::vector<std::string> styled = {
      "<font color=\"#FF0000\"><b>恭喜恭喜</b></font>" + codes[0] + codes[1],
      "<span style=\"color:#0000FF; font-weight:bold\">晚上好</span>" + codes[2] + "<br>第二行" + codes[0],
      codes[3] + codes[3] + codes[3] + " 太好笑了 <i>真的</i>",
      "<b><u>重要通知</u></b>：今晚八点有活动 " + codes[4],
  };
  std::vector<std::string> hostile = {
      "<img src=x onerror=alert(1)>看这里",
      "<script>alert(document.cookie)</script>hi",
      "<a href=\"javascript:alert(1)\">点我领金币</a>",
      "<span style=\"background:url(javascript:alert(1))\">x</span><svg onload=alert(1)>",
      "<iframe src=\"http://evil.example\"></iframe><!-- x --><object data=x></object>",
  };
  // Most chat is plain, some is styled, a little is hostile.
  std::vector<std::string> out;
  // Six copies of the 5 plain lines (30), three of the 4 styled (12) and the 5 hostile lines once
  // give 47 messages, about 64 % plain.
  for (int i = 0; i < 6; ++i) out.insert(out.end(), plain.begin(), plain.end());
  for (int i = 0; i < 3; ++i) out.insert(out.end(), styled.begin(), styled.end());
  out.insert(out.end(), hostile.begin(), hostile.end());
  return out;
}

std::string hostileLine(std::size_t chars) {
  const char* pieces[] = {"<b><i><u><font color=red onmouseover=alert(1)>", "<img src=x onerror=alert(1)>",
                          "<svg><script>alert(1)</script></svg>", "<span style=\"x:expression(alert(1))\">",
                          "<a href=javascript:alert(1)>", "&lt;&#106;&#x61;", "<!--c-->", "<table><tr><td>"};
  std::string out;
  // The eight pieces are appended in turn, wrapping with `i % 8`, until the text is at least
  // `chars` bytes long.
  for (std::size_t i = 0; out.size() < chars; ++i) out += pieces[i % std::size(pieces)];
  // Cutting back to exactly `chars` bytes can end the line inside a tag, an entity or a multi-byte
  // character, which the parsers must also survive.
  out.resize(chars);
  return out;
}

// The parse the sanitizer itself runs: a fragment in a div, no error list.
void fragmentParse(const std::string& html) {
  // Starts from the defaults and changes only the fragment context, namespace and error limit.
  GumboOptions options = kGumboDefaultOptions;
  options.fragment_context = GUMBO_TAG_DIV;
  options.fragment_namespace = GUMBO_NAMESPACE_HTML;
  options.max_errors = 0;
  GumboOutput* out = gumbo_parse_with_options(&options, html.data(), html.size());
  gumbo_destroy_output(&kGumboDefaultOptions, out);
}

// Each ratio is a parse rate divided by the built-and-sanitized rate: for example 200,000/s
// against 80,000/s gives 2.5, so higher means building a line costs more per parse.
struct Ratios {
  double vsBare;
  double vsFragment;
};

}  // namespace

int main(int argc, char** argv) {
  // Each measurement gets this many seconds, split over three rounds.
  double seconds = 1.0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::printf("usage: bench_chat [--seconds S]\n"
                  "Chat lines built and sanitized per second vs gumbo's bare parse of the same text.\n");
      return 0;
    }
    // `--seconds` with no value after it is ignored; a value `atof` cannot read becomes 0, which
    // leaves one pass per round.
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds = std::atof(argv[++i]);
  }
  std::string home = std::string(RC_SOURCE_DIR) + "/data/";
  chat::Catalogues catalogues;
  catalogues.load(home);
  std::vector<std::string> codes;
  // Takes the first five face ids in group order, each wrapped in braces as an emotion code.
  for (const auto& group : catalogues.emotions().groups()) {
    for (const auto& face : group.faces) {
      if (codes.size() < 5) codes.push_back("{" + face.id + "}");
    }
  }
  while (codes.size() < 5) codes.push_back("{00000000000000000000000000000000}");
  chat::ChatLines lines(home, catalogues.emotions());
  // The own id differs from the sender 20002 used below, so each line is built as another user's
  // message.
  lines.setOwnUserId(10001);

  auto run = [&](const char* name, const std::vector<std::string>& messages) {
    std::size_t bytes = 0;
    for (const auto& m : messages) bytes += m.size();
    double parse = perSecond(messages, seconds, bareParse);
    double fragment = perSecond(messages, seconds, fragmentParse);
    // Times the sanitizer alone, without building the line around it.
    double sanitize = perSecond(messages, seconds, [&](const std::string& m) { lines.sanitizer().sanitize(m); });
    double whole = perSecond(messages, seconds, [&](const std::string& m) {
      // The message is built inside the timed call, so its construction counts toward the
      // whole-line rate.
      chat::ChatMessage msg{20002, "Bob", 0, "大家", false, {"宋体", 12, 0, 0}, m, "12:00:00", "", ""};
      lines.showChat(msg);
    });
    std::printf("%-14s %3zu msgs %6.0f B/msg | bare parse %8.0f/s | same-options parse %8.0f/s | "
                "sanitize %8.0f/s (%.2fx) | line built+sanitized %8.0f/s (%.2fx bare, %.2fx same-options)\n",
                name, messages.size(), static_cast<double>(bytes) / messages.size(), parse, fragment,
                sanitize, parse / sanitize, whole, parse / whole, fragment / whole);
    return Ratios{parse / whole, fragment / whole};
  };
  std::printf("bench_chat: %d emotions loaded, %.1f s per measurement\n",
              static_cast<int>(catalogues.emotions().imageCount()), seconds);
  Ratios mixRatio = run("mix", mix(codes));
  // A single-message list, so each pass times one long line.
  Ratios hostile = run("hostile 2000", {hostileLine(2000)});
  Ratios hostile16k = run("hostile 16000", {hostileLine(16000)});
  // The goal is only printed; the exit status is 0 whatever the ratios.
  std::printf("goal: mix <= 2.00x, hostile 2000 <= 3.00x of the bare parse\n");
  std::printf("chat_bench mix_ratio=%.2f hostile2000_ratio=%.2f hostile16000_ratio=%.2f "
              "mix_ratio_same_options=%.2f hostile2000_ratio_same_options=%.2f\n",
              mixRatio.vsBare, hostile.vsBare, hostile16k.vsBare, mixRatio.vsFragment, hostile.vsFragment);
  return 0;
}
