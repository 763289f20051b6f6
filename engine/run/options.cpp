/*
 * Turns the command line into settings held in global variables and then prepares the chosen
 * formats. options() builds the scanner letters from the option rows, works out which generic
 * suboptions the program's formats permit, and loops over nextopt(). An option with a suboption
 * list goes to subopts(), which cuts the list up with getsubop() and calls the handler of the row.
 * The handler stores a setting or returns 0 to refuse it. Format set-up follows once the scan has
 * ended, so the order of the options does not affect what the set-up routines see.
 */
#include "engine/run/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/exit.h"
#include "engine/core/linbuf.h"
#include "engine/core/tracefile.h"
#include "engine/run/help.h"
#include "engine/run/registry.h"
#include "engine/run/runctl.h"
#include "formats/ctxwrite.h"

namespace hx::engine {

namespace {

// Scanner state of nextopt.
int optind = 1;
// Value of the option that nextopt() returned last, or null if it has none. It points into argv,
// and subopts() reads it from here instead of getting it as a parameter.
char *optarg = nullptr;
// The whole word last scanned, kept so that options() can quote it after nextopt() has returned
// '?'.
char *optword = nullptr;
// Nonzero lets nextopt() print its own messages. options() sets it to 0 because it reports errors
// itself.
int opterr = 1;

// Formats for which a generic suboption makes sense: code, formats..., -1.
constexpr int anyfmt = 11;
// The first number of a row is the suboption code used in genrows, not the row's position. A code
// without a row counts as unavailable in optavail(), and inhandler() then refuses it.
const int inavail[][13] = {
    {0, anyfmt, -1},
    {1, fsdf, -1},
    {3, fsdf, fsmiles, fmol, fmol2, -1},
    {4, fsdf, -1},
    {6, fsdf, -1},
    {5, fmol2, -1},
    {7, fmol2, -1},
    {2, fsmiles, -1},
};
// Same layout for the -o suboptions. A row has room for 13 numbers including the code and the
// closing -1, so it can name at most 11 formats.
const int outavail[][13] = {
    {0, anyfmt, -1},
    {1, anyfmt, -1},
    {12, fsdf, -1},
    {17, fsdf, -1},
    {19, fsdf, -1},
    {13, fmol, fmol2, -1},
    {7, fmol, fmol2, -1},
    {8, fmol, fmol2, -1},
    {16, fmol2, -1},
    {6, fmol, fmol2, -1},
    {18, fmol2, -1},
    {2, fpdb, -1},
    {3, fpdb, -1},
    {4, fpdb, -1},
    {5, fpdb, -1},
    {9, ftop, fdic, fcif, fpdb, fdyana, fmmod, fmae, -1},
    {14, fpdb, fdyana, fmmod, fmae, fodb, -1},
    {15, fpdb, fdyana, -1},
    {10, ftop, fpar, -1},
    {11, fdic, -1},
};

// These strings outlive options() because the help fields in genrows point into their text.
// Changing one of them later would leave such a pointer dangling until it is set again.
std::string infmtlist, outfmtlist;

// Text that does not start with a number gives 0, so a caller that cannot accept 0 has to test for
// it, as the "mc" case does.
int intval(const char *v)
{
    return std::atoi(v);
}

// Copies a suboption value into an 80-character buffer; longer values are refused.
int setbuf80(char *dst, const char *value)
{
    // A value as long as the buffer is refused too, since the closing null needs a place: 79
    // characters fit into 80. The text is thus stored whole or not at all.
    if (std::strlen(value) >= static_cast<size_t>(valbuflen)) return 0;
    std::snprintf(dst, valbuflen, "%s", value);
    return 1;
}

// Settings take effect at once and in the order given, so a later suboption overrides an earlier
// one. "flexx,mc=10" ends with d.mc 10 and d.cachemax 40, while "mc=10,flexx" ends with 25 and
// 100.
int drvhandler(int code, char *value)
{
    drvopt_t &d = drvopt;
    switch (code) {
    case 1: d.addh = 1; d.nowh = 0; return 1;
    case 5: d.rs = 1; return 1;
    case 16: d.neu = 1; return 1;
    // A preset for many settings at once. The two formats are only stored as codes here, so a
    // later "-i t=" or "-o t=" can still replace them before set-up runs.
    case 11:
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
        // sybswitches() reads flexxsyb during input set-up, after the scan, and then leaves its
        // two dummy switches at 0.
        if (hiddenok) flexxsyb = 1;
        return 1;
    case 20: d.stgon = 1; return 1;
    case 23: msc = intval(value); return 1;
    // msiset records that a number was given, whatever the number is.
    case 21: msi = intval(value); msiset = 1; return 1;
    case 22: preserve = 1; return 1;
    case 2: d.rc = 1; return 1;
    case 3: {
        int n = intval(value);
        // Refuses zero, negative numbers and text without a leading number. The test comes before
        // the assignments, so a refused value changes none of the three settings.
        if (n <= 0) return 0;
        d.mc = n;
        d.rc = 1;
        // The cache limit follows the conformation limit at four to one: "mc=50" gives 200. The
        // flexx preset keeps the same ratio with 25 and 100.
        d.cachemax = 4 * n;
        return 1;
    }
    case 9: d.deon = 1; d.de = static_cast<float>(std::atof(value)); return 1;
    case 10: d.toon = 1; d.timeout = std::atol(value); return 1;
    case 7: d.flapn = 1; return 1;
    case 8: d.sc = 1; d.rc = 1; return 1;
    case 26: d.symoff = 1; return 1;
    case 25: d.ringatom = intval(value); return 1;
    case 24: d.names = 1; return 1;
    case 6: d.r2d = 1; return 1;
    // The setting is stored the other way round: asking for "bad" models clears nobad.
    case 4: d.nobad = 0; return 1;
    case 14: d.no3d = 1; return 1;
    case 17: d.ori = 1; return 1;
    case 12: ow = 1; return 1;
    case 13: amide = 1; return 1;
    case 15: ster3d = 1; return 1;
    case 19: d.ntypon = 1; return 1;
    default: return 0;
    }
}

// The codes match the '#' row of ownrows. Some cases set a flag and others clear one, because the
// "suppress" suboptions w and o switch off qchk and taopt.
int hidhandler(int code, char *value)
{
    switch (code) {
    case 0: trace.r = 1; return 1;
    case 1: trace.y = 1; return 1;
    case 2: trace.f = 1; return 1;
    case 3: trace.l = 1; return 1;
    case 4: trace.g = 1; return 1;
    case 5: trace.x = 1; return 1;
    case 6: trace.c = 1; return 1;
    case 7: trace.b = 1; return 1;
    case 8: trace.a = 1; return 1;
    case 9: trace.t = 1; return 1;
    case 10: trace.i = 1; return 1;
    case 11: trace.p = 1; return 1;
    case 12: drvopt.q = 1; return 1;
    case 13: drvopt.qchk = 0; return 1;
    case 14: drvopt.v = 1; return 1;
    case 15: drvopt.taopt = 0; return 1;
    case 17: drvopt.rso = intval(value); return 1;
    case 18: drvopt.reverseconf = 1; return 1;
    case 19: drvopt.dup = 1; return 1;
    case 20: drvopt.rcfg = 1; return 1;
    case 21: drvopt.rms = static_cast<float>(std::atof(value)); return 1;
    case 22: xplhalo = 1; return 1;
    // Acts on the same field as "-d wh", so whichever of the two comes later on the command line
    // wins.
    case 23: drvopt.addh = 0; return 1;
    case 24: sanpyr = 1; return 1;
    case 25: allster = 1; return 1;
    case 26: pfchg = 1; return 1;
    case 27: checkn = 1; return 1;
    default: return 0;
    }
}

// inok is filled by options() before the scan; until then it is all zero and every suboption would
// be refused. The range test must stay first, as code is used as an index into 128 entries.
int inhandler(int code, char *value)
{
    if (code < 0 || code >= 128 || !inok[code]) return 0;
    switch (code) {
    case 0: {
        // The value may be changed to lower case in place. That is harmless to argv, because
        // subopts() passes a pointer into its own copy or an empty local buffer.
        int c = fmtcode(value, infmts);
        if (c < 0) return 0;
        genopt.intype = c;
        return 1;
    }
    case 1: return setbuf80(sdfi2n, value);
    case 3: dummies = 1; return 1;
    case 4: sdfict = 1; return 1;
    case 6: expandapo = 1; return 1;
    case 5: csdmol2 = 1; return 1;
    case 7: ixelement = 1; return 1;
    case 2: return 1;
    default: return 0;
    }
}

// Works like inhandler() with outok. Availability depends on the formats the program has, not on
// the one selected, so "resnam" is accepted even when SDF is the output format.
int outhandler(int code, char *value)
{
    if (code < 0 || code >= 128 || !outok[code]) return 0;
    switch (code) {
    case 0: {
        int c = fmtcode(value, outfmts);
        if (c < 0) return 0;
        genopt.outtype = c;
        return 1;
    }
    case 1: genopt.append = 1; return 1;
    case 12: mdldb = 1; return 1;
    case 17: mdlcompact = 1; return 1;
    case 19: mdl3dparity = 1; return 1;
    case 13: gold = 1; return 1;
    case 7: m2l = 1; return 1;
    case 8: noccat = 1; return 1;
    case 16: fcharges = 1; return 1;
    case 6: nodummies = 1; return 1;
    case 18: oxelement = 1; return 1;
    case 2: hetatm = 0; return 1;
    case 3: pdbnoconect = 1; return 1;
    case 4: pdbludi = 1; return 1;
    case 5: pdbludilabel = 1; return 1;
    case 9: return setbuf80(resnam, value);
    case 14: resno = intval(value); return 1;
    case 15: keepnames = 1; return 1;
    case 10: return setbuf80(typchr, value);
    case 11: dicid = intval(value); return 1;
    default: return 0;
    }
}

// Stores trace settings only; messages sent through tprintf() by options() start after the scan
// has finished.
int trhandler(int code, char *value)
{
    switch (code) {
    case 0: genopt.trstderr = 1; return 1;
    case 1: genopt.tron = 0; return 1;
    case 2:
        // A name that would not fit with its closing null is refused rather than shortened, since
        // a cut name would denote a different file.
        if (std::strlen(value) >= sizeof genopt.tracefile) return 0;
        std::snprintf(genopt.tracefile, sizeof genopt.tracefile, "%s", value);
        return 1;
    default: return 0;
    }
}

// The number is checked before the code, so all three suboptions share the rule that it must be
// positive. "f=0" and "f=abc" are both refused. This keeps 0 free to mean "not given" in the
// record messages of options().
int rnhandler(int code, char *value)
{
    long n = std::atol(value);
    if (n <= 0) return 0;
    switch (code) {
    case 0: genopt.recn = n; return 1;
    case 1: genopt.recf = n; return 1;
    case 2: genopt.rect = n; return 1;
    default: return 0;
    }
}

void typeforhelp()
{
    std::fprintf(stderr, "Type \"%s -h\" for online help\n", progname);
    std::fflush(stderr);
}

// Returns the first row with the letter, or null. options() relies on the null to tell the
// program's own rows from the generic ones.
const optrow *findrow(int letter, int nrows, const optrow *rows)
{
    for (int i = 0; i < nrows; ++i)
        if (rows[i].letter == letter) return &rows[i];
    return nullptr;
}

}  // namespace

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

// Each entry holds a code, a keyword, whether a value is required, and the help text. The code
// must match a case in the row's handler, so entries can be reordered but not renumbered alone.
// The closing entry reuses code 0 without clashing with a real suboption, because its null keyword
// keeps it out of the search list.
optrow ownrows[2] = {
    {'d', "HALVEX driver options", drvhandler,
     {
         {1, "wh", 0, "Write added hydrogen atoms"},
         {5, "rs", 0, "Remove small fragments (counter ions, solvent molecules, etc.)"},
         {16, "neu", 0, "Neutralize charges of [C,S,P]-[O-] and [NH+]"},
         {11, "flexx", 0, "Set all parameters to interface to FlexX"},
         {20, "stergen", 0, "Generate stereo isomers"},
         {23, "msc", 1, "Set maximum number of processed stereo centers to <value> (-d stergen)"},
         {21, "msi", 1, "Set maximum number of output stereoisomers to <value> (-d stergen)"},
         {22, "preserve", 0, "Preserve defined stereo centers (-d stergen)"},
         {2, "rc", 0, "Generate multiple ring conformations"},
         {3, "mc", 1, "Set maximum number of conformations to <value> (-d rc)"},
         {9, "de", 1, "Set energy window delta E for multiple conformations to <value> kJ/mol (-d rc)"},
         {10, "timeout", 1, "Set timeout for multiple conformations to <value> ms (-d rc)"},
         {7, "flapn", 0, "Flap pyramidal ring nitrogen in multiple conformations (-d rc)"},
         {8, "sc", 0, "Generate multiple ring conformations \"simultaneously\" (-d rc)"},
         {26, "symoff", 0, "Suppress symmetry check for conformations (-d rc)"},
         {25, "ringatom", 1, "Denote ring system for conformation analysis by atom <value> (-d rc)"},
         {24, "names", 0, "Append conformer/isomer count to compound names (-d rc,stergen)"},
         {6, "r2d", 0, "Remove 2D records (failure cases) from the output"},
         {4, "wb", 0, "Write also \"bad\" 3D models having close contacts"},
         {14, "no3d", 0, "Suppress 3D generation process (file conversion only)"},
         {17, "ori", 0, "Orient 3D structures according to their moments of inertia"},
         {12, "ow", 0, "Override wedge symbols at stereo centers that have also the stereo flag set"},
         {13, "amide", 0, "Generate amide bonds with configuration given in the input file"},
         {15, "3dst", 0, "Force stereo descriptors from 3D structure given in the input file"},
         {19, "newtypes", 0, "Generate new atom types, ignore any given type and aromaticity"},
         {0, nullptr, 0, nullptr},
     }},
    {'#', "Hidden options", hidhandler,
     {
         {0, "r", 0, "Trace rings"},
         {1, "y", 0, "Trace X-ray TA statistics"},
         {2, "f", 0, "Write fragments to trace file"},
         {3, "l", 0, "Trace large rings"},
         {4, "g", 0, "Trace atomic geometries"},
         {5, "x", 0, "Trace HMO calculation"},
         {6, "c", 0, "Trace CT routines"},
         {7, "b", 0, "Trace BL's"},
         {8, "a", 0, "Trace BA's"},
         {9, "t", 0, "Trace longest paths + initial TA's"},
         {10, "i", 0, "Trace internal coordinates"},
         {11, "p", 0, "Trace the geometry optimizer"},
         {12, "q", 0, "Suppress conformational analysis"},
         {13, "w", 0, "Suppress quality check"},
         {14, "v", 0, "Valence check"},
         {15, "o", 0, "Suppress TA optimization"},
         {17, "rso", 1, "Ring system only: CA for ring system <value> only"},
         {18, "reverseconf", 0, "Reverse output of multiple conformations"},
         {19, "dup", 0, "Allow duplicate conformations"},
         {20, "rcfg", 0, "Read cfg files stdval.ctx and rings.ctx (cwd or which(halvex))"},
         {21, "rms", 1, "RMS for similar ring conformations (default: 0.3 A)"},
         {22, "xplhalo", 0, "XPLOR halogen patch for atom types (par/top)"},
         {23, "nh", 0, "Suppress addition of hydrogen atoms"},
         {24, "sanpyr", 0, "Set geometry of sulfonamide nitrogen atoms to pyramidal (!default: planar)"},
         {25, "allster", 0, "Stereo descriptors for all sp3 centers"},
         {26, "pfchg", 0, "Sybyl MOL2: \"partial\" formal charges"},
         {27, "checkn", 0, "Sybyl MOL2: check N.3 vs. N.pl3 from 3D coordinates (-d no3d)"},
         {0, nullptr, 0, nullptr},
     }},
};

// The first two rows must remain -i and -o, each with "t" as its first entry: options() fills in
// their help texts by position. A new -i or -o suboption also needs a row in inavail or outavail,
// otherwise its handler refuses it.
optrow genrows[4] = {
    {'i', "Input file", inhandler,
     {
         {0, "t", 1, nullptr},  // help text: the input format list
         {1, "sdfi2n", 1, "Copy data item <value> to name (sdf)"},
         {3, "dummies", 0, "Allow dummy atom types (smiles/sdf/mol/mol2)"},
         {4, "sdfict", 0, "Ignore E/Z configurations from 2D coordinates (sdf)"},
         {6, "expandapo", 0, "Expand attachment points \"M  APO\" (sdf)"},
         {5, "csdmol2", 0, "Allow CSD MOL2 extensions (mol2)"},
         {7, "xelement", 0, "Allow extra elements (mol2)"},
         {2, "smilesname", 0, nullptr},
         {0, nullptr, 0, nullptr},
     }},
    {'o', "Output file", outhandler,
     {
         {0, "t", 1, nullptr},  // help text: the output format list
         {1, "a", 0, "Append output to output file"},
         {12, "mdldb", 0, "Write additional data fields in SDFiles for MDL databases (sdf)"},
         {17, "mdlcompact", 0, "Write compact SDFiles (sdf)"},
         {19, "mdl3dparity", 0, "Add atom stereo parities (sdf)"},
         {13, "gold", 0, "Assign atom and bond types required by GOLD (mol/mol2)"},
         {7, "m2l", 0, "Add isotopic mass labels to atom names (mol/mol2)"},
         {8, "noccat", 0, "Suppress automatic amidinium conversion to C.cat (mol/mol2)"},
         {16, "fcharges", 0, "Write formal charges into the partial charge column (mol2)"},
         {6, "nodummies", 0, "Suppress writing of records with dummy atoms (mol/mol2)"},
         {18, "xelement", 0, "Allow extra elements (mol2)"},
         {2, "pdbatom", 0, "Write ATOM instead of HETATM keyword (pdb)"},
         {3, "pdbnoconect", 0, "Skip CONECT statements (pdb)"},
         {4, "pdbludi", 0, "Create input file for Ludi fragment database (pdb)"},
         {5, "pdbludilabel", 0, "Generate unique labels for Ludi fragments (pdb)"},
         {9, "resnam", 1, "Set residue name to <value> (pdb/mmod/mae/top/dic/cif/odb/dyana)"},
         {14, "resno", 1, "Set residue number to <value> (pdb/mmod/mae/dyana)"},
         {15, "keepnames", 0, "Keep any given atom names (pdb/dyana)"},
         {10, "typchr", 1, "Set atom type character(s) to <value> (top/par)"},
         {11, "dicid", 1, "Set group ID number to <value> (dic)"},
         {0, nullptr, 0, nullptr},
     }},
    {'t', "Trace", trhandler,
     {
         {0, "s", 0, "Write trace output to stderr"},
         {1, "n", 0, "Suppress trace output"},
         {2, "tracefile", 1, "Set tracefile name to <value>"},
         {0, nullptr, 0, nullptr},
     }},
    {'n', "Record number", rnhandler,
     {
         {0, "n", 1, "Process only record <value>"},
         {1, "f", 1, "Process all records from <value>"},
         {2, "t", 1, "Process all records to <value>"},
         {0, nullptr, 0, nullptr},
     }},
};

// The leading 2 is the number of rows in ownrows and must change with it, since the row searches
// trust this count.
progdesc halvexdesc = {2, ownrows, infmts, outfmts, halvexdescription};

// Changes name itself to lower case and then compares, so "MOL2" finds the row "mol2". Registry
// names must therefore be lower case. An empty or unknown name gives -1.
int fmtcode(char *name, const fmtdef *registry)
{
    for (char *p = name; *p != '\0'; ++p)
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
    for (const fmtdef *f = registry; f->name != nullptr; ++f)
        if (std::strcmp(f->name, name) == 0) return f->code;
    return -1;
}

// Tells whether at least one format listed for the suboption exists in the given registry. The
// sdfi2n row lists fsdf alone, so a program without that input format gets 0 for it.
int optavail(int code, const int (*subavail)[13], int navail, const fmtdef *registry)
{
    for (int r = 0; r < navail; ++r) {
        if (subavail[r][0] != code) continue;
        // The bound of 13 protects against a full row without a closing -1.
        for (int k = 1; k < 13 && subavail[r][k] != -1; ++k) {
            // Must precede the lookup, because anyfmt is a marker and not a format to be found in
            // the registry.
            if (subavail[r][k] == anyfmt) return 1;
            if (findfmt(subavail[r][k], registry) != nullptr) return 1;
        }
        // The first row with the code decides; a second row for the same code would not be looked
        // at.
        return 0;
    }
    return 0;
}

// Takes one option word per call and returns its letter, '?' for an error or -1 at the first word
// that is no option. Letters cannot be combined in one word. On -1 optind is not moved, so it then
// marks the first file name.
int nextopt(int argc, char **argv, const char *letters)
{
    optarg = nullptr;
    optword = nullptr;
    if (optind >= argc) return -1;
    char *w = argv[optind];
    // A word that does not start with '-', or whose second character is '-',
    // is the first of the remaining words.
    if (w[0] != '-' || w[1] == '-') return -1;
    // Set before the checks that can fail, so that the caller can quote the word after an error.
    optword = w;
    ++optind;
    if (w[1] == '\0') {
        if (opterr) std::fprintf(stderr, "%s -- %c\n", "Illegal option", '-');
        return '?';
    }
    const char *spec = nullptr;
    char *p = w + 1;
    for (; *p != '\0'; ++p) {
        // A colon in letters only marks the letter before it as taking a value. Without this skip,
        // a ':' in the word would be found there and taken for an option.
        if (*p == ':') continue;
        spec = std::strchr(letters, *p);
        if (spec != nullptr) break;
    }
    if (spec == nullptr) {
        if (opterr) std::fprintf(stderr, "%s -- %c\n", "Illegal option", w[1]);
        return '?';
    }
    const int c = *p;
    // Both "-dmc=5" and "-d mc=5" give optarg "mc=5". In the second form optind moves on twice,
    // past the option and past its value.
    if (spec[1] == ':') {
        // The value is the word from its third character on, also when
        // characters before the letter were passed over.
        if (w[2] != '\0') {
            optarg = w + 2;
        } else if (optind < argc) {
            // The next word is taken whatever it looks like, even if it starts with '-'.
            optarg = argv[optind++];
        } else {
            if (opterr) std::fprintf(stderr, "%s -- %c\n", "Option requires an argument", c);
            return '?';
        }
        return c;
    }
    // An option without a value must stand alone, so "-help" is an error and not a longer form of
    // "-h".
    if (std::strlen(w) > 2) {
        if (opterr) std::fprintf(stderr, "%s -- %c\n", "Option should not have arguments", c);
        return '?';
    }
    return c;
}

// Returns the position of the keyword in keywords, or -1. It writes nulls over the comma and the
// '=' in the list, so the text must be writable. *list moves to the next item, or to the closing
// null after the last one, which ends the caller's loop.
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
    char *eq = std::strrchr(item, '=');
    if (eq != nullptr) {
        *eq = '\0';
        // "mc=" leaves the value null just like "mc", so the caller needs one test for both.
        if (eq[1] != '\0') *value = eq + 1;
    }
    // An empty item, as between two commas, matches no keyword and ends as an error. A single
    // comma at the end of a list does no harm, because the caller stops before asking for another
    // item.
    for (int i = 0; keywords[i] != nullptr; ++i)
        if (std::strcmp(keywords[i], item) == 0) return i;
    return -1;
}

// Expects optarg to be set, which holds because options() adds ':' after every row letter. Returns
// 0 at the first problem; settings made by earlier items of the list stay in place.
int subopts(int letter, int nrows, optrow *rows, progdesc *)
{
    const optrow *row = findrow(letter, nrows, rows);
    if (row == nullptr) return 0;
    // A list of exactly 1023 characters is still accepted.
    if (std::strlen(optarg) > static_cast<size_t>(maxvaluelist)) {
        std::fprintf(stderr, "ERROR options(): Value list of option -%c longer than %d characters\n", letter,
                     maxvaluelist);
        typeforhelp();
        return 0;
    }
    std::vector<const char *> keywords;
    // The order of row->sub is kept, because the position found by getsubop() is used below as an
    // index into row->sub.
    for (const subopt &s : row->sub)
        if (s.keyword != nullptr) keywords.push_back(s.keyword);
    keywords.push_back(nullptr);

    // getsubop() and fmtcode() write into the text, so they get a copy and the words in argv stay
    // as the user typed them.
    std::string work(optarg);
    char *list = work.data();
    while (*list != '\0') {
        // The item as written, for the messages.
        const char *comma = std::strchr(list, ',');
        // Must be taken before getsubop() runs, which cuts the item at its '='. Messages can then
        // show "mc=0" and not just "mc".
        std::string item = comma != nullptr ? std::string(list, static_cast<size_t>(comma - list)) : std::string(list);
        char *value = nullptr;
        const int k = getsubop(&list, keywords.data(), &value);
        if (k < 0) {
            std::fprintf(stderr, "ERROR options(): Illegal argument \"%s\" for option -%c\n", item.c_str(), letter);
            typeforhelp();
            return 0;
        }
        const subopt &s = row->sub[static_cast<size_t>(k)];
        // Only a missing value is an error here. A value given to a suboption that needs none
        // still goes to the handler.
        if (s.needs_value && value == nullptr) {
            std::fprintf(stderr, "ERROR options(): argument \"%s\" of option -%c without value\n", item.c_str(),
                         letter);
            typeforhelp();
            return 0;
        }
        // Handlers get an empty string instead of null, so they need no null test. It is a local
        // array because their parameter is a writable char pointer.
        char empty[] = "";
        if (!row->handler(s.code, value != nullptr ? value : empty)) {
            std::fprintf(stderr, "ERROR options(): Handling argument \"%s\" of option -%c\n", item.c_str(), letter);
            typeforhelp();
            return 0;
        }
    }
    // Also reached for an empty list, which changes no setting and counts as success.
    return 1;
}

// Ends the program with status 1 and does not return. With a null text only the hint about online
// help is printed.
void usage(const char *text)
{
    if (text != nullptr) std::fprintf(stderr, "ERROR: %s\n", text);
    std::fprintf(stderr, "Type \"halvex -h\" for online help\n");
    std::fflush(stderr);
    hxexit(1);
}

// Returns 1 when the run can go on. It returns 0 after an error, but also after help or version
// output, so a caller cannot tell these cases apart by the result.
int options(int argc, char **argv, progdesc *pd)
{
    // 1. Scanner letters (value-taking ones followed by ':') and help letters.
    std::string letters = "h@vm";
    // For halvexdesc the finished string is "h@vmd:#:i:o:t:n:".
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
        // Has to be done before the scan, since the -i and -o handlers consult these tables for
        // each suboption.
        inok[c] = optavail(c, inavail, static_cast<int>(std::size(inavail)), pd->infmts);
        outok[c] = optavail(c, outavail, static_cast<int>(std::size(outavail)), pd->outfmts);
    }
    infmtlist = fmtlist(pd->infmts);
    outfmtlist = fmtlist(pd->outfmts);
    // The two "t" entries have no fixed help text, because the list of formats depends on the
    // program description passed in.
    genrows[0].sub[0].help = infmtlist.c_str();
    genrows[1].sub[0].help = outfmtlist.c_str();

    // 3. Scan.
    optind = 1;
    opterr = 0;
    int c;
    while ((c = nextopt(argc, argv, letters.c_str())) != -1) {
        // Stands before the general handling, so that a disabled -# is reported as illegal
        // although the letter is in the scanner string.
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
            // The topic after -h is optional, which nextopt() cannot express, so the next word is
            // examined here. "-h" gives 0, "-h all" gives '*' and "-h d" gives 'd'.
            if (optind < argc) {
                const char *w = argv[optind];
                if (std::strcmp(w, "all") == 0) {
                    which = '*';
                } else if (w[0] != '\0' && std::strchr(helpletters, w[0]) != nullptr) {
                    // Only the first character counts, so "-h input" also selects 'i'. The test
                    // for an empty word above is needed because strchr() would find the closing
                    // null of helpletters.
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
            std::fprintf(stderr, "%s %4.2f %04d  %-10.10s\n", progname, static_cast<double>(version), build,
                         versdate);
            std::fflush(stderr);
            return 0;
        }
        if (c == 'm') {
            manpage(pd);
            hxexit(0);
        }
        int ok;
        // The program's own rows are searched first, so one of them would take precedence over a
        // generic row with the same letter.
        if (findrow(c, pd->nrows, pd->rows) != nullptr)
            ok = subopts(c, pd->nrows, pd->rows, pd);
        else
            ok = subopts(c, static_cast<int>(std::size(genrows)), genrows, pd);
        if (!ok) return 0;
    }

    // 4. File names.
    firstfile = optind;
    // With "halvex -d rc in.sdf out.sdf" argc is 5 and optind stops at 3, which leaves two file
    // names.
    nfilenames = argc - optind;
    if (nfilenames > maxfilenames) {
        std::fprintf(stderr, "ERROR options(): More than %d file names\n", maxfilenames);
        typeforhelp();
        return 0;
    }

    // 5.-8.
    ioopen();
    char stamp[formats::histlinelen];
    formats::histline(stamp);
    tprintf("%s\n\n", stamp);
    // By now all options have been read, so "-o resnam=LIG,t=pdb" and "-o t=pdb,resnam=LIG" have
    // the same effect. If the code is not in this program's table, no set-up runs and the reader
    // slot stays as it was.
    if (const fmtdef *f = findfmt(genopt.intype, pd->infmts); f != nullptr && f->setup != nullptr) {
        tprintf("Input file type  ");
        f->setup();
    }
    if (const fmtdef *f = findfmt(genopt.outtype, pd->outfmts); f != nullptr && f->setup != nullptr) {
        tprintf("Output file type ");
        f->setup();
    }
    // Zero means that a limit was not given. The single record number is mentioned only when
    // neither end of a range is set.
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
