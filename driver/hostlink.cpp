#include "driver/hostlink.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "driver/hexwords.h"
#include "driver/stdstreams.h"
#include "core/exit.h"
#include "core/linbuf.h"
#include "core/memory.h"
#include "core/tracefile.h"
#include "engine/mtext.h"
#include "engine/runctl.h"
#include "formats/mdl.h"

namespace hx::driver {

namespace {

constexpr const char *exportline = "halvex -i t=sdf -o t=sdf -d wh";
constexpr std::string_view recordend = "$$$$";

// The engine's texts of one record; they stay the engine's until its next call.
struct enginetexts {
    std::string_view out;
    const char *msg;
};

// The engine releases the command line it is given, so every call gets a copy.
enginetexts runrecord(const std::string &cmdline, std::string &record)
{
    char *cmd = static_cast<char *>(Malloc(cmdline.size() + 1));
    std::memcpy(cmd, cmdline.c_str(), cmdline.size() + 1);
    char *out = nullptr;
    char *msg = nullptr;
    runapi(cmd, record.data(), &out, &msg);
    return {out != nullptr ? std::string_view(out) : std::string_view(), msg != nullptr ? msg : ""};
}

// The engine takes a C text: NUL bytes of a damaged record become blanks, so
// that the rest of the record is not lost.
void blanknuls(std::string &text, size_t from)
{
    std::replace(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), '\0', ' ');
}

// A host that has gone away, or a disk that is full, ends the link.
void mustflush(std::FILE *f)
{
    if (std::fflush(f) != 0) hlerror();
}

// The file the driver reads or writes: the engine's trace file must not be
// it, or every engine call would empty it.
struct ownfile {
    bool set = false;
    dev_t dev = 0;
    ino_t ino = 0;
    const char *what = "";
} own;

void keepown(const struct stat &st, const char *what)
{
    own = {true, st.st_dev, st.st_ino, what};
    core::tracerefused = [](const char *name) -> const char * {
        struct stat tr;
        return own.set && ::stat(name, &tr) == 0 && tr.st_dev == own.dev && tr.st_ino == own.ino ? own.what : nullptr;
    };
}

// A line longer than the engine takes is not held, in either mode.
void saytoolong(const char *who, std::string &msg)
{
    char text[128];
    std::snprintf(text, sizeof text, "ERROR %s(): Input line longer than %zu bytes refused\n", who, maxline);
    msg = text;
}

enum class got { line, refused, end };

// Reads the next line of in with its newline (when it has one) into line;
// end at the end of the input. A line longer than maxline is read to its
// end without being kept: it is refused, and comes as an empty line (its
// newline alone), so that the lines of its record stay in step.
got readline(std::istream &in, std::string &line)
{
    line.clear();
    bool any = false, over = false;
    char piece[65536];
    for (;;) {
        in.get(piece, sizeof piece, '\n');
        const size_t n = static_cast<size_t>(in.gcount());
        if (n > 0) {
            any = true;
            if (!over && line.size() + n > maxline) {
                over = true;
                std::string().swap(line);
            }
            if (!over) line.append(piece, n);
        }
        if (in.eof()) break;
        in.clear();  // an empty piece: the line ends here, or the input does
        const int c = in.peek();
        if (c == '\n') {
            in.ignore();
            line += '\n';
            return over ? got::refused : got::line;
        }
        if (c == std::istream::traits_type::eof()) break;
    }
    if (!any) return got::end;
    return over ? got::refused : got::line;
}

// One record of an import file: one line of a SMILES file, or the lines of an
// SD file up to and including the one that ends it, as the SD reader takes it.
// False when a line of it was refused.
bool readrecord(std::istream &in, bool smiles, std::string &record, std::string &line)
{
    record.clear();
    bool whole = true;
    formats::sdterm term;
    for (got g; (g = readline(in, line)) != got::end;) {
        if (g == got::refused) whole = false;
        record += line;
        std::string_view l(line);
        if (!l.empty() && l.back() == '\n') l.remove_suffix(1);
        if (smiles || term.ends(l)) break;
    }
    blanknuls(record, 0);
    return whole;
}

}  // namespace

bool hlparse(int argc, const char *const *argv, hlargs &a)
{
    if (argc != 4) return false;
    const char *mode = argv[1], *count = argv[2];
    if (std::strlen(mode) < 2 || mode[0] != '-' || (mode[1] != 'l' && mode[1] != 's')) return false;
    a.mode = mode[1];
    if (std::strlen(count) < 3) return false;
    a.limit = ULONG_MAX;
    if (count[1] == 'n' && count[2] != '-') {
        unsigned long n = 0;
        for (const char *p = count + 2; *p != '\0'; ++p) {
            if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
            const unsigned long digit = static_cast<unsigned long>(*p - '0');
            // A limit beyond every count is no limit.
            n = n > (ULONG_MAX - digit) / 10 ? ULONG_MAX : n * 10 + digit;
        }
        a.limit = n;
    }
    a.file = argv[3];
    return true;
}

void hlerror()
{
    std::fputs("COMMUNICATION ERROR\n", stderr);
    hxexit(-1);
}

int hlimport(const std::string &file, unsigned long limit)
{
    // A directory opens like a file but reads as an empty one: it would end
    // the link as if the file held no record.
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) hlerror();
    std::ifstream in(file, std::ios::binary);
    // The host reads the results on standard output.
    if (!in || wasclosed(STDOUT_FILENO) || namesclosed(file.c_str())) hlerror();
    if (struct stat st; ::stat(file.c_str(), &st) == 0) keepown(st, "the input file");
    const bool smiles = file.find(".smi") != std::string::npos;
    const std::string cmdline = std::string("halvex ") + (smiles ? "-i t=smiles" : "") + " -o t=sdf -d wh";

    std::string record, line, words, refused;
    for (unsigned long k = 0; k < limit && in.peek() != std::ifstream::traits_type::eof(); ++k) {
        const bool whole = readrecord(in, smiles, record, line);
        if (record.empty() && whole) break;
        // A record with a refused line is not the record of the file: the
        // host has an empty output and the reason for it.
        enginetexts t{};
        if (whole) {
            t = runrecord(cmdline, record);
        } else {
            saytoolong("hlimport", refused);
            t.msg = refused.c_str();
        }
        // One write of the whole record's words: the host reads the same
        // stream as when every word is flushed on its own, without a system
        // call per four bytes.
        words.clear();
        putwords(t.out, words);
        if (std::fwrite(words.data(), 1, words.size(), stdout) != words.size()) hlerror();
        mustflush(stdout);
        std::fputs("Halvex error report ((\n", stderr);
        std::fputs(t.msg, stderr);
        std::fputs("\n)) end of error report\n", stderr);
        std::fflush(stderr);
    }
    runapi(nullptr, nullptr, nullptr, nullptr);
    std::fclose(stdout);
    std::fclose(stdin);
    return 0;
}

namespace {

constexpr size_t worddigits = 8;

// An SD counts line: the atom and bond counts right-aligned in columns 1-3
// and 4-6 (an atom line, a coordinate there, does not read so).
bool countsline(std::string_view l)
{
    if (l.size() < 6) return false;
    for (size_t f = 0; f < 6; f += 3) {
        size_t k = f;
        while (k < f + 3 && l[k] == ' ') ++k;
        if (k == f + 3) return false;
        for (; k < f + 3; ++k)
            if (!std::isdigit(static_cast<unsigned char>(l[k]))) return false;
    }
    return true;
}

// Export mode's state: the bytes from the host not yet passed on, and the
// file the results go to.
struct exporter {
    std::FILE *dest = nullptr;
    std::string held;    // from first on: bytes not yet passed on
    size_t first = 0;
    size_t scanned = 0;    // start of the first line of the record not yet looked at
    size_t seen = 0;       // held holds no newline from scanned up to this
    formats::sdterm term;  // what the lines looked at say of the record's end
    // What follows a record end and is dropped: the rest of its line, then the
    // blanks that pad a host's text to whole words. The end of a host's line
    // ends the marker's line too (linestart: its newline may still come, as
    // the first byte of the next host line).
    enum { none, endline, linestart, padding } skip = none;
    std::deque<size_t> hostends;  // where the host's lines ended in held, from first on
    // What newlineopens has found after the newline at at, while it waits
    // for the lines that decide: the ends of the lines after it, and how far
    // the line not yet ended has been searched.
    struct lookahead {
        size_t at = std::string::npos;
        size_t n = 0;
        size_t ends[4]{};
        size_t searched = 0;
    } peek;
    std::deque<size_t> refusals;  // where lines too long to hold were, from first on
    size_t linefrom = 0;          // start of the last line in held
    bool dropping = false;        // the bytes of a line too long go, up to its newline
    std::string digits;           // the digits of a word cut by the end of a read
    std::string bytes;            // the bytes of a read's words
    std::string record;
    bool refused = false;  // the record taken holds a refused line

    // What was passed on goes when it is most of the text, so that a line
    // of many records is not moved once per record.
    void compact()
    {
        if (first <= held.size() / 2) return;
        while (!hostends.empty() && hostends.front() < first) hostends.pop_front();
        for (size_t &e : hostends) e -= first;
        for (size_t &r : refusals) r -= std::min(r, first);
        held.erase(0, first);
        peek = {};
        scanned -= std::min(scanned, first);
        seen -= std::min(seen, first);
        linefrom -= std::min(linefrom, first);
        first = 0;
    }

    // Lets the text from start to end go (a line too long to hold, without
    // its newline); the positions after it move with the bytes.
    void cut(size_t start, size_t end)
    {
        // The rest of a marker's line, after what was passed on, is dropped
        // in any case: it refuses nothing.
        if (skip != endline || linefrom >= first) refusals.push_back(start);
        held.erase(start, end - start);
        peek = {};
        for (size_t &e : hostends) e = std::min(e, start);
        seen = std::min(seen, start);
    }

    // Appends decoded bytes. A line longer than maxline is let go as soon as
    // it is found and its further bytes are dropped up to its newline: it
    // stays as an empty line, and the record that holds it is refused when
    // it ends. Only the line the bytes continue and the one they leave open
    // can be that long: those between are shorter than a read.
    void add(std::string_view b)
    {
        compact();
        if (dropping) {
            const size_t nl = b.find('\n');
            if (nl == std::string_view::npos) return;
            b.remove_prefix(nl);
            dropping = false;
        }
        const size_t from = held.size();
        held.append(b);
        blanknuls(held, from);
        if (const size_t nl = held.find('\n', from); nl != std::string::npos) {
            const size_t start = std::max(linefrom, first);
            if (nl - start > maxline) cut(start, nl);
            linefrom = held.rfind('\n') + 1;
        }
        const size_t start = std::max(linefrom, first);
        if (held.size() - start > maxline) {
            cut(start, held.size());
            dropping = true;
        }
    }

    // Takes a piece of a host line: its whole words are decoded, the digits
    // of a word that the piece cuts wait for the rest; false when the piece
    // holds what is not a digit.
    bool piece(std::string_view s)
    {
        bytes.clear();
        if (!digits.empty()) {
            const size_t k = std::min(worddigits - digits.size(), s.size());
            digits.append(s.substr(0, k));
            s.remove_prefix(k);
            if (digits.size() < worddigits) return true;
            if (!getwords(digits, bytes)) return false;
            digits.clear();
        }
        const size_t whole = s.size() / worddigits * worddigits;
        if (!getwords(s.substr(0, whole), bytes)) return false;
        digits.assign(s.substr(whole));
        add(bytes);
        return true;
    }

    // The end of a host line (eof: the input ended without a newline);
    // false when the line was not whole words.
    bool lineend(bool eof)
    {
        // A host may end its lines with CR LF.
        if (!eof && digits == "\r") digits.clear();
        if (!digits.empty()) return false;
        if (hostends.empty() || hostends.back() != held.size()) hostends.push_back(held.size());
        return true;
    }

    // Drops what follows a record end as far as it has come: the rest of the
    // marker's line (text after "$$$$" belongs to that line, as the SD reader
    // takes it, and not to the next record), then the padding. The separator
    // may be cut by the end of a host line, and a record with an empty name
    // line starts with a newline that belongs to it. A host's line that ends
    // after "$$$$" (and its padding) ends the marker's line: a text sent
    // without a newline after "$$$$" loses nothing of the next record.
    void dropseparator(bool last)
    {
        while (skip != none && first < held.size()) {
            while (!hostends.empty() && hostends.front() < first) hostends.pop_front();
            if (skip == endline && !hostends.empty() && hostends.front() == first) skip = linestart;
            const char c = held[first];
            if (skip == endline) {
                if (c == '\n') skip = padding;
                ++first;
            } else if (c == ' ' || c == '\t' || (skip == linestart && c == '\r')) {
                ++first;
            } else if (skip == linestart && c == '\n') {
                const opener o = newlineopens(last);
                if (o == opener::unknown) return;
                if (o == opener::nameline) {
                    skip = none;
                } else {
                    skip = padding;
                    ++first;
                }
            } else {
                skip = none;
            }
        }
    }

    // A newline that opens a host line right after a record end is the
    // marker's own (the host cut the text before it) or the empty name line
    // of the next record (sent after a text that ends at "$$$$"). The
    // counts line, the fourth of a record, tells them apart; until the
    // lines after the newline are there (or the input ends), it is unknown.
    enum class opener { unknown, marker, nameline };
    opener newlineopens(bool last)
    {
        // The lines are searched once however many host lines they take.
        if (peek.at != first) peek = {first, 0, {}, first + 1};
        const auto start = [&](size_t i) { return i == 0 ? first + 1 : peek.ends[i - 1] + 1; };
        while (peek.n < 4) {
            const size_t from = start(peek.n);
            const size_t nl = held.find('\n', std::max(from, peek.searched));
            if (nl == std::string::npos) {
                peek.searched = held.size();
                break;
            }
            if (std::string_view(held).substr(from, nl - from).starts_with(recordend)) return opener::marker;
            peek.ends[peek.n++] = nl;
            peek.searched = nl + 1;
        }
        if (peek.n < 4 && !last) return opener::unknown;
        std::string_view after[4];
        size_t n = 0;
        for (; n < peek.n; ++n) after[n] = std::string_view(held).substr(start(n), peek.ends[n] - start(n));
        if (n < 4 && start(n) < held.size()) {
            after[n] = std::string_view(held).substr(start(n));
            ++n;
        }
        return n >= 3 && countsline(after[2]) && !(n >= 4 && countsline(after[3])) ? opener::nameline
                                                                                    : opener::marker;
    }

    // Takes the first complete record off the held bytes into record: the
    // bytes up to and including the "$$$$" of the line that ends it (as the
    // SD reader takes it), then a newline. The lines are looked at once
    // each: scanned is the start of the first line not yet taken in.
    bool take(bool last = false)
    {
        dropseparator(last);
        if (skip != none) return false;
        if (scanned < first) scanned = first;
        size_t end = std::string::npos;
        for (;;) {
            // A line cut by the end of many host lines is searched once.
            const size_t nl = held.find('\n', std::max(scanned, seen));
            seen = nl == std::string::npos ? held.size() : nl;
            const std::string_view l =
                std::string_view(held).substr(scanned, nl == std::string::npos ? std::string::npos : nl - scanned);
            if (nl == std::string::npos) {
                // A line cut by the end of what came so far ends the record
                // when its text so far does; at the end of the input it is whole.
                if (l.size() >= recordend.size() && (last ? term.ends(l) : term.wouldend(l))) end = scanned;
                break;
            }
            if (term.ends(l)) {
                end = scanned;
                break;
            }
            scanned = nl + 1;
        }
        if (end == std::string::npos) return false;
        const size_t stop = end + recordend.size();
        record.assign(held, first, stop - first);
        record += '\n';
        refused = false;
        for (; !refusals.empty() && refusals.front() < stop; refusals.pop_front()) refused = true;
        first = stop;
        scanned = stop;
        term = formats::sdterm{};
        skip = endline;
        dropseparator(last);
        return true;
    }

    // Bytes left that are not white space.
    bool tail() const
    {
        return std::any_of(held.begin() + static_cast<std::ptrdiff_t>(first), held.end(),
                           [](char c) { return !std::isspace(static_cast<unsigned char>(c)); });
    }

    void process()
    {
        // A record with a refused line is not the record the host sent: it
        // is not built, and the report says why.
        std::string said;
        enginetexts t{};
        if (refused) {
            saytoolong("hlexport", said);
            t.msg = said.c_str();
        } else {
            t = runrecord(exportline, record);
        }
        // The engine's own count tells whether it built a model of the
        // record; its output text cannot: a failed record is written back
        // as it came, and a model of this program made in the same minute
        // reads the same as the model built from it.
        if (refused || nconv == 0) {
            std::fputs("uvokFatalError:no3dOutput", stderr);
        } else {
            if (std::fwrite(t.out.data(), 1, t.out.size(), dest) != t.out.size()) hlerror();
            mustflush(dest);
        }
        std::fputs("Halvex error report ((", stderr);
        std::fputs(t.msg, stderr);
        std::fputs(")) end of error report\n", stderr);
        std::fflush(stderr);
    }
};

// A line read: said with a blank; it passes on at most one record, the next
// waits for the next line.
void lineread(exporter &x, bool eof)
{
    std::fputc(' ', stderr);
    std::fflush(stderr);
    if (!x.lineend(eof)) hlerror();
    if (x.take()) x.process();
}

}  // namespace

int hlexport(const std::string &file)
{
    // The host's records come on standard input.
    if (wasclosed(STDIN_FILENO) || namesclosed(file.c_str())) hlerror();
    exporter x;
    x.dest = std::fopen(file.c_str(), "w");
    if (x.dest == nullptr) hlerror();
    if (struct stat st; fstat(fileno(x.dest), &st) == 0) keepown(st, "the output file");
    // The host's lines are read in pieces of a bounded size and decoded
    // as they come: a line is only as long as the host makes it. A read
    // takes what has come, so that a host waiting for the answer to a
    // line gets it.
    std::vector<char> block(size_t{1} << 20);
    bool open = false;  // a line has begun that has not ended
    for (;;) {
        ssize_t n;
        do {
            n = ::read(STDIN_FILENO, block.data(), block.size());
        } while (n < 0 && errno == EINTR);
        if (n < 0) hlerror();
        if (n == 0) break;
        for (size_t at = 0, stop = static_cast<size_t>(n); at < stop;) {
            const char *from = block.data() + at;
            const char *nl = static_cast<const char *>(std::memchr(from, '\n', stop - at));
            const size_t len = nl != nullptr ? static_cast<size_t>(nl - from) : stop - at;
            open = true;
            if (!x.piece({from, len})) {
                std::fputc(' ', stderr);
                hlerror();
            }
            at += len;
            if (nl != nullptr) {
                ++at;
                open = false;
                lineread(x, false);
            }
        }
    }
    if (open) lineread(x, true);
    // Records still held when the host closes its end are not lost.
    while (x.take(true)) x.process();
    if (x.tail())
        std::fprintf(stderr, "WARNING hlexport(): %zu bytes at the end of the input hold no complete record\n",
                     x.held.size() - x.first);
    std::fputs("\neof\n", stderr);
    std::fflush(stderr);
    runapi(nullptr, nullptr, nullptr, nullptr);
    std::fclose(stdout);
    std::fclose(stdin);
    if (std::fclose(x.dest) != 0) hlerror();
    return 0;
}

}  // namespace hx::driver
