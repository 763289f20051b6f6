/*
 * Renders the option tables as text, either as online help on stderr or as a manual page in roff
 * form on stdout. Both routes print the generic rows first and then the program's own, through row
 * printers that leave out suboptions without a help text or not available for the program's
 * formats. The availability tables inok and outok have to be filled before either route runs;
 * options() does that ahead of its scan and also puts in the two format lists made by fmtlist.
 */
#include "engine/help.h"

#include <cstdio>

#include "core/linbuf.h"
#include "engine/options.h"
#include "engine/registry.h"
#include "engine/runctl.h"

namespace hx::engine {

namespace {

// Plain -h arrives with which as 0, which matches no row, so just the titles appear; '*' opens the
// details of every row passed in.
bool wanted(char which, int letter)
{
    return which == '*' || which == letter;
}

// Help texts of the trace row are formats that take the program name.
void printhelptext(FILE *f, const optrow &row, const subopt &s)
{
    // The text itself is the format here, so a literal percent sign in a trace help text has to be
    // doubled.
    if (row.letter == 't')
        std::fprintf(f, s.help, core::progname);
    else
        std::fputs(s.help, f);
}

// Masking with 127 keeps the index within the codes 0 to 127 that options() fills in. Rows other
// than i and o have no format restriction.
bool available(const optrow &row, const subopt &s)
{
    if (row.letter == 'i') return inok[s.code & 127] != 0;
    if (row.letter == 'o') return outok[s.code & 127] != 0;
    return true;
}

void helprow(const optrow &row, char which)
{
    std::fprintf(stderr, "       -%c - %s\n", row.letter, row.title);
    if (!wanted(which, row.letter)) return;
    for (const subopt &s : row.sub) {
        // A null keyword closes the table; entries after it are not looked at.
        if (s.keyword == nullptr) break;
        // A suboption without help text is still accepted but not listed, as with smilesname in
        // the input row.
        if (s.help == nullptr || !available(row, s)) continue;
        std::fprintf(stderr, "           %s", s.keyword);
        if (s.needs_value) std::fputs("=<value>", stderr);
        std::fputs(" - ", stderr);
        printhelptext(stderr, row, s);
        std::fputs("\n", stderr);
    }
}

void manrow(const optrow &row)
{
    std::fprintf(stdout, ".TP 4\n.B -%c - %s\n", row.letter, row.title);
    for (const subopt &s : row.sub) {
        if (s.keyword == nullptr) break;
        if (s.help == nullptr || !available(row, s)) continue;
        std::fprintf(stdout, ".IP \"\" 4\n.B %s", s.keyword);
        std::fputs(s.needs_value ? "=<value>\n" : "\n", stdout);
        std::fputs("- ", stdout);
        printhelptext(stdout, row, s);
        std::fputs("\n", stdout);
    }
}

}  // namespace

std::string fmtlist(const fmtdef *registry)
{
    std::string s = "File type (";
    // The registry ends with a null name. Two entries named sdf and mol would give "File type
    // (sdf, mol)".
    for (const fmtdef *f = registry; f->name != nullptr; ++f) {
        if (f != registry) s += ", ";
        s += f->name;
    }
    s += ")";
    return s;
}

int help(progdesc *pd, char which)
{
    std::fprintf(stderr, "\nNAME\n       %s", core::progname);
    if (pd->description != nullptr && pd->description[0] != nullptr)
        std::fprintf(stderr, " - %s\n", pd->description[0]);
    else
        std::fputs("\n", stderr);
    std::fprintf(stderr, "\nSYNOPSIS\n       %s [options] [infile [outfile]]\n", core::progname);
    if (pd->nrows > 0) {
        std::fputs("\nOPTIONS\n", stderr);
        std::fputs("       Options follow the UNIX command line convention: -o [suboption[=value],...]\n", stderr);
        std::fputs("       I.e., options start with a `-' and are separated by spaces.\n", stderr);
        std::fputs("       Suboptions may have values and can be concatenated by commas.\n", stderr);
        std::fprintf(stderr, "       Example: %s -n f=42,t=43 < in > out\n", core::progname);
        std::fputs("\n", stderr);
    }
    for (const optrow &row : genrows) helprow(row, which);
    for (int i = 0; i < pd->nrows; ++i) {
        const optrow &row = pd->rows[i];
        if (row.sub.empty() || row.sub[0].keyword == nullptr) continue;
        // Hidden options are listed for which '#' alone; '*' would pass wanted but is stopped
        // here.
        if (row.letter == '#' && which != '#') continue;
        helprow(row, which);
    }
    std::fputs("       -v - Version\n", stderr);
    std::fputs("       -h - This help\n", stderr);
    std::fputs("       -h <o> | all - Details for option <o> or for all options.\n", stderr);
    std::fputs("       -m - write man page to stdout\n", stderr);
    std::fputs("\n", stderr);
    std::fflush(stderr);
    return 0;
}

void manpage(progdesc *pd)
{
    std::fprintf(stdout, ".TH %s 1 \"%s\"\n", core::progname, versdate);
    std::fprintf(stdout, ".SH NAME\n%s", core::progname);
    if (pd->description != nullptr && pd->description[0] != nullptr)
        std::fprintf(stdout, " \\- %s\n", pd->description[0]);
    else
        std::fputs("\n", stdout);
    std::fprintf(stdout, ".SH SYNOPSIS\n.B %s [options] [infile [outfile]]\n", core::progname);
    std::fputs(".SH DESCRIPTION\n", stdout);
    // Element 0 has gone into the NAME section, so the paragraphs start at 1; testing it first
    // keeps an empty list from being read past its null.
    if (pd->description != nullptr && pd->description[0] != nullptr)
        for (int i = 1; pd->description[i] != nullptr; ++i) std::fprintf(stdout, "%s\n", pd->description[i]);
    if (pd->nrows > 0) {
        std::fputs(".SH OPTIONS\n.PP\n", stdout);
        std::fputs("Options follow the UNIX command syntax standard: -o [suboption[=value],...].\n", stdout);
        std::fputs("I.e., options start with a `-' and are separated by spaces.\n", stdout);
        std::fputs("Suboptions may have values and can be concatenated by commas.\n", stdout);
        std::fputs("\nExample: \n", stdout);
        std::fprintf(stdout, ".B %s -n f=42,t=43 < in > out\n", core::progname);
        std::fputs("will process only records 42 and 43.\n", stdout);
        std::fputs("\n", stdout);
    }
    for (const optrow &row : genrows) manrow(row);
    for (int i = 0; i < pd->nrows; ++i) {
        const optrow &row = pd->rows[i];
        // The hidden row stays out of the manual without condition, unlike in help.
        if (row.sub.empty() || row.sub[0].keyword == nullptr || row.letter == '#') continue;
        manrow(row);
    }
    std::fputs(".TP 4\n.B -v - Version\n", stdout);
    std::fputs(".TP 4\n.B -h - help\n", stdout);
    std::fputs(".TP 4\n.B -h <o> | all - Details for option <o> or for all options.\n", stdout);
    std::fputs(".TP 4\n.B -m - write man page to stdout\n", stdout);
    std::fputs(".SH AUTHOR\n.PP\nThe HALVEX developers\n", stdout);
    // Not flushed here: the end of the run does it, and a program around the
    // engine then learns why a write failed.
}

}  // namespace hx::engine
