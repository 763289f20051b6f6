// Ring templates: loading (built-in table or rings.ctx), symmetry variants
// and their hashes, stars and twins.
#include "rings/templates.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "core/datafile.h"
#include "core/elements.h"
#include "core/exchange.h"
#include "core/linbuf.h"
#include "core/rounding.h"
#include "core/textcopy.h"

namespace hx::ringconf {

tmpl *tmpls = nullptr;
int ntmpl = 0;

namespace {

constexpr const char *tmplversion = "Ring templates, version 3.0 Mar. 18, 2001 ";

// Variant nodes are cut from blocks of about 8800 bytes, each node at its
// real size; blocks live until the templates are replaced.
class tahpool {
public:
    tahnode *take()
    {
        if (blocks.empty() || used == perblock) {
            blocks.push_back(std::make_unique<tahnode[]>(perblock));
            used = 0;
        }
        return &blocks.back()[used++];
    }
    void clear()
    {
        blocks.clear();
        used = 0;
    }

private:
    static constexpr int perblock = 8800 / sizeof(tahnode);
    std::vector<std::unique_ptr<tahnode[]>> blocks;
    int used = 0;
};

tahpool tpool1;  // variants of the built-in templates
tahpool tpool2;  // variants of templates read from rings.ctx

std::vector<tmpl> store;  // the records tmpls points at

// The step of a hash code: 2x for positive x, 1 for 0, 2x + 2 for negative x,
// on the 32-bit pattern.
uint32_t hashstep(uint32_t x)
{
    const int32_t s = static_cast<int32_t>(x);
    return s > 0 ? 2u * x : s == 0 ? 1u : 2u * x + 2u;
}

void addvariants(tmpl &t, tahpool &pool)
{
    const int n = t.size;
    int ta[maxtmplring], k[maxtmplring];
    for (int i = 0; i < n; ++i) {
        ta[i] = t.ta[i];
        k[i] = tacode(ta[i], n);
    }
    t.hashes = nullptr;
    tahnode *last = nullptr;
    for (int sign = 0; sign < 2; ++sign) {
        for (int dir = 0; dir < 2; ++dir) {
            for (int r = 0; r < n; ++r) {
                const int h = tahash(k, n);
                tahnode *v = t.hashes;
                while (v != nullptr && v->hash != h) v = v->next;
                if (v == nullptr) {
                    v = pool.take();
                    std::memset(v->ta, 0, sizeof v->ta);
                    std::memcpy(v->ta, ta, sizeof(int) * static_cast<size_t>(n));
                    v->hash = h;
                    v->next = nullptr;
                    (last == nullptr ? t.hashes : last->next) = v;
                    last = v;
                }
                tarot(ta, k, n);
            }
            tarev(ta, k, n);
        }
        taneg(ta, k, n);
    }
}

// Makes the records current and fills their variants, stars and twins.
void install(std::vector<tmpl> &&got, void (*hash)(tmpl &))
{
    tpool1.clear();
    tpool2.clear();
    store = std::move(got);
    tmpls = store.data();
    ntmpl = static_cast<int>(store.size());
    for (tmpl &t : store) hash(t);
    tmplstar();
    tmpltwin();
}

// rings.ctx is read by lines of at most 255 characters.
constexpr int ctxline = 256;

// The next blank-separated word at pos, which moves past it; empty at the
// end of the line.
std::string_view nextword(const char *&pos)
{
    while (*pos == ' ' || *pos == '\t' || *pos == '\n' || *pos == '\r' || *pos == '\f' || *pos == '\v') ++pos;
    const char *start = pos;
    while (*pos != '\0' && *pos != ' ' && *pos != '\t' && *pos != '\n' && *pos != '\r' && *pos != '\f' &&
           *pos != '\v')
        ++pos;
    return {start, static_cast<size_t>(pos - start)};
}

// A whole word as an integer in lo..hi.
bool wordint(std::string_view w, long lo, long hi, int &value)
{
    if (!w.empty() && w.front() == '+') w.remove_prefix(1);
    long v = 0;
    const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    if (w.empty() || ec != std::errc() || end != w.data() + w.size() || v < lo || v > hi) return false;
    value = static_cast<int>(v);
    return true;
}

// The line after " /TEMPLATE": ring size and number of templates of the block.
bool blockhead(FILE *fp, int &size, int &count)
{
    char line[ctxline];
    if (std::fgets(line, ctxline, fp) == nullptr) return false;
    const char *pos = line;
    const std::string_view s = nextword(pos), c = nextword(pos);
    return wordint(s, INT_MIN, INT_MAX, size) && wordint(c, 0, INT_MAX, count);
}

bool badkeyword()
{
    tprintf("\nERROR rctxtmpl(): Format error reading keyword\n");
    return false;
}

// One template of size n: n torsions, over as many lines as they take, then
// on the line of the last one energy, gamma, two ignored integers and the
// identifier.
bool readtmpl(FILE *fp, int n, tmpl &t)
{
    char line[ctxline];
    const char *pos = "";
    t = tmpl{};
    t.size = n;
    for (int i = 0; i < n; ++i) {
        std::string_view w = nextword(pos);
        while (w.empty()) {
            if (std::fgets(line, ctxline, fp) == nullptr) {
                tprintf("\nERROR rctxtmpl(): Format error reading template\n");
                return false;
            }
            pos = line;
            w = nextword(pos);
        }
        // Torsions beyond -180..180 are refused: their codes would index
        // past the prime table.
        if (!wordint(w, -180, 180, t.ta[i])) {
            tprintf("\nERROR rctxtmpl(): Format error reading TA's\n");
            return false;
        }
    }
    int ignored;
    if (!wordint(nextword(pos), INT_MIN, INT_MAX, t.energy) || !wordint(nextword(pos), INT_MIN, INT_MAX, t.gamma) ||
        !wordint(nextword(pos), INT_MIN, INT_MAX, ignored) || !wordint(nextword(pos), INT_MIN, INT_MAX, ignored)) {
        tprintf("\nERROR rctxtmpl(): Format error reading template\n");
        return false;
    }
    const std::string_view id = nextword(pos);
    if (id.empty()) {
        tprintf("\nERROR rctxtmpl(): Format error reading template\n");
        return false;
    }
    if (id.size() > static_cast<size_t>(tmplidmax)) {
        tprintf("ERROR rctxtmpl(): Conformation ident too long: %.*s (max. %d)\n", static_cast<int>(id.size()),
                id.data(), tmplidmax);
        return false;
    }
    std::memcpy(t.ident, id.data(), id.size());
    return true;
}

bool sizeok(int size)
{
    return size >= mintmplring && size <= maxtmplring;
}

// Pass 1: the number of templates the blocks of sizes 3..9 declare; -1 on a
// format error.
long counttmpl(FILE *fp)
{
    long total = 0;
    char line[ctxline];
    while (std::fgets(line, ctxline, fp) != nullptr) {
        if (std::strstr(line, " /TEMPLATE") == nullptr) continue;
        int size, count;
        if (!blockhead(fp, size, count)) return badkeyword(), -1;
        if (sizeok(size)) total += count;
        if (total > INT_MAX) return badkeyword(), -1;
    }
    return total;
}

bool passesdiffer()
{
    tprintf("\nERROR rctxtmpl(): Format error\n");
    return false;
}

// Pass 2: the templates in file order. A block that would take more than
// pass 1 counted is not read: the file fails as one whose passes disagree.
bool readblocks(const char *fname, FILE *fp, long total, std::vector<tmpl> &got)
{
    char line[ctxline];
    while (std::fgets(line, ctxline, fp) != nullptr) {
        if (std::strstr(line, " /VERSION") != nullptr) {
            rtmplver(fname, fp);
            continue;
        }
        if (std::strstr(line, " /TEMPLATE") == nullptr) continue;
        int size, count;
        if (!blockhead(fp, size, count)) return badkeyword();
        if (!sizeok(size)) continue;
        if (count > total - static_cast<long>(got.size())) return passesdiffer();
        for (int c = 0; c < count; ++c) {
            tmpl t;
            if (!readtmpl(fp, size, t)) return false;
            got.push_back(t);
        }
    }
    return static_cast<long>(got.size()) == total || passesdiffer();
}

}  // namespace

int tacode(int t, int n)
{
    return primes[18 + n + static_cast<int>(core::rndhalf(t / 10.0))];
}

int tahash(const int *k, int n)
{
    uint32_t a[maxtmplring], b[maxtmplring];
    for (int i = 0; i < n; ++i) a[i] = static_cast<uint32_t>(primes[i]) * static_cast<uint32_t>(k[i]);
    for (int it = 1; it < n; ++it) {
        for (int i = 0; i < n; ++i) {
            const uint32_t prev = a[(i + n - 1) % n], next = a[(i + 1) % n];
            b[i] = hashstep(a[i]) ^ prev;
            if (next != prev) b[i] ^= next;
        }
        std::memcpy(a, b, sizeof(uint32_t) * static_cast<size_t>(n));
    }
    uint32_t h = static_cast<uint32_t>(6 * n) ^ 0x2e96deebu;
    for (int i = 0; i < n; ++i) {
        const uint32_t v = a[i];
        int j = 0;
        while (j < i && a[j] != v) ++j;
        if (j < i) continue;
        uint32_t s = v << (v & 31u);
        if (static_cast<int32_t>(v) < 0) s += 17u;
        h ^= s;
    }
    return static_cast<int32_t>(h);
}

void tarot(int *ta, int *k, int n)
{
    core::rotrec(ta, n, sizeof(int));
    core::rotrec(k, n, sizeof(int));
}

void tarev(int *ta, int *k, int n)
{
    for (int i = 0, j = n - 1; i < j; ++i, --j) {
        core::swapint(ta[i], ta[j]);
        core::swapint(k[i], k[j]);
    }
}

void taneg(int *ta, int *k, int n)
{
    for (int i = 0; i < n; ++i) {
        ta[i] = -ta[i];
        k[i] = tacode(ta[i], n);
    }
}

void tmplhash(tmpl &t)
{
    addvariants(t, tpool1);
}

void tmplhashf(tmpl &t)
{
    addvariants(t, tpool2);
}

void tmplstar()
{
    for (int i = 0; i < ntmpl; ++i) {
        tmpl &t = tmpls[i];
        t.stars = 0;
        while (t.ident[t.stars] == '*') ++t.stars;
    }
}

void tmpltwin()
{
    // The twin is the first template of the same size named like this one
    // with one star less.
    for (int i = 0; i < ntmpl; ++i) {
        tmpl &t = tmpls[i];
        t.twin = nullptr;
        if (t.stars == 0) continue;
        for (int j = 0; j < ntmpl; ++j) {
            tmpl &u = tmpls[j];
            if (u.size == t.size && std::strcmp(u.ident, t.ident + 1) == 0) {
                t.twin = &u;
                break;
            }
        }
    }
}

void freetmpl()
{
    std::vector<tmpl>().swap(store);
    tpool1.clear();
    tpool2.clear();
    tmpls = nullptr;
    ntmpl = 0;
}

void cptmpl()
{
    tprintf("%s\n", tmplversion);
    int n = 0;
    while (deftmpl[n].ident != nullptr) ++n;
    std::vector<tmpl> got(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const tmpldef &d = deftmpl[i];
        tmpl &t = got[static_cast<size_t>(i)];
        t.size = d.size;
        std::memcpy(t.ta, d.ta, sizeof t.ta);
        t.energy = d.energy;
        t.gamma = d.gamma;
        core::strcpyn(t.ident, d.ident, tmplidmax);
    }
    install(std::move(got), tmplhash);
}

void rtmplver(const char *fname, FILE *fp)
{
    char text[80];
    if (std::fgets(text, sizeof text, fp) != nullptr) tprintf("INFORMATION rctxtmpl(): %s version %s", fname, text);
}

int rctxtmpl(const char *fname)
{
    FILE *fp = core::pfopen(fname, "r");
    if (fp == nullptr) {
        tprintf("\nERROR rctxtmpl(): Can't open %s\n", fname);
        return 0;
    }
    const long total = counttmpl(fp);
    std::vector<tmpl> got;
    bool ok = total > 0;
    if (ok) {
        std::rewind(fp);
        ok = readblocks(fname, fp, total, got);
    }
    std::fclose(fp);
    if (!ok) return 0;
    install(std::move(got), tmplhashf);
    return ntmpl;
}

}  // namespace hx::ringconf
