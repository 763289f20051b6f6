// SMILES reader and grammar: one record per input line, its first word the
// SMILES and the rest of the line the record name.
#include "formats/smiles.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/ctedit.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/fmtslots.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/trace.h"
#include "core/tracefile.h"
#include "formats/fieldlimits.h"
#include "formats/formats.h"
#include "formats/provline.h"
#include "perception/ringperception.h"

namespace hx::formats {

// Builds the current molecule from SMILES text by recursive descent. rsmiles cuts the first word
// out of an input line, smilesct resets the shared state smi and curmol, and smiparse offers each
// position to one token reader after another, which add atoms and bonds to curmol as they go. A
// branch re-enters smiparse on a substring, so columns for messages are measured against
// smi.whole. Ring labels wait in smi.open for their partner and chirality marks in smi.chir for
// smipost, which runs only after a parse without error and completes the molecule.
const char *const smierrtext[23] = {
    "Reading branch",
    "General error while interpreting this character",
    "Unknown element",
    "Too many ('s",
    "Closing ring",
    "Valency problem making a new bond",
    "Too many ['s",
    "Reading bracketed atom",
    "Generating Kekule structure for an aromatic system",
    "Duplicate slash at double bond",
    "Not all rings closed",
    "Reading atomic charge qualifier",
    "Too many {'s",
    "Unknown stereo class",
    "No organic element. Use '[]'.",
    "Ring closure label not following immediately the atomic symbol",
    "Conflicting ring closure bond types",
    "Chiral center has wrong connectivity",
    "Expecting atomic symbol",
    "Illegal valence state",
    "Inconsistent EZ specification",
    "Isotopic mass error",
    "Stereo permutation not implemented",
};

// The position in the table is the number passed to smiwarn, so a text cannot move without
// changing its callers. A warning lets the parse go on, whereas the errors above end it.
const char *const smiwarntext[10] = {
    "Non-standard formal charge qualifier in curly brackets",
    "Unnormal valence state",
    "Un-paired label--inserting APO",
    "Duplicate slash at double bond--second one ignored",
    "=N#O replaced by =[N+]=O",
    "Isotopic mass ignored",
    "Duplicate slash at double bond--the one at ring closure ignored",
    "Ignoring chirality at atom with more than one H",
    "Incomplete EZ specification--ignored",
    "Label following branch",
};

namespace {

bool isdig(char c) { return c >= '0' && c <= '9'; }
bool islow(char c) { return c >= 'a' && c <= 'z'; }
bool isupp(char c) { return c >= 'A' && c <= 'Z'; }
// strchr also finds the terminating NUL of its string, so '\0' has to be ruled out first.
bool isaromletter(char c) { return c != '\0' && std::strchr("cnospb", c) != nullptr; }
bool isblank(char c) { return c == ' ' || c == '\t'; }
bool isspacech(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

int len(std::string_view t) { return static_cast<int>(t.size()); }

// Column of a position of a (sub)string in the whole SMILES.
int abspos(std::string_view t, int pos)
{
    // Pointer subtraction: t has to be a view into the buffer of smi.whole. In "CC(O)C" the branch
    // text "O" begins at 3, so its position 0 is column 3.
    return static_cast<int>(t.data() - smi.whole.data()) + pos;
}

int orgcode(const char *sym)
{
    // Both characters count, the second being '\0' for a one-letter symbol, so "C" does not match
    // the entry "Cl".
    for (const smiorganic_t &o : smiorganic)
        if (o.sym[0] == sym[0] && o.sym[1] == sym[1]) return o.code;
    return -1;
}

// Adds an atom of the element and records its column.
int newatom(int code, int col)
{
    core::addatom(code);
    const int a = curmol->nat;
    // Index 0 is unused, so the table is one entry longer than the number of atoms.
    smi.colt.resize(static_cast<size_t>(a) + 1);
    smi.colt[static_cast<size_t>(a)] = col;
    return a;
}

// Placeholder written into the opener's slot while a ring label is open; it
// is negative so that the slot counts as taken, and never 0, not even for
// label 0.
int placeholder(int label)
{
    // Label 0 gives -1, label 1 gives -2 and label 99 gives -100: every label has its own value,
    // by which smiringbd finds the reserved slot again.
    return -(label + 1);
}

void smimsg(const char *kind, const char *text, std::string_view s, int col)
{
    // The view carries no NUL, hence the explicit length. The caret is placed by padding an empty
    // string to col columns; printf takes a negative width as left-justified, so such a column
    // becomes 0.
    tprintf("%s smilesct(): %s\n   %.*s\n   %*s^\n", kind, text, len(s), s.data(), col < 0 ? 0 : col, "");
}

// The input line, joined from the pieces the line reader delivers.
std::string line;

// Reads one whole line into line; false at the end of the input.
bool readline()
{
    return bgetline(line);
}

}  // namespace

// Skips blank lines and returns 0 at the end of the input. With process 0 the line is consumed
// without being parsed, and curmol stays as it was.
int rsmiles(int process, int)
{
    if (bgets == nullptr) {
        errfile = "rsmiles";
        errline = __LINE__;
        fatal("bgets() not defined");
    }
    xyz.clear();
    xy.clear();
    if (provline[0] == '\0') std::snprintf(provline, sizeof provline, "%s", "SMILES");
    size_t start = 0;
    // Taken before the first read, so that a change of the counter shows that a line was refused
    // during this call.
    const unsigned long refused = linesrefused;
    for (;;) {
        if (!readline()) return 0;
        // A line too long to be read is a record of its own, unusable: the
        // next line is the next record.
        if (linesrefused != refused) return 1;
        start = 0;
        while (start < line.size() && isspacech(line[start])) ++start;
        if (start < line.size()) break;
    }
    if (!process) return 1;
    size_t end = start;
    while (end < line.size() && !isspacech(line[end])) ++end;
    const int r = smilesct(std::string_view(line).substr(start, end - start));
    // The name can be stored only now, because smilesct replaces curmol. Without a second word it
    // becomes the empty string.
    if (r == rdct && curmol != nullptr) {
        size_t p = end;
        while (p < line.size() && isblank(line[p])) ++p;
        size_t q = line.size();
        // The line feed goes first, so that a carriage return in front of it becomes the last
        // character and can go too. The test q > p stops the trimming at an empty name.
        if (q > p && line[q - 1] == '\n') --q;
        if (q > p && line[q - 1] == '\r') --q;
        if (q - p > static_cast<size_t>(namelen - 4)) q = p + static_cast<size_t>(namelen - 4);
        std::memcpy(curmol->name, line.data() + p, q - p);
        curmol->name[q - p] = '\0';
    }
    return r;
}

// The previous molecule is released before parsing starts, so a failure does not bring it back:
// curmol is then null or holds what was built up to the error.
int smilesct(std::string_view text)
{
    core::freemol(curmol);
    curmol = nullptr;
    bonds.clear();
    nbond = 0;
    rings.clear();
    nring = 0;
    smifreest();
    smi.open.clear();
    // abspos measures from this view, so it is set before any reader runs, and the caller's text
    // has to stay alive until smipost has finished.
    smi.whole = text;
    // One entry for the unused index 0, which puts atom 1 at index 1.
    smi.colt.assign(1, 0);
    smi.depth = 0;
    smi.arom = 0;
    smi.ezwarned = 0;

    // Matching parentheses of the whole text, found once so that nested
    // branches cost no rescans.
    static std::vector<int> stack;
    stack.clear();
    smi.parmatch.assign(text.size(), -1);
    // For "C(C(O))" this stores 5 at position 3 and 6 at position 1. A "(" without partner keeps
    // -1 and is refused by smibranch; a surplus ")" is skipped here and ends in smiparse, where no
    // reader accepts it.
    for (int i = 0; i < len(text); ++i) {
        if (text[static_cast<size_t>(i)] == '(') {
            stack.push_back(i);
        } else if (text[static_cast<size_t>(i)] == ')' && !stack.empty()) {
            smi.parmatch[static_cast<size_t>(stack.back())] = i;
            stack.pop_back();
        }
    }

    int ok = smiparse(text, 0);
    if (ok && curmol == nullptr) {
        // Nothing but dots: an empty record.
        curmol = core::newmol(0);
        smifree();
        return 2;
    }
    if (ok) ok = smipost(text);
    if (!ok && curmol != nullptr) {
        // A failed parse may leave ring-label placeholders: no slot of the
        // record left behind names a negative atom.
        for (int i = 1; i <= curmol->nat; ++i)
            for (int &nb : curmol->at(i).nb)
                if (nb < 0) nb = 0;
    }
    // The tables are dropped only here because smipost still looks up columns for its messages.
    smifree();
    smifreest();
    smi.open.clear();
    if (!ok) return 1;
    if (trace.c && trace.fp != nullptr) {
        std::fputs("smilesct(): CT after conversion\n", trace.fp);
        perception::pratoms(trace.fp);
        core::traceflush(trace.fp);
    }
    return 2;
}

// Parses text as a chain that continues from atom prev, 0 meaning that there is none yet. type
// holds a bond symbol until the next atom or ring label uses it, and kind remembers the last token
// for the ring label rules. Returns 1 when the whole text was consumed and 0 after an error
// message.
int smiparse(std::string_view text, int prev)
{
    int type = smnone;
    int kind = smknone;
    int pos = 0;
    const int n = len(text);
    while (pos < n) {
        const char c = text[static_cast<size_t>(pos)];
        int k = smiatom(text, pos, prev, type, 0);
        if (k < 0) return 0;
        if (k > 0) {
            // prev is taken before smiexph adds hydrogens with higher numbers. When "[NH4+]" comes
            // first, nitrogen is atom 1 and the hydrogens are 2 to 5, and the next bond still
            // starts at atom 1.
            prev = curmol->nat;
            type = smnone;
            if (!smiexph(prev)) {
                smierr(text, pos, 5);
                return 0;
            }
            kind = smkatom;
            pos += k;
            continue;
        }
        // Before the first atom only "." gets through; another bond symbol there falls down to
        // error 1.
        if (prev != 0 || c == '.') {
            const int t = smibond(c);
            if (t >= 0) {
                type = t;
                kind = smkbond;
                pos += 1;
                continue;
            }
        }
        if (prev != 0) {
            k = smiring(text, pos, prev, type, kind);
            if (k < 0) return 0;
            if (k > 0) {
                type = smnone;
                kind = smkring;
                pos += k;
                continue;
            }
        }
        // The branch works on its own copy of prev, so the text after ")" continues from the
        // branching atom: in "CC(O)C" both atom 3 and atom 4 are bonded to atom 2.
        k = smibranch(text, pos, prev);
        if (k < 0) return 0;
        if (k > 0) {
            kind = smkbranch;
            pos += k;
            continue;
        }
        if (prev != 0) {
            k = smicurly(text, pos, prev);
            if (k < 0) return 0;
            if (k > 0) {
                kind = smkcurly;
                pos += k;
                continue;
            }
        }
        smierr(text, pos, 1);
        return 0;
    }
    return 1;
}

// Reads one atom symbol, creates the atom and bonds it to prev. bracket is 1 when smibrack calls
// it for the symbol inside "[...]"; then any element symbol will do, not just the organic subset.
int smiatom(std::string_view text, int pos, int prev, int type, int bracket)
{
    const int n = len(text);
    const char c = text[static_cast<size_t>(pos)];
    if (!bracket && c == '[') return smibrack(text, pos, prev, type);
    if (!islow(c) && !isupp(c) && c != '*') return 0;
    int arom = isaromletter(c);
    int symlen = 1;
    if (pos + 1 < n && islow(text[static_cast<size_t>(pos) + 1])) {
        const char d = text[static_cast<size_t>(pos) + 1];
        // Outside brackets a following aromatic letter is an atom of its own: "Cl" is one symbol,
        // but "Cc" is two atoms. Inside brackets a lower-case letter belongs to the symbol, so
        // "[Sc]" is one element.
        if (bracket || (!arom && !isaromletter(d))) symlen = 2;
    }
    char sym[3] = {c, symlen == 2 ? text[static_cast<size_t>(pos) + 1] : '\0', '\0'};
    int code;
    if (bracket) {
        // A lower-case first letter marks an aromatic atom, so "se" is looked up as "Se" with arom
        // set.
        if (islow(sym[0])) {
            sym[0] = static_cast<char>(sym[0] - 'a' + 'A');
            arom = 1;
        }
        code = core::elemno(sym);
    } else {
        if (arom && symlen == 1) sym[0] = static_cast<char>(sym[0] - 'a' + 'A');
        code = orgcode(sym);
        if (code < 0) {
            smierr(text, pos, 2);
            return -1;
        }
    }
    // The accepted range depends on smidummies: 0 to 130 with it, 1 to 104 without.
    if (smidummies ? (code < 0 || code > 130) : (code < 1 || code > 104)) {
        smierr(text, pos, 2);
        return -1;
    }
    const int a = newatom(code, abspos(text, pos));
    if (arom) smi.arom = 1;
    if (arom || type == smarom) curmol->at(a).alabel |= aarom | aaromin;
    if (prev != 0 && type != smnobond) {
        // Codes 4 to 7 carry no order of their own: "/" is 6 and still makes a single bond.
        const int order = type >= smsingle && type <= smtriple ? type : 1;
        if (!core::setbond(prev, a, order)) {
            smierr(text, pos, 5);
            return -1;
        }
        // A written "-" keeps the bond between two aromatic atoms plain. Without a symbol it is
        // flagged even when it merely links two rings; smiarchk takes that flag back later.
        if ((curmol->at(prev).alabel & aarom) && (curmol->at(a).alabel & aarom) &&
            (type == smnone || type == smarom))
            core::setbflg(prev, a, barom | baromin);
        // 1 and 6 add up to 7, so 7 - d turns a direction round. It is stored as seen from prev,
        // which has the lower number, and smiez relies on that.
        if (type == smup || type == smdown) {
            core::setbflg(prev, a, type == smup ? 1 : 6);
            curmol->at(prev).alabel |= aslash;
            curmol->at(a).alabel |= aslash;
        }
    }
    return symlen;
}

// Reads "[isotope symbol qualifiers]" and returns its length including both brackets. The atom and
// its bond exist before the qualifiers are read, so these only change fields of the finished atom.
int smibrack(std::string_view text, int pos, int prev, int type)
{
    const int n = len(text);
    int close = -1;
    for (int i = pos, nest = 0; i < n; ++i) {
        const char c = text[static_cast<size_t>(i)];
        if (c == '[') {
            ++nest;
        } else if (c == ']' && --nest == 0) {
            close = i;
            break;
        }
    }
    if (close < 0) {
        smierr(text, pos, 6);
        return -1;
    }
    int i = pos + 1;
    int iso = 0, ndig = 0;
    // Up to four digits are taken, one more than allowed, so that "[1234C]" fails the range test
    // as a mass instead of leaving a stray digit.
    while (i < close && ndig < 4 && isdig(text[static_cast<size_t>(i)])) {
        iso = iso * 10 + (text[static_cast<size_t>(i)] - '0');
        ++i;
        ++ndig;
    }
    if (ndig > 0 && (iso < 1 || iso > 999)) {
        smierr(text, pos + 1, 21);
        return -1;
    }
    const int k = i < close ? smiatom(text, i, prev, type, 1) : 0;
    if (k < 0) return -1;
    if (k == 0) {
        smierr(text, i, 18);
        return -1;
    }
    const int a = curmol->nat;
    // Replaces the column noted by smiatom with the one just after "[". For "[13CH4]" at position
    // 0 that is 1, where the symbol itself stands at 3.
    smi.colt[static_cast<size_t>(a)] = abspos(text, pos) + 1;
    atom &at = curmol->at(a);
    // A bracket atom states its hydrogens itself, none when no H is written. ahcnt records this
    // and makes smiimph leave the count alone.
    at.ha = 0;
    at.alabel |= ahcnt | aradfe;
    if (ndig > 0) at.isotope = iso;
    i += k;
    // Qualifiers may come in any order, and a repeated charge or H count replaces the earlier one.
    while (i < close) {
        const char c = text[static_cast<size_t>(i)];
        int m;
        if (c == '+' || c == '-')
            m = smicharge(text, i, a);
        else if (c == '@')
            m = smichiral(text, i, close, a);
        else if (c == 'H')
            m = smihcnt(text, i, a);
        else {
            smierr(text, i, 7);
            return -1;
        }
        if (m < 0) return -1;
        i += m;
    }
    return close - pos + 1;
}

// Accepts a sign with one digit or a run of equal signs: "+2" and "++" both give 2. In "+12" only
// the 1 is taken, and the 2 is then refused by smibrack as an unknown qualifier.
int smicharge(std::string_view text, int pos, int a)
{
    const char s = text[static_cast<size_t>(pos)];
    const int sign = s == '+' ? 1 : -1;
    int mag, used;
    if (pos + 1 < len(text) && isdig(text[static_cast<size_t>(pos) + 1])) {
        mag = text[static_cast<size_t>(pos) + 1] - '0';
        used = 2;
    } else {
        used = 1;
        while (pos + used < len(text) && text[static_cast<size_t>(pos + used)] == s) ++used;
        mag = used;
    }
    if (!chargefits(sign * mag)) {
        smierr(text, pos, 11);
        return -1;
    }
    curmol->at(a).ch = sign * mag;
    return used;
}

// Only stores the count, 1 for a bare "H" and 0 for "H0"; smiexph turns it into atoms once the
// bracket is complete.
int smihcnt(std::string_view text, int pos, int a)
{
    if (pos + 1 < len(text) && isdig(text[static_cast<size_t>(pos) + 1])) {
        curmol->at(a).ha = text[static_cast<size_t>(pos) + 1] - '0';
        return 2;
    }
    curmol->at(a).ha = 1;
    return 1;
}

// Reads "@", "@@", "@1", "@2" or "@" with a class and up to two digits, looking no further than
// end, the closing bracket. The mark is just queued, since its meaning depends on neighbours that
// are not read yet.
int smichiral(std::string_view text, int pos, int end, int a)
{
    static const struct {
        char name[3];
        int cls;
    } classes[] = {{"TH", smclth}, {"AL", smclal}, {"SP", smclsp}, {"TB", smcltb}, {"OH", smcloh}, {"QP", smclqp}};
    int cls = smclplain, num = 1, used = 1;
    if (pos + 1 < end) {
        const char d = text[static_cast<size_t>(pos) + 1];
        if (d == '@' || d == '2') {
            num = 2;
            used = 2;
        } else if (d == '1') {
            // H, + and - after "@" begin the next qualifier, so "[C@H]" is a plain mark followed
            // by a hydrogen count.
            used = 2;
        } else if (pos + 2 < end && d != 'H' && d != '+' && d != '-') {
            const char e = text[static_cast<size_t>(pos) + 2];
            cls = 0;
            for (const auto &k : classes)
                if (k.name[0] == d && k.name[1] == e) cls = k.cls;
            if (cls == 0) {
                smierr(text.substr(static_cast<size_t>(pos)), 1, 13);
                return -1;
            }
            used = 3;
            if (pos + used < end && isdig(text[static_cast<size_t>(pos + used)])) {
                num = text[static_cast<size_t>(pos + used)] - '0';
                ++used;
                // "@TB15" gives num 15. Which numbers a class supports is decided in smistereo.
                if (pos + used < end && isdig(text[static_cast<size_t>(pos + used)])) {
                    num = num * 10 + text[static_cast<size_t>(pos + used)] - '0';
                    ++used;
                }
            }
        }
    }
    smipushst(a, cls, num);
    return used;
}

int smibond(char c)
{
    switch (c) {
    case '#': return smtriple;
    case '-': return smsingle;
    case '.': return smnobond;
    case '/': return smup;
    case ':': return smarom;
    case '=': return smdouble;
    case '\\': return smdown;
    default: return -1;
    }
}

// Takes all labels that stand together: "12" is the labels 1 and 2, "%12" is the single label 12.
// A label still open is closed here, any other is opened.
int smiring(std::string_view text, int pos, int a, int type, int kind)
{
    const int n = len(text);
    int i = pos;
    int nlab = 0;
    while (i < n) {
        const char c = text[static_cast<size_t>(i)];
        int label, used;
        if (isdig(c)) {
            label = c - '0';
            used = 1;
        } else if (c == '%' && i + 2 < n && isdig(text[static_cast<size_t>(i) + 1]) &&
                   isdig(text[static_cast<size_t>(i) + 2])) {
            label = (text[static_cast<size_t>(i) + 1] - '0') * 10 + (text[static_cast<size_t>(i) + 2] - '0');
            used = 3;
        } else {
            break;
        }
        // The symbol written at this end: only the first label after a bond symbol has one.
        const int sym = kind == smkbond && nlab == 0 ? type : smnone;
        if (sym == smnobond) {
            // A "." cannot stand for a ring bond.
            smierr(text, i, 1);
            return -1;
        }
        smiring_t rec{};
        if (smiclose(label, rec)) {
            // A bond symbol may stand at either end or at both, but two written symbols have to
            // agree.
            if (sym != smnone && rec.type != smnone && sym != rec.type) {
                smierr(text, i, 16);
                return -1;
            }
            // Remembered because a direction written only at the closing end is seen from the
            // other atom.
            const int atclose = rec.type == smnone && sym != smnone;
            const int bt = rec.type != smnone ? rec.type : sym;
            if (!smiringbd(rec, a, bt, atclose)) {
                smierr(text, i, 4);
                return -1;
            }
        } else if (!smiopen(a, label, sym, abspos(text, i))) {
            smierr(text, i, 5);
            return -1;
        }
        i += used;
        ++nlab;
    }
    if (nlab > 0) {
        // A label with no atom before it at this level, as in "C(1)", arrives with kind smknone
        // and is refused.
        if (kind != smkatom && kind != smkbond && kind != smkbranch && kind != smkcurly) {
            smierr(text, pos, 15);
            return -1;
        }
        if (kind == smkbranch) smiwarn(text, pos, 9);
    }
    return i - pos;
}

// Reserves a neighbour slot at the place where the label stands. The ring partner later takes this
// very slot, which keeps the written neighbour order that smistereo depends on. Returns 0 when all
// slots are taken.
int smiopen(int a, int label, int type, int col)
{
    atom &at = curmol->at(a);
    for (int s = 0; s < maxnb; ++s)
        if (at.nb[s] == 0) {
            at.nb[s] = placeholder(label);
            at.bo[s] = 0;
            at.blabel[s] = 0;
            smi.open.push_back({a, label, type, col});
            return 1;
        }
    return 0;
}

int smiclose(int label, smiring_t &rec)
{
    for (size_t k = 0; k < smi.open.size(); ++k)
        if (smi.open[k].label == label) {
            rec = smi.open[k];
            // Once removed, the label number is free for another ring; erase keeps the order of
            // the rest.
            smi.open.erase(smi.open.begin() + static_cast<long>(k));
            return 1;
        }
    return 0;
}

int smiringbd(const smiring_t &rec, int a, int type, int atclose)
{
    const int o = rec.atom;
    // A ring bond from an atom to itself, as in "C11", or between atoms already bonded, as in
    // "C1C1", is refused.
    if (o == a || core::bndord(o, a) != 0) return 0;
    atom &ao = curmol->at(o);
    int so = -1;
    // Both ends are written by hand so that the partner lands in the opener's reserved slot; the
    // closing atom uses its first empty one.
    for (int s = 0; s < maxnb; ++s)
        if (ao.nb[s] == placeholder(rec.label)) so = s;
    atom &aa = curmol->at(a);
    int sa = -1;
    for (int s = 0; s < maxnb && sa < 0; ++s)
        if (aa.nb[s] == 0) sa = s;
    if (so < 0 || sa < 0) return 0;
    const int order = type >= smsingle && type <= smtriple ? type : 1;
    ao.nb[so] = a;
    ao.bo[so] = order;
    ao.blabel[so] = 0;
    aa.nb[sa] = o;
    aa.bo[sa] = order;
    aa.blabel[sa] = 0;
    if ((ao.alabel & aarom) && (aa.alabel & aarom) && (type == smnone || type == smarom))
        core::setbflg(o, a, barom | baromin);
    if (type == smup || type == smdown) {
        // Directions are kept as seen from the opening atom, the lower-numbered one.
        int bits = type == smup ? 1 : 6;
        if (atclose) bits = 7 - bits;
        core::setbflg(o, a, bits);
        ao.alabel |= aslash;
        aa.alabel |= aslash;
    }
    return 1;
}

// Parses the text between the parentheses as a chain hanging on prev. When that fails, each
// enclosing level adds its own message after the first one.
int smibranch(std::string_view text, int pos, int prev)
{
    if (text[static_cast<size_t>(pos)] != '(') return 0;
    const int base = abspos(text, 0);
    // parmatch is indexed by columns of the whole text, so base is added for the lookup and taken
    // off the result. In "C(C(O))" the inner call has base 2 and pos 1, finds 5 and gets close 3.
    // An unmatched "(" ends up below pos.
    const int close = smi.parmatch[static_cast<size_t>(base + pos)] - base;
    if (close < pos || smi.depth >= smimaxdepth) {
        smierr(text, pos, 3);
        return -1;
    }
    // Each level is a nested call of smiparse, so the depth limit also bounds the call stack.
    smi.depth += 1;
    const int ok = smiparse(text.substr(static_cast<size_t>(pos) + 1, static_cast<size_t>(close - pos - 1)), prev);
    smi.depth -= 1;
    if (!ok) {
        smierr(text, pos, 0);
        return -1;
    }
    return close - pos + 1;
}

// Reads a charge in curly brackets after an atom: "{-3}" gives -3, "{++}" gives 2 and "{+}" gives
// 1. It replaces a charge set before.
int smicurly(std::string_view text, int pos, int a)
{
    const int n = len(text);
    if (text[static_cast<size_t>(pos)] != '{') return 0;
    smiwarn(text, pos, 0);
    if (pos + 1 >= n || (text[static_cast<size_t>(pos) + 1] != '+' && text[static_cast<size_t>(pos) + 1] != '-')) {
        smierr(text, pos + 1, 11);
        return -1;
    }
    int close = -1;
    for (int i = pos, nest = 0; i < n; ++i) {
        const char c = text[static_cast<size_t>(i)];
        if (c == '{') {
            ++nest;
        } else if (c == '}' && --nest == 0) {
            close = i;
            break;
        }
    }
    if (close < 0) {
        smierr(text, pos, 12);
        return -1;
    }
    const char s = text[static_cast<size_t>(pos) + 1];
    int mag = 1;
    int i = pos + 2;
    if (i < close && isdig(text[static_cast<size_t>(i)])) {
        mag = 0;
        for (; i < close; ++i) {
            const char c = text[static_cast<size_t>(i)];
            if (!isdig(c)) {
                smierr(text, i, 11);
                return -1;
            }
            // The value stops growing at seven digits, so a long run cannot overflow int, while
            // the remaining characters are still checked.
            if (mag < 1000000) mag = mag * 10 + (c - '0');
        }
    } else {
        for (; i < close; ++i) {
            if (text[static_cast<size_t>(i)] != s) {
                smierr(text, i, 11);
                return -1;
            }
            if (mag < 1000000) ++mag;
        }
    }
    if (!chargefits((s == '+' ? 1 : -1) * mag)) {
        smierr(text, pos + 1, 11);
        return -1;
    }
    curmol->at(a).ch = (s == '+' ? 1 : -1) * mag;
    return close - pos + 1;
}

// Turns the hydrogen count of atom a into real hydrogen atoms with column 0. The count then goes
// to 0, or they would be counted twice where smistereo adds ha to the neighbours.
int smiexph(int a)
{
    const int n = curmol->at(a).ha;
    for (int k = 0; k < n; ++k) {
        const int h = newatom(1, 0);
        if (!core::setbond(a, h, 1)) return 0;
    }
    curmol->at(a).ha = 0;
    return 1;
}

// n is used as an index without a check. col counts within text, which may be a branch, and not
// within the whole SMILES.
void smierr(std::string_view text, int col, int n)
{
    smimsg("ERROR", smierrtext[n], text, col);
}

void smiwarn(std::string_view text, int col, int n)
{
    smimsg("WARNING", smiwarntext[n], text, col);
}

void smipushst(int a, int cls, int num)
{
    smi.chir.push_back({a, cls, num});
}

// Also called at the start of smilesct, so marks of an earlier SMILES cannot reach this one.
void smifreest()
{
    smi.chir.clear();
}

void smifree()
{
    smi.colt.clear();
    smi.parmatch.clear();
}

}  // namespace hx::formats
