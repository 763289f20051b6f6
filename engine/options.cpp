/*
 * Turns the command line into settings: driver switches, file types, trace choices, record limits
 * and file names. options() first builds the scanner's letter list and the availability tables,
 * then pulls letters from nextopt and passes value lists to subopts, which cuts them with getsubop
 * and calls the handler of the matching row. Handlers write straight into shared globals such as
 * drvopt and genopt, so a later suboption can override an earlier one. A handler returning 0 stops
 * the scan, and options() then returns 0. Files are opened and the chosen formats set up after a
 * complete scan.
 */
#include "engine/options.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/exit.h"
#include "core/linbuf.h"
#include "core/tracefile.h"
#include "engine/help.h"
#include "engine/registry.h"
#include "engine/runctl.h"
#include "formats/ctxwrite.h"

namespace hx::engine {

namespace {

// Scanner state of nextopt.
int optind = 1;
char *optarg = nullptr;
char *optword = nullptr;
// Non-zero lets nextopt print its own messages; options() clears it because it words them itself.
int opterr = 1;

// Formats for which a generic suboption makes sense: code, formats..., -1.
constexpr int anyfmt = 11;
// Each row is a suboption code, then the formats it belongs to, closed by -1. With 13 columns a
// row has space for 11 formats. A code without a row is refused by its handler, since optavail
// answers 0 for it.
const int inavail[][13] = {
    {isub::t, anyfmt, -1},
    {isub::sdfi2n, fsdf, -1},
    {isub::dummies, fsdf, fsmiles, fmol, fmol2, -1},
    {isub::sdfict, fsdf, -1},
    {isub::expandapo, fsdf, -1},
    {isub::csdmol2, fmol2, -1},
    {isub::xelement, fmol2, -1},
    {isub::smilesname, fsmiles, -1},
};
const int outavail[][13] = {
    {osub::t, anyfmt, -1},
    {osub::a, anyfmt, -1},
    {osub::mdldb, fsdf, -1},
    {osub::mdlcompact, fsdf, -1},
    {osub::mdl3dparity, fsdf, -1},
    {osub::gold, fmol, fmol2, -1},
    {osub::m2l, fmol, fmol2, -1},
    {osub::noccat, fmol, fmol2, -1},
    {osub::fcharges, fmol2, -1},
    {osub::nodummies, fmol, fmol2, -1},
    {osub::xelement, fmol2, -1},
    {osub::pdbatom, fpdb, -1},
    {osub::pdbnoconect, fpdb, -1},
    {osub::pdbludi, fpdb, -1},
    {osub::pdbludilabel, fpdb, -1},
    {osub::resnam, ftop, fdic, fcif, fpdb, fdyana, fmmod, fmae, fodb, -1},
    {osub::resno, fpdb, fdyana, fmmod, fmae, -1},
    {osub::keepnames, fpdb, fdyana, -1},
    {osub::typchr, ftop, fpar, -1},
    {osub::dicid, fdic, -1},
};

// These own the texts that genrows points to through c_str(), so they have to live as long as the
// tables and cannot be locals of options().
std::string infmtlist, outfmtlist;

// Ranges of the numeric suboption values: no value a run could mean is
// refused, but none overflows what is made of it (4 x mc ring conformers
// kept, a negative or no time limit, a residue number or group id wider
// than its columns).
constexpr long maxmc = INT_MAX / 4;
constexpr long maxint = INT_MAX;
constexpr long minresno = -999, maxresno = 9999;  // the four columns of a PDB residue number
constexpr long maxdicid = 99;                     // the two columns of a PROTIN group id
constexpr double maxfloat = FLT_MAX;

// The value as a whole decimal integer within lo..hi, into out; false for
// anything else (no digits, text after them, a value out of range).
bool intval(const char *v, long lo, long hi, long &out)
{
    // strtol would skip leading blanks, so the first character is tested here: "7" and "-7" go on,
    // " 7" is refused.
    if (v == nullptr || !(std::isdigit(static_cast<unsigned char>(v[0])) || v[0] == '-' || v[0] == '+')) return false;
    char *end = nullptr;
    // strtol reports overflow through errno but does not clear it, so an old ERANGE would
    // otherwise reject a good number.
    errno = 0;
    const long n = std::strtol(v, &end, 10);
    // "12x" leaves end at the x and a lone "-" leaves it at the start; both are refused, and out
    // keeps its old value.
    if (end == v || *end != '\0' || errno == ERANGE || n < lo || n > hi) return false;
    out = n;
    return true;
}

// Goes through a long local, so out is untouched on failure; the cast keeps the value as long as
// hi lies within int.
bool intval(const char *v, long lo, long hi, int &out)
{
    long n = 0;
    if (!intval(v, lo, hi, n)) return false;
    out = static_cast<int>(n);
    return true;
}

// The value as a whole finite number within lo..hi, into out.
bool floatval(const char *v, double lo, double hi, float &out)
{
    // strtod skips leading blanks, which the whole-value rule does not allow.
    if (v == nullptr || std::isspace(static_cast<unsigned char>(v[0]))) return false;
    char *end = nullptr;
    const double x = std::strtod(v, &end);
    // strtod also reads "inf" and "nan"; isfinite turns them away, and the range is tested on the
    // double before it is narrowed to float.
    if (end == v || *end != '\0' || !std::isfinite(x) || x < lo || x > hi) return false;
    out = static_cast<float>(x);
    return true;
}

// Copies a suboption value into an 80-character buffer; longer values are refused.
int setbuf80(char *dst, const char *value)
{
    // The comparison includes equality to keep one byte for the closing NUL.
    if (std::strlen(value) >= static_cast<size_t>(valbuflen)) return 0;
    std::snprintf(dst, valbuflen, "%s", value);
    return 1;
}

// Stores one -d suboption and returns 1, or returns 0 for an unknown code or a refused value,
// which ends the scan. Cases run in command-line order, so the last writer of a shared field wins.
int drvhandler(int code, char *value)
{
    drvopt_t &d = drvopt;
    switch (code) {
    case dsub::wh: d.addh = 1; d.nowh = 0; return 1;
    case dsub::rs: d.rs = 1; return 1;
    case dsub::neu: d.neu = 1; return 1;
    // A preset over fields that other suboptions also write, so position matters: "mc=50,flexx"
    // ends with mc 25 and cachemax 100, "flexx,mc=50" with 50 and 200. The file types are replaced
    // too, unless a later -i or -o sets them again.
    case dsub::flexx:
        d.flexx = 1;
        d.addh = 0;
        d.rc = 1;
        d.mc = 25;
        d.cachemax = 100;
        d.deon = 1;
        d.de = 30.0f;
        d.toon = 1;
        d.timeout = 30000;
        genopt.intype = fmol2;
        genopt.outtype = fmol2;
        sybtermon = 1;
        wenergy = 1;
        if (hiddenok) flexxsyb = 1;
        return 1;
    case dsub::stergen: d.stgon = 1; return 1;
    case dsub::msc: return intval(value, 1, maxint, msc);
    case dsub::msi:
        if (!intval(value, 1, maxint, msi)) return 0;
        msiset = 1;
        return 1;
    case dsub::preserve: preserve = 1; return 1;
    case dsub::rc: d.rc = 1; return 1;
    // Asking for a number of conformations turns rc on. The cache limit is four times the count,
    // so mc=25 gives 100, and maxmc keeps 4 * n within int: with a 32-bit int, 4 * 536870911 is
    // 2147483644.
    case dsub::mc: {
        int n = 0;
        if (!intval(value, 1, maxmc, n)) return 0;
        d.mc = n;
        d.rc = 1;
        d.cachemax = 4 * n;
        return 1;
    }
    case dsub::de:
        // deon is raised after the value has passed, so a refused value does not switch the window
        // on.
        if (!floatval(value, 0.0, maxfloat, d.de)) return 0;
        d.deon = 1;
        return 1;
    case dsub::timeout:
        if (!intval(value, 1, LONG_MAX, d.timeout)) return 0;
        d.toon = 1;
        return 1;
    case dsub::flapn: d.flapn = 1; return 1;
    case dsub::sc: d.sc = 1; d.rc = 1; return 1;
    case dsub::symoff: d.symoff = 1; return 1;
    case dsub::ringatom: return intval(value, 0, maxint, d.ringatom);
    case dsub::names: d.names = 1; return 1;
    case dsub::r2d: d.r2d = 1; return 1;
    case dsub::wb: d.nobad = 0; return 1;
    case dsub::no3d: d.no3d = 1; return 1;
    case dsub::ori: d.ori = 1; return 1;
    case dsub::ow: ow = 1; return 1;
    case dsub::amide: amide = 1; return 1;
    case dsub::st3d: ster3d = 1; return 1;
    case dsub::newtypes: d.ntypon = 1; return 1;
    default: return 0;
    }
}

// Reached through the # row, which options() admits just when hiddenok is set. Most codes raise a
// flag, while w, o and nh clear one.
int hidhandler(int code, char *value)
{
    switch (code) {
    case hsub::r: trace.r = 1; return 1;
    case hsub::y: trace.y = 1; return 1;
    case hsub::f: trace.f = 1; return 1;
    case hsub::l: trace.l = 1; return 1;
    case hsub::g: trace.g = 1; return 1;
    case hsub::x: trace.x = 1; return 1;
    case hsub::c: trace.c = 1; return 1;
    case hsub::b: trace.b = 1; return 1;
    case hsub::a: trace.a = 1; return 1;
    case hsub::t: trace.t = 1; return 1;
    case hsub::i: trace.i = 1; return 1;
    case hsub::p: trace.p = 1; return 1;
    case hsub::q: drvopt.q = 1; return 1;
    case hsub::w: drvopt.qchk = 0; return 1;
    case hsub::v: drvopt.v = 1; return 1;
    case hsub::o: drvopt.taopt = 0; return 1;
    case hsub::rso: return intval(value, 0, maxint, drvopt.rso);
    case hsub::reverseconf: drvopt.reverseconf = 1; return 1;
    case hsub::dup: drvopt.dup = 1; return 1;
    case hsub::rcfg: drvopt.rcfg = 1; return 1;
    case hsub::rms: return floatval(value, 0.0, maxfloat, drvopt.rms);
    case hsub::xplhalo: xplhalo = 1; return 1;
    // Writes the same field as wh and flexx, so the last of them on the command line decides.
    case hsub::nh: drvopt.addh = 0; return 1;
    case hsub::sanpyr: sanpyr = 1; return 1;
    case hsub::allster: allster = 1; return 1;
    case hsub::pfchg: pfchg = 1; return 1;
    case hsub::checkn: checkn = 1; return 1;
    default: return 0;
    }
}

int inhandler(int code, char *value)
{
    // options() fills inok before the scan, so a suboption with none of its formats in the
    // program's registry is refused even though its keyword was found. The range test comes first
    // to keep the index valid.
    if (code < 0 || code >= 128 || !inok[code]) return 0;
    switch (code) {
    case isub::t: {
        // fmtcode lower-cases value in place, which is possible because subopts hands over its own
        // copy of the list.
        int c = fmtcode(value, infmts);
        if (c < 0) return 0;
        genopt.intype = c;
        return 1;
    }
    case isub::sdfi2n: return setbuf80(sdfi2n, value);
    case isub::dummies: dummies = 1; return 1;
    case isub::sdfict: sdfict = 1; return 1;
    case isub::expandapo: expandapo = 1; return 1;
    case isub::csdmol2: csdmol2 = 1; return 1;
    case isub::xelement: ixelement = 1; return 1;
    case isub::smilesname: return 1;
    default: return 0;
    }
}

int outhandler(int code, char *value)
{
    // Same gate as for the input row, but on the output formats, so xelement can be open for one
    // direction and closed for the other.
    if (code < 0 || code >= 128 || !outok[code]) return 0;
    switch (code) {
    case osub::t: {
        int c = fmtcode(value, outfmts);
        if (c < 0) return 0;
        genopt.outtype = c;
        return 1;
    }
    case osub::a: genopt.append = 1; return 1;
    case osub::mdldb: mdldb = 1; return 1;
    case osub::mdlcompact: mdlcompact = 1; return 1;
    case osub::mdl3dparity: mdl3dparity = 1; return 1;
    case osub::gold: gold = 1; return 1;
    case osub::m2l: m2l = 1; return 1;
    case osub::noccat: noccat = 1; return 1;
    case osub::fcharges: fcharges = 1; return 1;
    case osub::nodummies: nodummies = 1; return 1;
    case osub::xelement: oxelement = 1; return 1;
    case osub::pdbatom: hetatm = 0; return 1;
    case osub::pdbnoconect: pdbnoconect = 1; return 1;
    case osub::pdbludi: pdbludi = 1; return 1;
    case osub::pdbludilabel: pdbludilabel = 1; return 1;
    case osub::resnam: return setbuf80(resnam, value);
    case osub::resno: return intval(value, minresno, maxresno, resno);
    case osub::keepnames: keepnames = 1; return 1;
    case osub::typchr: return setbuf80(typchr, value);
    case osub::dicid: return intval(value, 0, maxdicid, dicid);
    default: return 0;
    }
}

int trhandler(int code, char *value)
{
    switch (code) {
    case tsub::s: genopt.trstderr = 1; return 1;
    case tsub::n: genopt.tron = 0; return 1;
    case tsub::tracefile:
        // sizeof counts the NUL, so a name as long as the array is refused rather than cut short.
        if (std::strlen(value) >= sizeof genopt.tracefile) return 0;
        std::snprintf(genopt.tracefile, sizeof genopt.tracefile, "%s", value);
        return 1;
    default: return 0;
    }
}

int rnhandler(int code, char *value)
{
    long n = 0;
    // Parsed ahead of the switch because each code here takes a number. The minimum of 1 leaves 0
    // free to mean not given, which is how options() tests the fields at its end.
    if (!intval(value, 1, LONG_MAX, n)) return 0;
    switch (code) {
    case nsub::n: genopt.recn = n; return 1;
    case nsub::f: genopt.recf = n; return 1;
    case nsub::t: genopt.rect = n; return 1;
    default: return 0;
    }
}

void typeforhelp()
{
    std::fprintf(stderr, "Type \"%s -h\" for online help\n", core::progname);
    std::fflush(stderr);
}

// Returns null for a letter outside the table; options() uses that to choose between the program's
// rows and the generic ones.
const optrow *findrow(int letter, int nrows, const optrow *rows)
{
    for (int i = 0; i < nrows; ++i)
        if (rows[i].letter == letter) return &rows[i];
    return nullptr;
}

}  // namespace

// Element 0 follows the program name in the NAME section, later elements are manual page
// paragraphs, and the null ends the loop in manpage.
const char *const halvexdescription[] = {
    "3D Structure Generator\n       (Copyright 2026 The HALVEX developers)",
    "HALVEX is a fast and automatic 2D-to-3D converter which is\n"
    "applicable to the entire range of organic chemistry. All\n"
    "structures which can be expressed in a valence bond notation\n"
    "can be processed. Stereochemical information is considered.\n"
    "Atoms with up to six neighbors are allowed. There are no\n"
    "upper limits to the size of an input structure or to size of\n"
    "the ring systems of an input structure.\n"
    "By default, HALVEX generates one single low-energy conformation\n"
    "for each input structure. HALVEX accepts a number of various\n"
    "standard file formats for input and output. If no file names are\n"
    "given on the command line, the program reads from standard input\n"
    "and writes to standard output. If only one file name is given,\n"
    "this file will be read as input file and the output will be\n"
    "written to standard output.",
    nullptr,
};

// getsubop answers with a position that subopts uses as an index into sub, so the null-keyword
// entry has to stay last. The code passed to the handler comes from the entry itself, so the order
// of the others affects just the listing.
optrow ownrows[2] = {
    {'d', "HALVEX driver options", drvhandler,
     {
         {dsub::wh, "wh", 0, "Write added hydrogen atoms"},
         {dsub::rs, "rs", 0, "Remove small fragments (counter ions, solvent molecules, etc.)"},
         {dsub::neu, "neu", 0, "Neutralize charges of [C,S,P]-[O-] and [NH+]"},
         {dsub::flexx, "flexx", 0, "Set all parameters to interface to FlexX"},
         {dsub::stergen, "stergen", 0, "Generate stereo isomers"},
         {dsub::msc, "msc", 1, "Set maximum number of processed stereo centers to <value> (-d stergen)"},
         {dsub::msi, "msi", 1, "Set maximum number of output stereoisomers to <value> (-d stergen)"},
         {dsub::preserve, "preserve", 0, "Preserve defined stereo centers (-d stergen)"},
         {dsub::rc, "rc", 0, "Generate multiple ring conformations"},
         {dsub::mc, "mc", 1, "Set maximum number of conformations to <value> (-d rc)"},
         {dsub::de, "de", 1, "Set energy window delta E for multiple conformations to <value> kJ/mol (-d rc)"},
         {dsub::timeout, "timeout", 1, "Set timeout for multiple conformations to <value> ms (-d rc)"},
         {dsub::flapn, "flapn", 0, "Flap pyramidal ring nitrogen in multiple conformations (-d rc)"},
         {dsub::sc, "sc", 0, "Generate multiple ring conformations \"simultaneously\" (-d rc)"},
         {dsub::symoff, "symoff", 0, "Suppress symmetry check for conformations (-d rc)"},
         {dsub::ringatom, "ringatom", 1, "Denote ring system for conformation analysis by atom <value> (-d rc)"},
         {dsub::names, "names", 0, "Append conformer/isomer count to compound names (-d rc,stergen)"},
         {dsub::r2d, "r2d", 0, "Remove 2D records (failure cases) from the output"},
         {dsub::wb, "wb", 0, "Write also \"bad\" 3D models having close contacts"},
         {dsub::no3d, "no3d", 0, "Suppress 3D generation process (file conversion only)"},
         {dsub::ori, "ori", 0, "Orient 3D structures according to their moments of inertia"},
         {dsub::ow, "ow", 0, "Override wedge symbols at stereo centers that have also the stereo flag set"},
         {dsub::amide, "amide", 0, "Generate amide bonds with configuration given in the input file"},
         {dsub::st3d, "3dst", 0, "Force stereo descriptors from 3D structure given in the input file"},
         {dsub::newtypes, "newtypes", 0, "Generate new atom types, ignore any given type and aromaticity"},
         {0, nullptr, 0, nullptr},
     }},
    {'#', "Hidden options", hidhandler,
     {
         {hsub::r, "r", 0, "Trace rings"},
         {hsub::y, "y", 0, "Trace X-ray TA statistics"},
         {hsub::f, "f", 0, "Write fragments to trace file"},
         {hsub::l, "l", 0, "Trace large rings"},
         {hsub::g, "g", 0, "Trace atomic geometries"},
         {hsub::x, "x", 0, "Trace HMO calculation"},
         {hsub::c, "c", 0, "Trace CT routines"},
         {hsub::b, "b", 0, "Trace BL's"},
         {hsub::a, "a", 0, "Trace BA's"},
         {hsub::t, "t", 0, "Trace longest paths + initial TA's"},
         {hsub::i, "i", 0, "Trace internal coordinates"},
         {hsub::p, "p", 0, "Trace the geometry optimizer"},
         {hsub::q, "q", 0, "Suppress conformational analysis"},
         {hsub::w, "w", 0, "Suppress quality check"},
         {hsub::v, "v", 0, "Valence check"},
         {hsub::o, "o", 0, "Suppress TA optimization"},
         {hsub::rso, "rso", 1, "Ring system only: CA for ring system <value> only"},
         {hsub::reverseconf, "reverseconf", 0, "Reverse output of multiple conformations"},
         {hsub::dup, "dup", 0, "Allow duplicate conformations"},
         {hsub::rcfg, "rcfg", 0, "Read cfg files stdval.ctx and rings.ctx (cwd or which(halvex))"},
         {hsub::rms, "rms", 1, "RMS for similar ring conformations (default: 0.3 A)"},
         {hsub::xplhalo, "xplhalo", 0, "XPLOR halogen patch for atom types (par/top)"},
         {hsub::nh, "nh", 0, "Suppress addition of hydrogen atoms"},
         {hsub::sanpyr, "sanpyr", 0, "Set geometry of sulfonamide nitrogen atoms to pyramidal (!default: planar)"},
         {hsub::allster, "allster", 0, "Stereo descriptors for all sp3 centers"},
         {hsub::pfchg, "pfchg", 0, "Sybyl MOL2: \"partial\" formal charges"},
         {hsub::checkn, "checkn", 0, "Sybyl MOL2: check N.3 vs. N.pl3 from 3D coordinates (-d no3d)"},
         {0, nullptr, 0, nullptr},
     }},
};

// Not const, because options() writes the format lists into sub[0].help of the first two rows.
// That fixes the order: input row first, output row second, and t leading in both. Until then
// those two help texts are null and the help printers skip them.
optrow genrows[4] = {
    {'i', "Input file", inhandler,
     {
         {isub::t, "t", 1, nullptr},  // help text: the input format list
         {isub::sdfi2n, "sdfi2n", 1, "Copy data item <value> to name (sdf)"},
         {isub::dummies, "dummies", 0, "Allow dummy atom types (smiles/sdf/mol/mol2)"},
         {isub::sdfict, "sdfict", 0, "Ignore E/Z configurations from 2D coordinates (sdf)"},
         {isub::expandapo, "expandapo", 0, "Expand attachment points \"M  APO\" (sdf)"},
         {isub::csdmol2, "csdmol2", 0, "Allow CSD MOL2 extensions (mol2)"},
         {isub::xelement, "xelement", 0, "Allow extra elements (mol2)"},
         {isub::smilesname, "smilesname", 0, nullptr},
         {0, nullptr, 0, nullptr},
     }},
    {'o', "Output file", outhandler,
     {
         {osub::t, "t", 1, nullptr},  // help text: the output format list
         {osub::a, "a", 0, "Append output to output file"},
         {osub::mdldb, "mdldb", 0, "Write additional data fields in SDFiles for MDL databases (sdf)"},
         {osub::mdlcompact, "mdlcompact", 0, "Write compact SDFiles (sdf)"},
         {osub::mdl3dparity, "mdl3dparity", 0, "Add atom stereo parities (sdf)"},
         {osub::gold, "gold", 0, "Assign atom and bond types required by GOLD (mol/mol2)"},
         {osub::m2l, "m2l", 0, "Add isotopic mass labels to atom names (mol/mol2)"},
         {osub::noccat, "noccat", 0, "Suppress automatic amidinium conversion to C.cat (mol/mol2)"},
         {osub::fcharges, "fcharges", 0, "Write formal charges into the partial charge column (mol2)"},
         {osub::nodummies, "nodummies", 0, "Suppress writing of records with dummy atoms (mol/mol2)"},
         {osub::xelement, "xelement", 0, "Allow extra elements (mol2)"},
         {osub::pdbatom, "pdbatom", 0, "Write ATOM instead of HETATM keyword (pdb)"},
         {osub::pdbnoconect, "pdbnoconect", 0, "Skip CONECT statements (pdb)"},
         {osub::pdbludi, "pdbludi", 0, "Create input file for Ludi fragment database (pdb)"},
         {osub::pdbludilabel, "pdbludilabel", 0, "Generate unique labels for Ludi fragments (pdb)"},
         {osub::resnam, "resnam", 1, "Set residue name to <value> (pdb/mmod/mae/top/dic/cif/odb/dyana)"},
         {osub::resno, "resno", 1, "Set residue number to <value> (pdb/mmod/mae/dyana)"},
         {osub::keepnames, "keepnames", 0, "Keep any given atom names (pdb/dyana)"},
         {osub::typchr, "typchr", 1, "Set atom type character(s) to <value> (top/par)"},
         {osub::dicid, "dicid", 1, "Set group ID number to <value> (dic)"},
         {0, nullptr, 0, nullptr},
     }},
    {'t', "Trace", trhandler,
     {
         {tsub::s, "s", 0, "Write trace output to stderr"},
         {tsub::n, "n", 0, "Suppress trace output"},
         {tsub::tracefile, "tracefile", 1, "Set tracefile name to <value>"},
         {0, nullptr, 0, nullptr},
     }},
    {'n', "Record number", rnhandler,
     {
         {nsub::n, "n", 1, "Process only record <value>"},
         {nsub::f, "f", 1, "Process all records from <value>"},
         {nsub::t, "t", 1, "Process all records to <value>"},
         {0, nullptr, 0, nullptr},
     }},
};

// The leading 2 is the length of ownrows; a new row there has to raise it, or it would be neither
// scanned nor shown.
progdesc halvexdesc = {2, ownrows, infmts, outfmts, halvexdescription};

// Looks the name up in lower case, so "SDF" is compared as "sdf". The name is changed in place and
// must be writable; -1 means no entry matched.
int fmtcode(char *name, const fmtdef *registry)
{
    for (char *p = name; *p != '\0'; ++p)
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
    for (const fmtdef *f = registry; f->name != nullptr; ++f)
        if (std::strcmp(f->name, name) == 0) return f->code;
    return -1;
}

// Tells whether a suboption makes sense for the formats in registry. The first row starting with
// code decides: it answers 1 at anyfmt or at the first listed format the registry holds, otherwise
// 0.
int optavail(int code, const int (*subavail)[13], int navail, const fmtdef *registry)
{
    for (int r = 0; r < navail; ++r) {
        if (subavail[r][0] != code) continue;
        for (int k = 1; k < 13 && subavail[r][k] != -1; ++k) {
            if (subavail[r][k] == anyfmt) return 1;
            if (findfmt(subavail[r][k], registry) != nullptr) return 1;
        }
        return 0;
    }
    return 0;
}

// Takes one option word per call and returns its letter, '?' for a bad word, or -1 when the
// options are over. On -1 optind stays at the first remaining word, which options() uses as the
// start of the file names.
int nextopt(int argc, char **argv, const char *letters)
{
    optarg = nullptr;
    optword = nullptr;
    if (optind >= argc) return -1;
    char *w = argv[optind];
    // A word that does not start with '-', or whose second character is '-',
    // is the first of the remaining words.
    if (w[0] != '-' || w[1] == '-') return -1;
    optword = w;
    ++optind;
    if (w[1] == '\0') {
        if (opterr) std::fprintf(stderr, "%s -- %c\n", "Illegal option", '-');
        return '?';
    }
    const char *spec = nullptr;
    char *p = w + 1;
    for (; *p != '\0'; ++p) {
        // Colons in letters are markers, so a colon in the word must not be looked up as an
        // option.
        if (*p == ':') continue;
        spec = std::strchr(letters, *p);
        if (spec != nullptr) break;
    }
    if (spec == nullptr) {
        if (opterr) std::fprintf(stderr, "%s -- %c\n", "Illegal option", w[1]);
        return '?';
    }
    const int c = *p;
    // "-nf=42" and "-n f=42" both give n with the value "f=42"; the second form also uses up the
    // next word.
    if (spec[1] == ':') {
        // The value is the word from its third character on, also when
        // characters before the letter were passed over.
        if (w[2] != '\0') {
            optarg = w + 2;
        } else if (optind < argc) {
            optarg = argv[optind++];
        } else {
            if (opterr) std::fprintf(stderr, "%s -- %c\n", "Option requires an argument", c);
            return '?';
        }
        return c;
    }
    // Letters without a value stand alone: "-vm" is an error, not -v followed by -m.
    if (std::strlen(w) > 2) {
        if (opterr) std::fprintf(stderr, "%s -- %c\n", "Option should not have arguments", c);
        return '?';
    }
    return c;
}

// Cuts the next item off *list, splits it into keyword and value, and returns the keyword's
// position or -1. It writes NULs into the text and moves *list on, so the caller needs a writable
// copy. For "f=42,t=43" the first call finds f with "42" and leaves "t=43".
int getsubop(char **list, const char *const *keywords, char **value)
{
    char *item = *list;
    char *end = std::strchr(item, ',');
    if (end != nullptr) {
        *end = '\0';
        *list = end + 1;
    } else {
        *list = item + std::strlen(item);
    }
    *value = nullptr;
    // The split is at the last =, so a value cannot hold one itself.
    char *eq = std::strrchr(item, '=');
    if (eq != nullptr) {
        *eq = '\0';
        // "mc=" counts as no value, so subopts reports it like a bare "mc".
        if (eq[1] != '\0') *value = eq + 1;
    }
    for (int i = 0; keywords[i] != nullptr; ++i)
        if (std::strcmp(keywords[i], item) == 0) return i;
    return -1;
}

// Runs the handler for the items of the value list in order and stops at the first failure with a
// message and 0. Items handled before that keep their effect, as nothing is rolled back.
int subopts(int letter, int nrows, optrow *rows, progdesc *)
{
    const optrow *row = findrow(letter, nrows, rows);
    if (row == nullptr) return 0;
    if (std::strlen(optarg) > static_cast<size_t>(maxvaluelist)) {
        std::fprintf(stderr, "ERROR options(): Value list of option -%c longer than %d characters\n", letter,
                     maxvaluelist);
        typeforhelp();
        return 0;
    }
    // Positions here must match those in row->sub, since the index from getsubop is used on both;
    // that holds because the null keyword is the last entry.
    std::vector<const char *> keywords;
    for (const subopt &s : row->sub)
        if (s.keyword != nullptr) keywords.push_back(s.keyword);
    keywords.push_back(nullptr);

    // getsubop and fmtcode change the text, so they get a copy and argv stays as typed.
    std::string work(optarg);
    char *list = work.data();
    // A trailing comma, as in "rc,", leaves an empty rest and ends the loop; an empty item in the
    // middle, as in "rc,,sc", matches no keyword and is an error.
    while (*list != '\0') {
        // The item as written, for the messages.
        const char *comma = std::strchr(list, ',');
        std::string item = comma != nullptr ? std::string(list, static_cast<size_t>(comma - list)) : std::string(list);
        char *value = nullptr;
        const int k = getsubop(&list, keywords.data(), &value);
        if (k < 0) {
            std::fprintf(stderr, "ERROR options(): Illegal argument \"%s\" for option -%c\n", item.c_str(), letter);
            typeforhelp();
            return 0;
        }
        const subopt &s = row->sub[static_cast<size_t>(k)];
        if (s.needs_value && value == nullptr) {
            std::fprintf(stderr, "ERROR options(): argument \"%s\" of option -%c without value\n", item.c_str(),
                         letter);
            typeforhelp();
            return 0;
        }
        // Handlers get a string in any case, never null; the array is writable as the parameter
        // type asks.
        char empty[] = "";
        if (!row->handler(s.code, value != nullptr ? value : empty)) {
            std::fprintf(stderr, "ERROR options(): Handling argument \"%s\" of option -%c\n", item.c_str(), letter);
            typeforhelp();
            return 0;
        }
    }
    return 1;
}

// Does not return: hxexit ends the process with code 1. A null text leaves just the hint.
void usage(const char *text)
{
    if (text != nullptr) std::fprintf(stderr, "ERROR: %s\n", text);
    std::fprintf(stderr, "Type \"halvex -h\" for online help\n");
    std::fflush(stderr);
    hxexit(1);
}

// Returns 1 when the run can start and 0 when it should end, which covers errors as well as -h and
// -v; -m leaves the process directly. The numbered steps keep their order because the handlers and
// the help need the availability tables, and the last steps need the finished settings.
int options(int argc, char **argv, progdesc *pd)
{
    // 1. Scanner letters (value-taking ones followed by ':') and help letters.
    std::string letters = "h@vm";
    // h, @, v and m take no value; table letters get a colon, so the rows d and # add "d:#:".
    for (int i = 0; i < pd->nrows; ++i) {
        letters += static_cast<char>(pd->rows[i].letter);
        letters += ':';
    }
    for (const optrow &r : genrows) {
        letters += static_cast<char>(r.letter);
        letters += ':';
    }
    const char *helpletters = "d#iotn";

    // 2. Availability of the generic suboptions for this program's formats.
    for (int c = 0; c < 128; ++c) {
        inok[c] = optavail(c, inavail, static_cast<int>(std::size(inavail)), pd->infmts);
        outok[c] = optavail(c, outavail, static_cast<int>(std::size(outavail)), pd->outfmts);
    }
    infmtlist = fmtlist(pd->infmts);
    outfmtlist = fmtlist(pd->outfmts);
    genrows[0].sub[0].help = infmtlist.c_str();
    genrows[1].sub[0].help = outfmtlist.c_str();

    // 3. Scan.
    optind = 1;
    opterr = 0;
    int c;
    while ((c = nextopt(argc, argv, letters.c_str())) != -1) {
        // The letter comes from the program's table whether or not hidden options are allowed, so
        // it has to be turned down here.
        if (c == '#' && !hiddenok) {
            std::fprintf(stderr, "ERROR options(): Illegal option -#\n");
            typeforhelp();
            return 0;
        }
        if (c == '?') {
            std::fprintf(stderr, "ERROR options(): Illegal option %s\n", optword != nullptr ? optword : "");
            typeforhelp();
            return 0;
        }
        if (c == '@') continue;
        if (c == 'h') {
            char which = 0;
            // h has no colon in the letter list, so its argument is read straight from the next
            // word. Apart from "all" the first character decides: "-h driver" shows the details of
            // d, and a word starting with x is an error. With no further word, which stays 0.
            if (optind < argc) {
                const char *w = argv[optind];
                if (std::strcmp(w, "all") == 0) {
                    which = '*';
                } else if (w[0] != '\0' && std::strchr(helpletters, w[0]) != nullptr) {
                    which = w[0];
                } else {
                    std::fprintf(stderr, "ERROR options(): Illegal help option %c\n", w[0]);
                    typeforhelp();
                    return 0;
                }
            }
            help(pd, which);
            return 0;
        }
        if (c == 'v') {
            std::fprintf(stderr, "%s %4.2f %04d  %-10.10s\n", core::progname, static_cast<double>(version), build,
                         versdate);
            std::fflush(stderr);
            return 0;
        }
        if (c == 'm') {
            // hxexit flushes stdout, which manpage leaves to the end of the run.
            manpage(pd);
            hxexit(0);
        }
        int ok;
        if (findrow(c, pd->nrows, pd->rows) != nullptr)
            ok = subopts(c, pd->nrows, pd->rows, pd);
        else
            ok = subopts(c, static_cast<int>(std::size(genrows)), genrows, pd);
        if (!ok) return 0;
    }

    // 4. File names.
    firstfile = optind;
    // For "halvex -i t=sdf in out" argc is 5 and the scan stops at 3, leaving 2 names. Words after
    // the first name are not scanned for options.
    nfilenames = argc - optind;
    if (nfilenames > maxfilenames) {
        std::fprintf(stderr, "ERROR options(): More than %d file names\n", maxfilenames);
        typeforhelp();
        return 0;
    }

    // 5.-8.
    core::ioopen();
    char stamp[formats::histlinelen];
    formats::histline(stamp);
    tprintf("%s\n\n", stamp);
    // setup is called for the selected types alone, after the options have been stored, so it can
    // rely on the final settings; a type without setup prints nothing.
    if (const fmtdef *f = findfmt(genopt.intype, pd->infmts); f != nullptr && f->setup != nullptr) {
        tprintf("Input file type  ");
        f->setup();
    }
    if (const fmtdef *f = findfmt(genopt.outtype, pd->outfmts); f != nullptr && f->setup != nullptr) {
        tprintf("Output file type ");
        f->setup();
    }
    // Accepted values are at least 1, so nonzero means given. When a range and a single record are
    // both given, the message names the range.
    if (genopt.recf && genopt.rect)
        tprintf("Processing records %ld-%ld\n", genopt.recf, genopt.rect);
    else if (genopt.recf)
        tprintf("Processing from record %ld\n", genopt.recf);
    else if (genopt.rect)
        tprintf("Processing to record %ld\n", genopt.rect);
    else if (genopt.recn)
        tprintf("Processing record %ld\n", genopt.recn);
    return 1;
}

}  // namespace hx::engine
