/*
 * Turns a text into a CIF token, bare if no rule forbids it, otherwise in the first of three
 * enclosing forms that can hold it.
 */
#include "modelformats/ciftext.h"

#include <cctype>

namespace hx::modelformats {

namespace {

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A quote character q closes a value only when a blank or the end follows.
bool quotable(const std::string &text, char q)
{
    if (text.find_first_of("\n\r") != std::string::npos) return false;
    // A quote at the very end does no harm, but in 5' end the blank after it would close the value
    // early, so double quotes are used.
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == q && i + 1 < text.size() && blank(text[i + 1])) return false;
    return true;
}

bool startsword(const std::string &text, const char *word)
{
    size_t i = 0;
    // Only the text is lowered, so word must be given in lower case; LOOP_1 then matches loop_ and
    // gets quoted.
    for (; word[i] != '\0'; ++i)
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
    return true;
}

}  // namespace

std::string cifquoted(const std::string &text)
{
    if (quotable(text, '\'')) return "'" + text + "'";
    if (quotable(text, '"')) return "\"" + text + "\"";
    return "\n;" + text + "\n;\n";
}

std::string cifvalue(const std::string &text)
{
    bool bare = !text.empty() && text != "." && text != "?" &&
                std::string("_#$'\";[]").find(text[0]) == std::string::npos && !startsword(text, "data_") &&
                !startsword(text, "save_") && !startsword(text, "loop_") && !startsword(text, "stop_") &&
                !startsword(text, "global_");
    for (char c : text)
        if (blank(c)) bare = false;
    return bare ? text : cifquoted(text);
}

}  // namespace hx::modelformats
