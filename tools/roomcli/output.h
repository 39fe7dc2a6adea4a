#pragma once
// roomcli prints one line per event on standard output, flushed at once, so a script or a
// test reading the output sees each event as it happens.
//
// Much of what it prints comes from other people (nicks, chat text, notices, room names), and
// it goes to an operator's terminal or a script that reads it line by line. So every printed
// line passes through printable() here, in one place: a peer's text can neither drive the
// terminal (escape sequences) nor start a line of its own (a newline forging "chat from=…").

#include <string>
#include <string_view>

namespace roomcli {

// `text` with what could act on a terminal or break the line written as escapes: the
// controls C0, DEL and C1 (\n, \r, \t, \xNN, \u0085 …), the marks that reorder how a line
// reads (\u202e …), bytes that are not UTF-8 (\xNN), and the backslash itself (\\), so an
// escape seen in the output was always one. Other characters, Chinese included, are kept.
std::string printable(std::string_view text);

// Prints `line` as printable() writes it, then a newline.
void say(const std::string& line);

}  // namespace roomcli
