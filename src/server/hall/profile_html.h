#pragma once
// The personal-details page as HTML: the form, and the page that follows a post. UTF-8
// throughout; every value from the user or the store is escaped. The client's details
// window reads the form by its names (form "profile", fields "nick", "password",
// "password2"), so they are part of what the page promises.

#include <string>
#include <string_view>

namespace server {

std::string htmlEscape(std::string_view text);

// The form for `nick` with the post token, posting to `action` (the page's own path, so the
// query that authenticated the page is not sent again); `problem`, when not empty, says what was wrong
// with the last post.
std::string profileFormPage(std::string_view action, std::string_view nick, std::string_view token,
                            std::string_view problem);
// A page with one message and no form (saved, failed, refused).
std::string profileMessagePage(std::string_view title, std::string_view message);

}  // namespace server
