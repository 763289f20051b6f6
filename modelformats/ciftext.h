// Values of CIF files written by the rules of the format: bare where the
// text allows it, else in quotes or as a text field.
#pragma once

#include <string>

namespace hx::modelformats {

// The text in single quotes, or in double quotes, or as a text field, the
// first form that can hold it (a quote ends a quoted value only before a
// blank, so a name like C1' stays in single quotes).
std::string cifquoted(const std::string &text);

// The text bare when it reads back as itself (no blank or quote, no
// leading _ # $ ; [ ], no reserved word, not . or ?), else cifquoted.
std::string cifvalue(const std::string &text);

}  // namespace hx::modelformats
