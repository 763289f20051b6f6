#include "engine/help.h"

#include <unistd.h>

#include <cstring>

#include "engine/linbuf.h"
#include "engine/options.h"
#include "engine/registry.h"
#include "engine/runctl.h"

namespace hx::engine {

namespace {

FILE *tracefile = nullptr;  // the trace file opened by the previous ioopen

// A trace file name from the caller must name a file in the working directory.
bool plainname(const char *name)
{
    if (name[0] == '\0') return false;
    if (std::strchr(name, '/') != nullptr || std::strchr(name, '\\') != nullptr || std::strchr(name, ':') != nullptr)
        return false;
    return std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

bool wanted(char which, int letter)
{
    return which == '*' || which == letter;
}

// Help texts of the trace row are formats that take the program name.
void printhelptext(FILE *f, const optrow &row, const subopt &s)
{
    if (row.letter == 't')
        std::fprintf(f, s.help, progname);
    else
        std::fputs(s.help, f);
}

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
        if (s.keyword == nullptr) break;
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

void splitfn(std::string &name, std::string &dir, const char *path)
{
    // Directory separators of every platform the program word may come from.
    const char *cut = nullptr;
    for (const char *p = path; *p != '\0'; ++p)
        if (*p == ':' || *p == '\\' || *p == '/') cut = p;
    const char *base = cut != nullptr ? cut + 1 : path;
    dir.assign(path, base);
    name = base;
    if (size_t dot = name.find('.'); dot != std::string::npos) name.resize(dot);
}

void initprog(const char *progword)
{
    trace.fp = stderr;
    trcfp = stderr;
    genopt.tron = 1;
    std::string name, dir;
    splitfn(name, dir, progword != nullptr ? progword : "");
    if (name.empty()) name = "halvex";
    std::snprintf(progname, sizeof progname, "%s", name.c_str());
    // Data files are looked up next to the running executable, never in a
    // directory taken from the program word.
    char exe[sizeof progdir];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    progdir[0] = '\0';
    if (n > 0) {
        exe[n] = '\0';
        if (char *slash = std::strrchr(exe, '/'); slash != nullptr) {
            slash[1] = '\0';
            std::snprintf(progdir, sizeof progdir, "%s", exe);
        }
    }
}

int ioopen()
{
    std::string deflt = progname;
    if (size_t dot = deflt.find('.'); dot != std::string::npos) deflt.resize(dot);
    deflt += ".trc";
    std::string name = deflt;
    if (genopt.tracefile[0] != '\0') {
        if (plainname(genopt.tracefile))
            name = genopt.tracefile;
        else
            tprintf("WARNING ioopen(): Trace file name %s is not a plain file name, using %s\n", genopt.tracefile,
                    deflt.c_str());
    }
    trace.fp = stderr;
    trcfp = stderr;
    if (genopt.tron) {
        if (tracefile != nullptr) {
            std::fclose(tracefile);
            tracefile = nullptr;
        }
        tracefile = std::fopen(name.c_str(), "w");
        if (tracefile == nullptr) {
            tprintf("ERROR ioopen(): Can't open trace file %s\n", name.c_str());
        } else {
            trcfp = tracefile;
            if (!genopt.trstderr) trace.fp = tracefile;
        }
    }
    trace.err = 1;
    trace.wrn = 1;
    return 1;
}

std::string fmtlist(const fmtdef *registry)
{
    std::string s = "File type (";
    for (const fmtdef *f = registry; f->name != nullptr; ++f) {
        if (f != registry) s += ", ";
        s += f->name;
    }
    s += ")";
    return s;
}

int help(progdesc *pd, char which)
{
    std::fprintf(stderr, "\nNAME\n       %s", progname);
    if (pd->description != nullptr && pd->description[0] != nullptr)
        std::fprintf(stderr, " - %s\n", pd->description[0]);
    else
        std::fputs("\n", stderr);
    std::fprintf(stderr, "\nSYNOPSIS\n       %s [options] [infile [outfile]]\n", progname);
    if (pd->nrows > 0) {
        std::fputs("\nOPTIONS\n", stderr);
        std::fputs("       Options follow the UNIX command line convention: -o [suboption[=value],...]\n", stderr);
        std::fputs("       I.e., options start with a `-' and are separated by spaces.\n", stderr);
        std::fputs("       Suboptions may have values and can be concatenated by commas.\n", stderr);
        std::fprintf(stderr, "       Example: %s -n f=42,t=43 < in > out\n", progname);
        std::fputs("\n", stderr);
    }
    for (const optrow &row : genrows) helprow(row, which);
    for (int i = 0; i < pd->nrows; ++i) {
        const optrow &row = pd->rows[i];
        if (row.sub.empty() || row.sub[0].keyword == nullptr) continue;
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
    std::fprintf(stdout, ".TH %s 1 \"%s\"\n", progname, versdate);
    std::fprintf(stdout, ".SH NAME\n%s", progname);
    if (pd->description != nullptr && pd->description[0] != nullptr)
        std::fprintf(stdout, " \\- %s\n", pd->description[0]);
    else
        std::fputs("\n", stdout);
    std::fprintf(stdout, ".SH SYNOPSIS\n.B %s [options] [infile [outfile]]\n", progname);
    std::fputs(".SH DESCRIPTION\n", stdout);
    if (pd->description != nullptr && pd->description[0] != nullptr)
        for (int i = 1; pd->description[i] != nullptr; ++i) std::fprintf(stdout, "%s\n", pd->description[i]);
    if (pd->nrows > 0) {
        std::fputs(".SH OPTIONS\n.PP\n", stdout);
        std::fputs("Options follow the UNIX command syntax standard: -o [suboption[=value],...].\n", stdout);
        std::fputs("I.e., options start with a `-' and are separated by spaces.\n", stdout);
        std::fputs("Suboptions may have values and can be concatenated by commas.\n", stdout);
        std::fputs("\nExample: \n", stdout);
        std::fprintf(stdout, ".B %s -n f=42,t=43 < in > out\n", progname);
        std::fputs("will process only records 42 and 43.\n", stdout);
        std::fputs("\n", stdout);
    }
    for (const optrow &row : genrows) manrow(row);
    for (int i = 0; i < pd->nrows; ++i) {
        const optrow &row = pd->rows[i];
        if (row.sub.empty() || row.sub[0].keyword == nullptr || row.letter == '#') continue;
        manrow(row);
    }
    std::fputs(".TP 4\n.B -v - Version\n", stdout);
    std::fputs(".TP 4\n.B -h - help\n", stdout);
    std::fputs(".TP 4\n.B -h <o> | all - Details for option <o> or for all options.\n", stdout);
    std::fputs(".TP 4\n.B -m - write man page to stdout\n", stdout);
    std::fputs(".SH AUTHOR\n.PP\nThe HALVEX developers\n", stdout);
    std::fflush(stdout);
}

}  // namespace hx::engine
