/*
 * Provides text streams in memory and, on top of them, a call that runs the engine on a caller's
 * strings. runapi opens one read stream and two write streams, hands mbgets, mbputs and meputs to
 * runslots as the engine's slots, and returns the collected texts. runslots sets the engine up
 * from the command line, then works record by record until dorecord returns 0 or the apirecord
 * hook stops it. The streams are globals, so the calls share one set and must not overlap.
 */
#include "engine/mtext.h"

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/exit.h"
#include "core/linbuf.h"
#include "engine/runctl.h"

namespace hx::engine {

// A read stream borrows the caller's text, which must outlive it; a write stream owns its block.
// The r test comes first, so a mode holding both letters opens for reading.
mtext *mopen(char *text, const char *mode)
{
    if (mode == nullptr) return nullptr;
    if (std::strchr(mode, 'r') != nullptr) {
        if (text == nullptr) return nullptr;
        mtext *m = new mtext;
        m->data = text;
        m->mode = 1;
        m->cur = text;
        m->len = std::strlen(text);
        m->cap = m->len;
        m->room = m->len;
        return m;
    }
    if (std::strchr(mode, 'w') != nullptr) {
        // malloc rather than new, because mputs grows the block with realloc and mclose frees it.
        char *block = static_cast<char *>(std::malloc(mtextstep));
        if (block == nullptr) return nullptr;
        block[0] = '\0';
        mtext *m = new mtext;
        m->data = block;
        m->mode = 2;
        m->cur = block;
        m->len = 0;
        m->cap = mtextstep;
        m->room = mtextstep;
        return m;
    }
    return nullptr;
}

void mclose(mtext *m)
{
    if (m == nullptr) return;
    if (m->mode == 2) std::free(m->data);
    delete m;
}

char *mgets(char *buf, int n, mtext *m)
{
    if (m == nullptr || m->mode != 1 || *m->cur == '\0' || n < 1) return nullptr;
    // The line with its end, cut to n - 1 characters; the text holds no NUL
    // before its length (reading character by character was a good part of
    // a conversion).
    size_t take = std::min(static_cast<size_t>(m->data + m->len - m->cur), static_cast<size_t>(n - 1));
    // With n = 5 and "ab\ncd" left, take starts at 4, the line feed at offset 2 cuts it to 3, and
    // the next call starts at "cd".
    if (const void *end = std::memchr(m->cur, '\n', take)) take = static_cast<size_t>(static_cast<const char *>(end) - m->cur) + 1;
    std::memcpy(buf, m->cur, take);
    buf[take] = '\0';
    m->cur += take;
    return buf;
}

int mputs(const char *text, mtext *m)
{
    if (m == nullptr || m->mode != 2) return -1;
    const size_t piece = std::strlen(text);
    const size_t need = m->len + piece;
    // Equality counts as full too, since the closing NUL needs a byte beyond the text.
    if (need >= m->cap) {
        size_t cap = m->cap;
        while (need >= cap) cap += mtextstep;
        // The block itself grows geometrically, so that a long text is not
        // moved once per step.
        size_t room = m->room;
        if (cap > room) {
            // Going from room 147456 to a cap of 163840 allocates 221184, so the following step to
            // 196608 moves nothing.
            room = std::max(cap, room + room / 2);
            char *block = static_cast<char *>(std::realloc(m->data, room));
            if (block == nullptr) return -1;
            m->data = block;
            m->room = room;
        }
        m->cap = cap;
    }
    // Copying piece + 1 bytes brings the NUL along, so data is a complete C string after each call
    // and gettxt can hand it out as it is.
    std::memcpy(m->data + m->len, text, piece + 1);
    m->len += piece;
    m->cur = m->data + m->len;
    return 1;
}

void freetxt()
{
    mclose(apiin);
    mclose(apiout);
    mclose(apimsg);
    apiin = apiout = apimsg = nullptr;
}

void opentxt(char *input)
{
    // Texts still open from an earlier call are released, not lost.
    freetxt();
    apiin = mopen(input, "r");
    apiout = mopen(nullptr, "w");
    apimsg = mopen(nullptr, "w");
}

void gettxt(char **out, char **msg)
{
    if (out != nullptr) *out = apiout != nullptr ? apiout->data : nullptr;
    if (msg != nullptr) *msg = apimsg != nullptr ? apimsg->data : nullptr;
}

char *mbgets(char *buf)
{
    return mgets(buf, linelen, apiin);
}

namespace {

// A text the engine call cannot hold any longer is lost output: that ends the
// process like every other exhaustion of memory.
int keep(const char *text, mtext *m)
{
    if (mputs(text, m) == 1) return 1;
    std::fputs("\nEXIT ON FATAL ERROR: Memory allocation error: Out of memory\n", stderr);
    hxexit(-1);
}

}  // namespace

int mbputs(const char *text)
{
    return keep(text, apiout);
}

int meputs(const char *text)
{
    return keep(text, apimsg);
}

namespace {

// Installs the slots, splits the command line into words and runs the
// per-call set-up.
void apiargs(const char *cmdline, bgets_t reader, bputs_t out, bputs_t msg)
{
    bgets = reader;
    bputs = out;
    eputs = msg;
    std::vector<std::string> words;
    const char *p = cmdline;
    while (*p != '\0') {
        while (*p == ' ' || *p == '\t') ++p;
        if (*p == '\0') break;
        const char *start = p;
        while (*p != '\0' && *p != ' ' && *p != '\t') ++p;
        words.emplace_back(start, p);
    }
    tprintf = eprintf;
    if (words.empty() || words.size() > static_cast<size_t>(maxwords)) {
        std::fprintf(stderr, "ERROR: %s\n",
                     words.empty() ? "Empty command line" : "More than 1024 words on the command line");
        std::fprintf(stderr, "Type \"%s -h\" for online help\n", "halvex");
        std::fflush(stderr);
        hxexit(1);
    }
    // argv points into the strings in words, so the arguments are writable but vanish when this
    // function returns.
    std::vector<char *> argv;
    argv.reserve(words.size() + 1);
    for (std::string &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    halvex(static_cast<int>(words.size()), argv.data());
}

}  // namespace

void runslots(char *cmdline, bgets_t reader, bputs_t out, bputs_t msg)
{
    apiargs(cmdline, reader, out, msg);
    if (apistart != nullptr) apistart();
    while (dorecord() != 0)
        if (apirecord != nullptr && !apirecord()) break;
    runstat();
    std::free(cmdline);
}

}  // namespace hx::engine

extern "C" void runapi(char *cmdline, char *input, char **out, char **msg)
{
    using namespace hx::engine;
    freetxt();
    if (cmdline == nullptr) return;
    // mopen refuses a null text for reading, hence the substitute; the cast is allowed because
    // mgets does not write through the stream.
    opentxt(input != nullptr ? input : const_cast<char *>(""));
    runslots(cmdline, mbgets, mbputs, meputs);
    gettxt(out, msg);
}
