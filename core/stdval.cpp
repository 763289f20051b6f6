// Loading and lookup of the standard values.
#include "core/stdval.h"

#include <cstdio>
#include <cstring>

#include "core/datafile.h"
#include "core/linbuf.h"
#include "core/mol.h"

namespace hx {

namespace {

// Stores text as an ident; a longer text is reported and cut.
void setident(char (&ident)[stdidlen], const char *text, const char *who)
{
    constexpr int maxid = stdidlen - 1;
    if (std::strlen(text) > static_cast<size_t>(maxid))
        tprintf("ERROR %s(): Ident too long: %s (max. %d)\n", who, text, maxid);
    // The precision cuts the text to 19 characters, so the NUL always fits and the stored ident is
    // what later lookups must match exactly.
    std::snprintf(ident, stdidlen, "%.*s", maxid, text);
}

void cptable(std::vector<stdent> &table, const stddef *def, int n)
{
    table.assign(n, stdent{});
    for (int i = 0; i < n; ++i) {
        setident(table[i].ident, def[i].ident, "cpstdval");
        table[i].value = def[i].value;
    }
}

constexpr int ctxline = 160;  // a line of stdval.ctx: 159 characters and NUL

void formaterror(int &err)
{
    tprintf("ERROR rctxstd(): Format error\n");
    err = 1;
}

// Rows of a BONDLEN, BONDANG, HMOALPHA or HMOBETA section.
void rdtable(FILE *fp, std::vector<stdent> &table, long n, int &err)
{
    // The section replaces the table. Rows read before a bad one stay in it, but err then makes
    // rctxstd report failure.
    table.clear();
    char line[ctxline], word[ctxline];
    for (long i = 0; i < n; ++i) {
        stdent e{};
        // The width 159 keeps word within its 160 bytes. A blank line makes sscanf return EOF,
        // which is below 2 and so counts as a format error too.
        if (std::fgets(line, ctxline, fp) == nullptr || std::sscanf(line, "%159s%f", word, &e.value) < 2) {
            formaterror(err);
            return;
        }
        setident(e.ident, word, "rctxstd");
        table.push_back(e);
    }
}

void rdhmobl(FILE *fp, long n, int &err)
{
    hmoblstd.clear();
    char line[ctxline], word[ctxline];
    for (long i = 0; i < n; ++i) {
        hmoblent e{};
        // All eight fields must convert; a row with fewer numbers ends the section instead of
        // leaving zeros in the entry.
        if (std::fgets(line, ctxline, fp) == nullptr ||
            std::sscanf(line, "%159s%f%f%f%f%f%f%f", word, &e.p1, &e.p2, &e.k1, &e.k2, &e.k3, &e.r1, &e.r2) < 8) {
            formaterror(err);
            return;
        }
        setident(e.ident, word, "rctxstd");
        hmoblstd.push_back(e);
    }
}

void rdcovra(FILE *fp, long n, int &err)
{
    // Elements the section does not list read as 0 afterwards, and so does code 0, even if the
    // built-in table had set them.
    covren.fill(0.0f);
    covrad.fill(0.0f);
    char line[ctxline];
    for (long i = 0; i < n; ++i) {
        long code = 0;
        float en = 0.0f, rad = 0.0f;
        if (std::fgets(line, ctxline, fp) == nullptr || std::sscanf(line, "%ld%f%f", &code, &en, &rad) < 3) {
            formaterror(err);
            return;
        }
        // Code 0 (dummy atoms) is kept only by the built-in table.
        if (code >= 1 && code < ncovtab) {
            covren[code] = en;
            covrad[code] = rad;
        }
    }
}

}  // namespace

void cpstdval()
{
    tprintf("%s\n", "Standard values, version 3.0 Mar. 18, 2001 ");
    cptable(blstd, defbondlen, nbondlen);
    cptable(bastd, defbondang, nbondang);
    cptable(alphastd, defhmoalpha, nhmoalpha);
    cptable(betastd, defhmobeta, nhmobeta);
    hmoblstd.assign(nhmobl, hmoblent{});
    for (int i = 0; i < nhmobl; ++i) {
        const hmobldef &d = defhmobl[i];
        hmoblent &e = hmoblstd[i];
        setident(e.ident, d.ident, "cpstdval");
        e.p1 = d.p1, e.p2 = d.p2, e.k1 = d.k1, e.k2 = d.k2, e.k3 = d.k3, e.r1 = d.r1, e.r2 = d.r2;
    }
    covren.fill(0.0f);
    covrad.fill(0.0f);
    for (const covradef &d : defcovra) {
        // Unlike rdcovra, this accepts code 0, so the dummy atom gets its values here.
        if (d.element < 0 || d.element >= ncovtab) continue;
        covren[d.element] = d.en;
        covrad[d.element] = d.rad;
    }
}

int rctxstd(const char *fname)
{
    // A file that cannot be opened leaves the tables loaded so far untouched; past this point
    // their old contents are gone.
    FILE *fp = core::pfopen(fname, "r");
    if (fp == nullptr) return 0;
    // covren and covrad are not cleared here: without a COVRA section they keep the values they
    // had before the call.
    blstd.clear();
    bastd.clear();
    alphastd.clear();
    betastd.clear();
    hmoblstd.clear();

    enum { version, bondlen, bondang, hmoalpha, hmobeta, hmobl, covra, nsect };
    static const char *const marker[nsect] = {" /VERSION", " /BONDLEN", " /BONDANG", " /HMOALPHA",
                                              " /HMOBETA", " /HMOBL",   " /COVRA"};
    int err = 0;
    char line[ctxline], word[ctxline];
    while (std::fgets(line, ctxline, fp) != nullptr) {
        // The marker may stand anywhere in the line but needs its leading blank. Lines without one
        // are skipped, which also passes over rows left behind by a section that stopped early.
        int s = 0;
        while (s < nsect && std::strstr(line, marker[s]) == nullptr) ++s;
        if (s == nsect) continue;
        long n1 = 0, n = 0;
        // A header holds a word and two numbers, and the second number is the row count: "
        // /BONDLEN 1 250" announces 250 rows.
        if (std::sscanf(line, "%159s%ld%ld", word, &n1, &n) < 3 || n < 0) {
            formaterror(err);
            // With no rows to read, the section's table still ends up empty, and the loop goes on
            // to look for further sections.
            n = 0;
        }
        switch (s) {
        case version:
            if (n == 1) {
                char text[80];
                // fgets keeps the line end, which is why the message below has none of its own.
                if (std::fgets(text, sizeof text, fp) == nullptr)
                    formaterror(err);
                else
                    tprintf("INFORMATION rctxstd(): %s version %s", fname, text);
            } else {
                tprintf("ERROR rctxstd(): Format error reading VERSION");
                err = 1;
            }
            break;
        case bondlen: rdtable(fp, blstd, n, err); break;
        case bondang: rdtable(fp, bastd, n, err); break;
        case hmoalpha: rdtable(fp, alphastd, n, err); break;
        case hmobeta: rdtable(fp, betastd, n, err); break;
        case hmobl: rdhmobl(fp, n, err); break;
        default: rdcovra(fp, n, err); break;
        }
    }
    std::fclose(fp);
    // One format error anywhere or one empty table means failure, even though the other tables
    // stay filled. The covalent data is not part of the test.
    return !err && !blstd.empty() && !bastd.empty() && !alphastd.empty() && !betastd.empty() &&
           !hmoblstd.empty();
}

double getpar(const char *key, const stdent *table, int count)
{
    if (key == nullptr || table == nullptr) return novalue;
    // Idents are compared whole and with case. The float is widened to double, so a stored 1.54
    // comes back as about 1.53999996; compare results with a tolerance.
    for (int i = 0; i < count; ++i)
        if (std::strcmp(key, table[i].ident) == 0) return table[i].value;
    return novalue;
}

double getpar(const char *key, const std::vector<stdent> &table)
{
    // An empty vector may have a null data pointer, which the other overload answers with novalue.
    return getpar(key, table.data(), static_cast<int>(table.size()));
}

int gethmobl(const char *key, double &p1, double &p2, double &k1, double &k2, double &k3, double &r1,
             double &r2)
{
    if (key == nullptr) return 0;
    for (const hmoblent &e : hmoblstd) {
        if (std::strcmp(key, e.ident) != 0) continue;
        // The outputs are written only on a match, so a caller can preset defaults and ignore a
        // miss.
        p1 = e.p1, p2 = e.p2, k1 = e.k1, k2 = e.k2, k3 = e.k3, r1 = e.r1, r2 = e.r2;
        return 1;
    }
    return 0;
}

float getcovrad(int sy)
{
    return sy >= 0 && sy < ncovtab ? covrad[sy] : 0.0f;
}

float getcovren(int sy)
{
    return sy >= 0 && sy < ncovtab ? covren[sy] : 0.0f;
}

}  // namespace hx
