// The sanitizer against known ways of slipping script or outside content past an HTML
// filter. Each vector must come out inert: an independent walk over the re-parsed output
// finds only allowed tags and attributes, no scheme and no CSS function anywhere, and every
// picture inside the program's picture folder. Sanitizing twice changes nothing more.
#include <gtest/gtest.h>
#include <gumbo.h>

#include <set>
#include <string>

#include "base/text.h"
#include "chat/html_sanitizer.h"
#include "hostile_html.h"

namespace chat {
namespace {

const std::string kHome = "/opt/rc/";
const std::string kPictures = kHome + "Picture/";

std::string lower(std::string s) {
  for (char& c : s) c = base::asciiLower(c);
  return s;
}

void checkInert(const GumboNode* node, const std::string& vector) {
  static const std::set<std::string> kTags = {"font", "b", "i", "u", "s", "strike", "strong",
                                              "em", "span", "p", "br", "img", "html", "head", "body"};
  static const std::set<std::string> kAttributes = {"style", "color", "size", "face", "src",
                                                    "width", "height"};
  if (node->type == GUMBO_NODE_COMMENT || node->type == GUMBO_NODE_CDATA) {
    ADD_FAILURE() << "comment or CDATA survived: " << vector;
  }
  if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT) return;
  const GumboVector* children = node->type == GUMBO_NODE_DOCUMENT ? &node->v.document.children
                                                                  : &node->v.element.children;
  if (node->type == GUMBO_NODE_ELEMENT) {
    const GumboElement& e = node->v.element;
    std::string tag = gumbo_normalized_tagname(e.tag);
    EXPECT_TRUE(e.tag_namespace == GUMBO_NAMESPACE_HTML && kTags.count(tag))
        << "tag <" << tag << "> survived: " << vector;
    for (unsigned i = 0; i < e.attributes.length; ++i) {
      const auto* a = static_cast<const GumboAttribute*>(e.attributes.data[i]);
      std::string name = a->name;
      std::string value = lower(a->value);
      EXPECT_TRUE(kAttributes.count(name)) << "attribute " << name << " survived: " << vector;
      for (const char* bad : {"javascript", "vbscript", "data:", "expression", "url", "(", "\\",
                              "@import", "behavior", "binding", "http:", "//"}) {
        if (name == "src" && std::string(bad) == "//") continue;
        EXPECT_EQ(value.find(bad), std::string::npos)
            << name << "=\"" << a->value << "\" holds " << bad << ": " << vector;
      }
      if (name == "src") {
        EXPECT_EQ(std::string(a->value).rfind(kPictures, 0), 0u) << a->value << ": " << vector;
        EXPECT_EQ(std::string(a->value).find(".."), std::string::npos) << vector;
      }
    }
  }
  for (unsigned i = 0; i < children->length; ++i) {
    checkInert(static_cast<const GumboNode*>(children->data[i]), vector);
  }
}

void expectInert(const std::string& vector) {
  HtmlSanitizer sanitizer(kHome);
  std::string once = sanitizer.sanitize(vector);
  GumboOutput* parsed = gumbo_parse(once.c_str());
  checkInert(parsed->document, vector + "  ->  " + once);
  gumbo_destroy_output(&kGumboDefaultOptions, parsed);
  EXPECT_EQ(sanitizer.sanitize(once), once) << "not stable: " << vector;
}


TEST(HtmlSanitizer, EveryKnownVectorComesOutInert) {
  EXPECT_GE(std::size(chat_test::kHostile), 40u);
  for (const char* vector : chat_test::kHostile) expectInert(vector);
}

TEST(HtmlSanitizer, ChosenVectorsComeOutAsWritten) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"<script>alert(1)</script>hi", "hi"},
      {"<img src=x onerror=alert(1)>", ""},
      {"<a href=\"javascript:alert(1)\">click</a>", "click"},
      {"<a href=\"link[RoomID:5]\">room</a>", "room"},
      {"<font color=\"red\" onmouseover=\"alert(1)\">x</font>", "<font color=\"red\">x</font>"},
      {"<span style=\"color:red;background:url(x)\">x</span>", "<span style=\"color:red\">x</span>"},
      {"<div>a<table><tr><td>b</td></tr></table></div>", "ab"},
      {"<svg><script>alert(1)</script></svg>after", "after"},
      {"a<!-- hidden -->b", "ab"},
      {"<img src=\"C:\\Program Files\\rc\\Picture\\Emotion\\A1.gif\">",
       "<img src=\"/opt/rc/Picture/Emotion/A1.gif\">"},
      {"<img src=\"file:///home/u/rc/Picture/Gift/rose.png\" width=\"20\">",
       "<img src=\"/opt/rc/Picture/Gift/rose.png\" width=\"20\">"},
      {"<img src=\"/opt/rc/Picture/Gift/rose.exe\">", ""},
      {"1 < 2 & 3 > 2", "1 &lt; 2 &amp; 3 &gt; 2"},
      {"<b>unclosed", "<b>unclosed</b>"},
      {"x\"y", "x&quot;y"},
  };
  HtmlSanitizer sanitizer(kHome);
  for (const auto& c : cases) EXPECT_EQ(sanitizer.sanitize(c.in), c.out) << c.in;
}

// What the editor and the chat lines produce passes through untouched.
TEST(HtmlSanitizer, OwnMarkupComesOutUnchanged) {
  const std::string kUnchanged[] = {
      "",
      "plain text 你好",
      "a&amp;b &lt;tag&gt;",
      "&nbsp;&nbsp;two spaces",
      "line one<br>line two",
      "<font color=\"#FF0000\" size=\"3\" face=\"宋体\">red</font>",
      "<b>bold</b><i>italic</i><u>under</u><s>strike</s><strike>old</strike>",
      "<strong>s</strong><em>e</em>",
      "<span style=\"color:#0000FF; font-weight:bold\">blue</span>",
      "<font style=\"font:normal 9pt 宋体; color:#0000FF\">☆欢迎词☆:welcome</font>",
      "<p>para</p>",
      "<img src=\"/opt/rc/Picture/Emotion/Default/35DF3DCCBABC5C2C1545C96BD57F2563.gif\">",
      "{35DF3DCCBABC5C2C1545C96BD57F2563} code stays text",
      "<span style=\"font-family:'Microsoft YaHei'; font-size:12pt\">x</span>",
  };
  HtmlSanitizer sanitizer(kHome);
  for (const std::string& line : kUnchanged) EXPECT_EQ(sanitizer.sanitize(line), line);
}

// Sizes that another user chose stay within what a chat line needs: font sizes within those
// the font dialog offers (8 to 24 points, 11 to 32 pixels, the size words up to xx-large,
// <font size> up to 6), pictures within kMaxPicturePixels. A size in range stays as written,
// one outside becomes the nearest bound in its own unit, and a size in a unit that grows with
// the text around it, or that cannot be bounded here, takes its declaration with it.
TEST(HtmlSanitizer, SizesStayWithinWhatAChatLineNeeds) {
  const std::string kRose = "<img src=\"/opt/rc/Picture/Gift/rose.png\"";
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"<span style=\"font-size:2000000000pt\">x</span>", "<span style=\"font-size:24pt\">x</span>"},
      {"<span style=\"font-size:25pt\">x</span>", "<span style=\"font-size:24pt\">x</span>"},
      {"<span style=\"font-size:24pt\">x</span>", "<span style=\"font-size:24pt\">x</span>"},
      {"<span style=\"font-size:12.5PT\">x</span>", "<span style=\"font-size:12.5PT\">x</span>"},
      {"<span style=\"font-size:1pt\">x</span>", "<span style=\"font-size:8pt\">x</span>"},
      {"<span style=\"font-size:-3pt\">x</span>", "<span style=\"font-size:8pt\">x</span>"},
      {"<span style=\"font-size:900px\">x</span>", "<span style=\"font-size:32px\">x</span>"},
      {"<span style=\"font-size:9px\">x</span>", "<span style=\"font-size:11px\">x</span>"},
      {"<span style=\"font-size:16px\">x</span>", "<span style=\"font-size:16px\">x</span>"},
      {"<span style=\"font-size:xx-large\">x</span>", "<span style=\"font-size:xx-large\">x</span>"},
      {"<span style=\"font-size:xxx-large\">x</span>", "<span>x</span>"},
      {"<span style=\"font-size:-webkit-xxx-large\">x</span>", "<span>x</span>"},
      {"<span style=\"font-size:larger\">x</span>", "<span>x</span>"},
      {"<span style=\"font-size:200%\">x</span>", "<span>x</span>"},
      {"<span style=\"font-size:5em\">x</span>", "<span>x</span>"},
      {"<span style=\"font-size:50vw\">x</span>", "<span>x</span>"},
      {"<span style=\"font-size:1e3pt\">x</span>", "<span>x</span>"},
      {"<span style=\"font-size:2000\">x</span>", "<span>x</span>"},
      {"<span style=\"color:red; font-size:99pt; font-weight:bold\">x</span>",
       "<span style=\"color:red; font-size:24pt; font-weight:bold\">x</span>"},
      {"<font style=\"font:italic bold 2000000000pt 宋体\">x</font>",
       "<font style=\"font:italic bold 24pt 宋体\">x</font>"},
      {"<font style=\"font:700 3pt Arial\">x</font>", "<font style=\"font:700 8pt Arial\">x</font>"},
      {"<font style=\"font:0 Arial\">x</font>", "<font style=\"font:8pt Arial\">x</font>"},
      {"<font style=\"font:normal 199pt宋体; color:#0000FF\">x</font>",
       "<font style=\"font:normal 24pt宋体; color:#0000FF\">x</font>"},
      {"<font style=\"font:bold 5em Arial; color:red\">x</font>", "<font style=\"color:red\">x</font>"},
      {"<font style=\"font:larger Arial\">x</font>", "<font>x</font>"},
      {"<font style=\"font:12ptArial\">x</font>", "<font>x</font>"},
      {"<font size=\"7\">x</font>", "<font size=\"6\">x</font>"},
      {"<font size=\"999\">x</font>", "<font size=\"6\">x</font>"},
      {"<font size=\"+4\">x</font>", "<font size=\"6\">x</font>"},
      {"<font size=\"+1\">x</font>", "<font size=\"+1\">x</font>"},
      {"<font size=\"6\">x</font>", "<font size=\"6\">x</font>"},
      {"<font size=\"0\">x</font>", "<font size=\"1\">x</font>"},
      {"<font size=\"-9\">x</font>", "<font size=\"1\">x</font>"},
      {kRose + " width=\"9999\" height=\"9999\">", kRose + " width=\"120\" height=\"120\">"},
      {kRose + " width=\"99999999999999\">", kRose + " width=\"120\">"},
      {kRose + " width=\"121\" height=\"120\">", kRose + " width=\"120\" height=\"120\">"},
      {kRose + " width=\"60\" height=\"0120\">", kRose + " width=\"60\" height=\"0120\">"},
  };
  HtmlSanitizer sanitizer(kHome);
  for (const auto& c : cases) {
    const std::string once = sanitizer.sanitize(c.in);
    EXPECT_EQ(once, c.out) << c.in;
    EXPECT_EQ(sanitizer.sanitize(once), once) << "not stable: " << c.in;
  }
}

// A reference may name a character the parser never lets through raw; the text comes out as a
// second parse would read it, so sanitizing again changes nothing (a fuzzer found "&#6" and an out-of-range reference).
TEST(HtmlSanitizer, ReferencesToControlsAndNoncharactersComeOutStable) {
  struct Case {
    std::string in;
    std::string out;
  };
  const std::string kReplacement = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"a&#6;b", "a" + kReplacement + "b"},      {"a&#127;b", "a" + kReplacement + "b"},
      {"a&#x81;b", "a" + kReplacement + "b"},    {"a&#xFDD0;b", "a" + kReplacement + "b"},
      {"a&#xFFFE;b", "a" + kReplacement + "b"},  {"a&#x1FFFF;b", "a" + kReplacement + "b"},
      {"a&#13;b", "a\nb"},                       {"a&#9;b&#12;c", "a\tb\fc"},
      {"a&#x80;b", "a\xE2\x82\xAC" "b"},            {"宋体&#xa0;&amp;", "宋体&nbsp;&amp;"},
      // The parser turns this out-of-range reference into a stray lead byte that swallowed
      // the control after it; a second pass used to split them into two replacements.
      {"a&#11111111111&#7;b", "a" + kReplacement + kReplacement + "b"},
      {"a&#4294967296;b", "a" + kReplacement + "b"},
  };
  HtmlSanitizer sanitizer(kHome);
  for (const Case& c : cases) {
    const std::string once = sanitizer.sanitize(c.in);
    EXPECT_EQ(once, c.out) << c.in;
    EXPECT_EQ(sanitizer.sanitize(once), once) << c.in;
  }
  // The same references inside a kept attribute.
  for (const std::string in : {"<font style=\"font-weight:b&#11111111111&#7;0\">x</font>",
                               "<font face=\"a&#6;b\">x</font>", "<font style=\"color:red&#13;\">x</font>"}) {
    const std::string once = sanitizer.sanitize(in);
    EXPECT_EQ(sanitizer.sanitize(once), once) << in;
    EXPECT_NE(once.find("x</font>"), std::string::npos) << once;
  }
}

TEST(HtmlSanitizer, DeepNestingAndLongInputStayBounded) {
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "<b>";
  deep += "x";
  HtmlSanitizer sanitizer(kHome);
  std::string out = sanitizer.sanitize(deep);
  std::size_t opened = 0;
  for (std::size_t at = out.find("<b>"); at != std::string::npos; at = out.find("<b>", at + 1)) ++opened;
  EXPECT_EQ(opened, static_cast<std::size_t>(HtmlSanitizer::kMaxDepth));
  EXPECT_NE(out.find('x'), std::string::npos);

  std::string huge(HtmlSanitizer::kMaxInputBytes + 100, 'a');
  huge.replace(HtmlSanitizer::kMaxInputBytes - 1, 3, "你");  // a character across the cut
  out = sanitizer.sanitize(huge);
  EXPECT_EQ(out.size(), HtmlSanitizer::kMaxInputBytes - 1);
}

// Escaping (and the parser's reopening of misnested formatting tags, which a fuzzer found)
// can make the output many times its input. It stays within what the sanitizer takes whole,
// so a second pass sees all of it and changes nothing; writing stops at a whole character
// or tag, and the tags still open are closed.
TEST(HtmlSanitizer, OutputStaysWithinTheInputBoundAndStable) {
  struct Case {
    std::string in;
    std::string repeated;  // what the output is made of
    std::string prefix, suffix;
  };
  const Case cases[] = {
      {std::string(20000, '<'), "&lt;", "", ""},
      {std::string(12000, '"'), "&quot;", "", ""},
      {"<b>" + std::string(20000, '&') + "</b>", "&amp;", "<b>", "</b>"},
      {"<font color=red><i>" + std::string(30000, '>') + "</i></font>", "&gt;", "<font color=\"red\"><i>", "</i></font>"},
  };
  HtmlSanitizer sanitizer(kHome);
  for (const Case& c : cases) {
    const std::string once = sanitizer.sanitize(c.in);
    ASSERT_LE(once.size(), HtmlSanitizer::kMaxInputBytes) << c.repeated;
    EXPECT_GT(once.size() + c.repeated.size() + c.suffix.size(), HtmlSanitizer::kMaxInputBytes) << c.repeated;
    ASSERT_EQ(once.rfind(c.prefix, 0), 0u) << c.repeated;
    ASSERT_EQ(once.substr(once.size() - c.suffix.size()), c.suffix) << c.repeated;
    const std::string body = once.substr(c.prefix.size(), once.size() - c.prefix.size() - c.suffix.size());
    ASSERT_EQ(body.size() % c.repeated.size(), 0u) << "a character cut in two: " << c.repeated;
    for (std::size_t at = 0; at < body.size(); at += c.repeated.size()) {
      ASSERT_EQ(body.compare(at, c.repeated.size(), c.repeated), 0) << at;
    }
    // Compared without printing: the texts are 64 KB long.
    EXPECT_TRUE(sanitizer.sanitize(once) == once) << "not stable: " << c.repeated;
  }
}

TEST(RebasePicture, KeepsOnlyPlainPathsBelowThePictureFolder) {
  struct Case {
    std::string src;
    std::string out;
  } cases[] = {
      {"Picture/Gift/a.png", "/r/Picture/Gift/a.png"},
      {"/x/picture/Gift/a.PNG", "/r/Picture/Gift/a.PNG"},
      {"/x/Picture/Gift/Picture/a.gif", "/r/Picture/a.gif"},
      {"/x/MyPicture/a.gif", ""},
      {"/x/Picture/.hidden/a.gif", ""},
      {"/x/Picture//a.gif", ""},
      {"/x/Picture/a b.gif", ""},
      {"/x/Picture/a.gif?x=1", ""},
      {"/x/Picture/", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(rebasePicture(c.src, "/r/Picture/"), c.out) << c.src;
}

}  // namespace
}  // namespace chat
