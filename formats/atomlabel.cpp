#include "formats/atomlabel.h"

#include <cctype>
#include <cstring>

#include "core/mol.h"
#include "data/elements.h"

namespace hx::formats {

namespace {

constexpr int lastelement = 104;  // element codes with a symbol of their own
constexpr char base36[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// Labels from these on get the codes of the next scheme.
constexpr int firstcoded1 = 1000;  // one-letter elements: "dEnn"
constexpr int firstcoded2 = 100;   // two-letter elements: "EFln"
constexpr int codes1 = 10 * 36 * 36;
constexpr int codes2 = 26 * 36;

bool hassymbol(int sy)
{
    return sy >= 1 && sy <= lastelement;
}

bool twoletters(int sy)
{
    return elsym[sy][1] != ' ' && elsym[sy][1] != '\0';
}

// The symbol upper case in two columns, set right.
void symbol2(int sy, char out[3])
{
    const char *s = hassymbol(sy) ? elsym[sy] : "X ";
    const bool two = hassymbol(sy) && twoletters(sy);
    out[0] = two ? s[0] : ' ';
    out[1] = two ? static_cast<char>(std::toupper(static_cast<unsigned char>(s[1]))) : s[0];
    out[2] = '\0';
}

}  // namespace

const char *labelname(int a)
{
    // Formatted by hand: the MOL2 writer names every atom, and printf would
    // be most of its cost.
    static char buf[16];  // four characters, with room the formats need not fill
    const atom &at = curmol->at(a);
    char sym[3];
    symbol2(at.sy, sym);
    char *p = buf;
    // An atom of no element, or without a label, is named by its symbol alone.
    const int n = at.la;
    if (!hassymbol(at.sy) || n < 1) {
        *p++ = sym[0];
        *p++ = sym[1];
    } else if (n <= 99) {
        *p++ = sym[0];
        *p++ = sym[1];
        if (n >= 10) *p++ = static_cast<char>('0' + n / 10);
        *p++ = static_cast<char>('0' + n % 10);
        if (n < 10) *p++ = ' ';
    } else if (sym[0] != ' ') {
        // Two-letter element: a letter after the symbol, where the names of
        // labels up to 99 have a digit.
        const int c = (n - firstcoded2) % codes2;
        *p++ = sym[0];
        *p++ = sym[1];
        *p++ = static_cast<char>('A' + c / 36);
        *p++ = base36[c % 36];
    } else if (n < firstcoded1) {
        *p++ = sym[1];
        *p++ = static_cast<char>('0' + n / 100);
        *p++ = static_cast<char>('0' + n / 10 % 10);
        *p++ = static_cast<char>('0' + n % 10);
    } else {
        // A digit first, as in the names of hydrogens of proteins: no other
        // name starts with one.
        const int c = (n - firstcoded1) % codes1;
        *p++ = base36[c / 1296];
        *p++ = sym[1];
        *p++ = base36[c / 36 % 36];
        *p++ = base36[c % 36];
    }
    *p = '\0';
    return buf;
}

std::string uniquelabelname(int a)
{
    const atom &at = curmol->at(a);
    if (!hassymbol(at.sy) || at.la < 1) return "";
    if (at.la >= (twoletters(at.sy) ? firstcoded2 + codes2 : firstcoded1 + codes1)) return "";
    return blankscut(labelname(a));
}

std::string blankscut(std::string_view t)
{
    const size_t b = t.find_first_not_of(' ');
    if (b == std::string_view::npos) return "";
    return std::string(t.substr(b, t.find_last_not_of(' ') - b + 1));
}

const char *pdbelement(int a)
{
    static char buf[3];
    const int sy = curmol->at(a).sy;
    if (!hassymbol(sy)) return "  ";
    symbol2(sy, buf);
    return buf;
}

}  // namespace hx::formats
