/*
 * Connects file formats with the routines that read and write them. options() looks up the chosen
 * format code with findfmt() in infmts or outfmts and calls the set-up routine of the row it gets.
 * That routine stores a function in rdmol or wrmol and copies the option variables into the values
 * the readers and writers use. Set-up has to follow the option scan, because it takes the option
 * variables as they stand at that moment.
 */
#include "engine/registry.h"

#include <cstdio>
#include <cstring>

#include "core/linbuf.h"
#include "engine/options.h"
#include "engine/runctl.h"
#include "formats/formats.h"
#include "modelformats/modelformats.h"

namespace hx::engine {

namespace {

// The value is copied before the test, so a set-up without the option also switches off name
// keeping left by an earlier one.
void keepnamesecho()
{
    wkeepnames = keepnames;
    if (wkeepnames) tprintf("   Keeping atom names from the input file\n");
}

void resnamfill()
{
    // An empty resnam means that no name was given. wresnam then keeps what it already holds, and
    // no message appears.
    if (resnam[0] != '\0') {
        std::snprintf(wresnam, sizeof wresnam, "%s", resnam);
        tprintf("   Using residue name %s\n", wresnam);
    }
}

void resnofill()
{
    // Zero stands for "not given", so asking for residue number 0 leaves wresno as it was.
    if (resno != 0) {
        wresno = resno;
        tprintf("   Using residue number %d\n", wresno);
    }
}

void typchrfill()
{
    if (typchr[0] != '\0') {
        std::snprintf(wtypchr, sizeof wtypchr, "%s", typchr);
        tprintf("   Using atom type character(s) %s\n", wtypchr);
    }
}

void dicidfill()
{
    // Here a negative number means "not given", because 0 is a usable group id. The message shows
    // the number in force, whether or not it came from the option.
    if (dicid >= 0) wdicid = dicid;
    tprintf("   Starting with group id. %d\n", wdicid);
}

// SD and RD input.
void sdiopt()
{
    mdlpass = 1;
    // Cleared first, so that an item name from an earlier set-up does not survive when sdfi2n is
    // empty.
    sdnameitem[0] = '\0';
    if (sdfi2n[0] != '\0') {
        // The angle brackets become part of the stored item name: sdfi2n "ID" gives "<ID>".
        std::snprintf(sdnameitem, sizeof sdnameitem, "<%s>", sdfi2n);
        tprintf("   Copying data item %s to name\n", sdnameitem);
        mdlname = 1;
    }
    if (sdfict) {
        sdignorect = 1;
        st2dignorect = 1;
        tprintf("   Ignoring double bond configurations\n");
    }
    if (expandapo) {
        sdexpandapo = 1;
        tprintf("   Expanding APO's\n");
    }
}

// The switches are set afresh by every set-up: none of them stays from an
// earlier engine call.
void sybswitches()
{
    sybdudisc = sybdukeep = sybcsd = 0;
    // With flexxsyb set, both switches stay 0. Otherwise both start at 1, and dummies then clears
    // sybdudisc alone, leaving sybdukeep at 1.
    if (!flexxsyb) {
        sybdudisc = 1;
        sybdukeep = 1;
    }
    if (dummies) sybdudisc = 0;
    sybaroerr = 1;
    sybtermon = 1;
}

// The format name completes the line that options() starts with "Input file type  ", so it must be
// printed before other messages. The output set-ups do the same after "Output file type ".
void ssdfi()
{
    tprintf("MDL SDFile\n");
    rdmol = formats::rmdl;
    sdiopt();
}

void srdfi()
{
    tprintf("MDL RDFile\n");
    rdmol = formats::rrdf;
    sdiopt();
}

void ssmiles()
{
    tprintf("SMILES\n");
    rdmol = formats::rsmiles;
    // smidummies is raised here but not cleared, and the message follows it rather than the
    // option. It therefore appears again in later set-ups even if dummies is then off.
    if (dummies) smidummies = 1;
    if (smidummies) tprintf("   allowing dummy atoms\n");
}

void smol2i()
{
    tprintf("SYBYL MOL2\n");
    rdmol = formats::rsyb2;
    // Must come before the two option tests below: sybswitches() can set sybdukeep to 1, and
    // csdmol2 or ixelement has to bring it back to 0.
    sybswitches();
    if (csdmol2) {
        sybcsd = 1;
        sybdukeep = 0;
        tprintf("   with CSD MOL2 extensions\n");
    }
    if (ixelement) {
        sybdukeep = 0;
        tprintf("   with extra elements\n");
    }
    if (pfchg) tprintf("   \"partial\" formal charges\n");
}

void smoli()
{
    tprintf("SYBYL MOL\n");
    rdmol = formats::rsyb;
    sybswitches();
}

void sctxi()
{
    tprintf("CTX\n");
    rdmol = formats::rctx3d;
    origbuf = 1;
}

void smmodi()
{
    tprintf("MacroModel\n");
    rdmol = modelformats::rmmod;
}

void smaei()
{
    tprintf("Maestro\n");
    rdmol = modelformats::rmae;
}

// SD and RD output: these three switches stay on once given.
void sdopt()
{
    if (mdldb) wmdldb = 1;
    if (wmdldb) tprintf("   Writing additional MDL DB data fields\n");
    if (mdlcompact) wcompact = 1;
    if (wcompact) tprintf("   Writing compact SDFiles\n");
    if (mdl3dparity) wparity = 1;
    if (wparity) tprintf("   Adding atom stereo parity\n");
}

void ssdfo()
{
    tprintf("MDL SDFile\n");
    wrmol = formats::wmdl;
    sdopt();
}

void srdfo()
{
    tprintf("MDL RDFile\n");
    wrmol = formats::wrdf;
    sdopt();
}

void smolo()
{
    tprintf("SYBYL MOL\n");
    wrmol = formats::wsyb;
    // These are plain copies, unlike the switches in sdopt(), so a later set-up with the options
    // off clears them again.
    wnodum = nodummies;
    wm2l = m2l;
    wnoccat = noccat;
    if (wnodum) tprintf("   Suppressing molecules with dummy atoms\n");
    if (wnoccat) tprintf("   Suppressing automatic C.cat generation\n");
    if (gold) tprintf("   GOLD atom type tweaks\n");
    wgold = gold;
}

void smol2o()
{
    tprintf("SYBYL MOL2\n");
    wrmol = formats::wsyb2;
    wnodum = nodummies;
    wm2l = m2l;
    wnoccat = noccat;
    wfchg = fcharges;
    if (wnodum) tprintf("   Suppressing records with dummy atoms\n");
    if (wm2l) tprintf("   Using isotopic mass as atom label\n");
    if (wnoccat) tprintf("   Suppressing automatic C.cat generation\n");
    if (wfchg) tprintf("   Writing formal charges into the partial charges column\n");
    if (checkn) tprintf("   Checking N.3 vs. N.pl3 from 3D coordinates\n");
    if (gold) tprintf("   GOLD atom type tweaks\n");
    wgold = gold;
    if (oxelement) {
        wxelem = 1;
        tprintf("   Writing extra elements\n");
    }
}

void spdb()
{
    tprintf("PDB\n");
    wrmol = modelformats::wpdb;
    // hetatm is an inverted option: the pdbatom suboption sets it to 0, and that 0 triggers the
    // replacement message below.
    whetatm = hetatm;
    wnoconect = pdbnoconect;
    wludi = pdbludi;
    wludilab = pdbludilabel;
    if (!whetatm) tprintf("   Replacing HETATM by ATOM\n");
    if (wnoconect) tprintf("   Skipping CONECT statements\n");
    if (wludi) tprintf("   Creating Ludi database input\n");
    if (wludilab) tprintf("   Creating Ludi fragment labels\n");
    resnamfill();
    resnofill();
    keepnamesecho();
}

void sctxo()
{
    tprintf("CTX\n");
    wrmol = formats::wctx;
}

void smmodo()
{
    tprintf("MacroModel\n");
    wrmol = modelformats::wmmod;
    resnamfill();
    resnofill();
    keepnamesecho();
}

void smaeo()
{
    tprintf("Maestro\n");
    wrmol = modelformats::wmae;
    resnamfill();
    resnofill();
    keepnamesecho();
}

void sxtop()
{
    tprintf("XPLOR TOP\n");
    wrmol = modelformats::wxtop;
    resnamfill();
    typchrfill();
    keepnamesecho();
}

void sxpar()
{
    tprintf("XPLOR PAR\n");
    wrmol = modelformats::wxpar;
    typchrfill();
    keepnamesecho();
}

void sodb()
{
    tprintf("O Database\n");
    wrmol = modelformats::wodb;
    resnamfill();
    keepnamesecho();
}

void scif()
{
    tprintf("CIF (CCP4 MON_LIB)\n");
    wrmol = modelformats::wdic2;
    // Names are kept for this format whatever the keepnames option says. That is why
    // keepnamesecho() is not called here: it would overwrite the 1 with the option value.
    wkeepnames = 1;
    resnamfill();
    dicidfill();
}

void sdic()
{
    tprintf("PROTIN DIC\n");
    wrmol = modelformats::wdic;
    keepnamesecho();
    resnamfill();
    dicidfill();
}

void sdyana()
{
    tprintf("DYANA\n");
    wrmol = modelformats::wdyana;
    resnamfill();
    resnofill();
    keepnamesecho();
}

}  // namespace

// Lookups stop at the row whose name is null, so that row must stay last. The bound is repeated in
// the header and has to grow with the table.
fmtdef infmts[9] = {
    {fsdf, "sdf", ssdfi},     {frdf, "rdf", srdfi}, {fsmiles, "smiles", ssmiles},
    {fmol2, "mol2", smol2i},  {fmol, "mol", smoli}, {fctx, "ctx", sctxi},
    {fmmod, "mmod", smmodi},  {fmae, "mae", smaei}, {0, nullptr, nullptr},
};

fmtdef outfmts[15] = {
    {fsdf, "sdf", ssdfo},   {frdf, "rdf", srdfo},   {fmol, "mol", smolo},     {fmol2, "mol2", smol2o},
    {fpdb, "pdb", spdb},    {fctx, "ctx", sctxo},   {fmmod, "mmod", smmodo},  {fmae, "mae", smaeo},
    {ftop, "top", sxtop},   {fpar, "par", sxpar},   {fodb, "odb", sodb},      {fcif, "cif", scif},
    {fdic, "dic", sdic},    {fdyana, "dyana", sdyana}, {0, nullptr, nullptr},
};

// Returns a pointer into the table itself, or null when the code has no row. The end row is
// recognised by its null name and not by its code, so a search for code 0 does not return it.
const fmtdef *findfmt(int code, const fmtdef *registry)
{
    for (const fmtdef *f = registry; f->name != nullptr; ++f)
        if (f->code == code) return f;
    return nullptr;
}

}  // namespace hx::engine
