/*
 * Builds the personal-details pages as complete UTF-8 HTML documents from one shared head and
 * tail. The form and the message page both escape every value they put in, through `htmlEscape`.
 */
#include "server/hall/profile_html.h"

namespace server {

namespace {

constexpr std::string_view kHead =
    "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
    "<title>个人资料</title><style>"
    "body{font:14px sans-serif;margin:16px;background:#f4f7fb;color:#222}"
    "label{display:block;margin:10px 0 2px}"
    "input[type=text],input[type=password]{width:240px;padding:3px}"
    "button{margin-top:14px;padding:4px 18px}"
    ".problem{color:#b00000}"
    "</style></head><body>\n";
constexpr std::string_view kTail = "</body></html>\n";

}  // namespace

// Escapes the five characters that matter in text and in single- or double-quoted attributes: a"b
// becomes a&quot;b. Every other byte, multi-byte UTF-8 included, is copied unchanged.
std::string htmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string profileFormPage(std::string_view action, std::string_view nick, std::string_view token,
                            std::string_view problem) {
  std::string page(kHead);
  page += "<h3>个人资料</h3>\n";
  // The problem paragraph appears only when there is a problem.
  if (!problem.empty()) page += "<p class=\"problem\" id=\"problem\">" + htmlEscape(problem) + "</p>\n";
  page += "<form name=\"profile\" id=\"profile\" method=\"post\" action=\"" + htmlEscape(action) + "\">\n";
  page += "<input type=\"hidden\" name=\"token\" value=\"" + htmlEscape(token) + "\">\n";
  page += "<label for=\"nick\">昵称</label><input type=\"text\" id=\"nick\" name=\"nick\" maxlength=\"30\" value=\"" +
          htmlEscape(nick) + "\">\n";
  // Password fields are never filled in, even when the form is shown again after a bad post.
  page += "<label for=\"password\">新密码（不改请留空）</label>"
          "<input type=\"password\" id=\"password\" name=\"password\" maxlength=\"32\" autocomplete=\"new-password\">\n";
  page += "<label for=\"password2\">再输一次新密码</label>"
          "<input type=\"password\" id=\"password2\" name=\"password2\" maxlength=\"32\" autocomplete=\"new-password\">\n";
  page += "<div><button type=\"submit\" id=\"save\">保存</button></div>\n</form>\n";
  page += kTail;
  return page;
}

std::string profileMessagePage(std::string_view title, std::string_view message) {
  std::string page(kHead);
  page += "<h3>" + htmlEscape(title) + "</h3>\n<p id=\"message\">" + htmlEscape(message) + "</p>\n";
  page += kTail;
  return page;
}

}  // namespace server
