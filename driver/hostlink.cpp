#include "driver/hostlink.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string_view>

#include "driver/hexwords.h"
#include "core/exit.h"
#include "core/memory.h"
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

// Appends the next line of in with its newline (when it has one) to text;
// false at the end of the input. Lines of any length are read whole.
bool appendline(std::istream &in, std::string &text, std::string &line)
{
    if (!std::getline(in, line)) return false;
    text += line;
    if (!in.eof()) text += '\n';
    return true;
}

// One record of an import file: one line of a SMILES file, or the lines of an
// SD file up to and including the one that ends it, as the SD reader takes it.
void readrecord(std::istream &in, bool smiles, std::string &record, std::string &line)
{
    record.clear();
    formats::sdterm term;
    while (appendline(in, record, line))
        if (smiles || term.ends(line)) break;
    blanknuls(record, 0);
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
    if (!in) hlerror();
    const bool smiles = file.find(".smi") != std::string::npos;
    const std::string cmdline = std::string("halvex ") + (smiles ? "-i t=smiles" : "") + " -o t=sdf -d wh";

    std::string record, line, words;
    for (unsigned long k = 0; k < limit && in.peek() != std::ifstream::traits_type::eof(); ++k) {
        readrecord(in, smiles, record, line);
        if (record.empty()) break;
        const enginetexts t = runrecord(cmdline, record);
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
    // blanks that pad a host's text to whole words.
    enum { none, endline, padding } skip = none;
    std::string record;

    // Appends the bytes of a line of words; false when it is not whole words.
    bool add(std::string_view line)
    {
        // What was passed on goes when it is most of the text, so that a line
        // of many records is not moved once per record.
        if (first > held.size() / 2) {
            held.erase(0, first);
            scanned -= std::min(scanned, first);
            seen -= std::min(seen, first);
            first = 0;
        }
        const size_t from = held.size();
        if (!getwords(line, held)) return false;
        blanknuls(held, from);
        return true;
    }

    // Drops what follows a record end as far as it has come: the rest of the
    // marker's line (text after "$$$$" belongs to that line, as the SD reader
    // takes it, and not to the next record), then the padding. The separator
    // may be cut by the end of a line, and a record with an empty name line
    // starts with a newline that belongs to it.
    void dropseparator()
    {
        while (skip != none && first < held.size()) {
            const char c = held[first];
            if (skip == endline || c == ' ' || c == '\t') {
                if (c == '\n') skip = padding;
                ++first;
            } else {
                skip = none;
            }
        }
    }

    // Takes the first complete record off the held bytes into record: the
    // bytes up to and including the "$$$$" of the line that ends it (as the
    // SD reader takes it), then a newline. The lines are looked at once
    // each: scanned is the start of the first line not yet taken in.
    bool take(bool last = false)
    {
        dropseparator();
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
        first = stop;
        scanned = stop;
        term = formats::sdterm{};
        skip = endline;
        dropseparator();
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
        const enginetexts t = runrecord(exportline, record);
        // The engine's own count tells whether it built a model of the
        // record; its output text cannot: a failed record is written back
        // as it came, and a model of this program made in the same minute
        // reads the same as the model built from it.
        if (nconv == 0) {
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

}  // namespace

int hlexport(const std::string &file)
{
    exporter x;
    x.dest = std::fopen(file.c_str(), "w");
    if (x.dest == nullptr) hlerror();
    std::ios::sync_with_stdio(false);
    std::string line;
    while (std::getline(std::cin, line)) {
        // A host may end its lines with CR LF.
        if (!std::cin.eof() && !line.empty() && line.back() == '\r') line.pop_back();
        std::fputc(' ', stderr);
        std::fflush(stderr);
        if (!x.add(line)) hlerror();
        // A line read passes on at most one record; the next waits for the
        // next line.
        if (x.take()) x.process();
    }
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
