#include "engine/runctl.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "builder/addh3d.h"
#include "gen3d/gen3d.h"
#include "builder/prepgeom.h"
#include "builder/torlib.h"
#include "core/exit.h"
#include "core/fmtslots.h"
#include "core/linbuf.h"
#include "core/memory.h"
#include "core/mol.h"
#include "core/workarrays.h"
#include "core/stdval.h"
#include "engine/help.h"
#include "engine/options.h"
#include "engine/registry.h"
#include "formats/ctxread.h"
#include "formats/ctxwrite.h"
#include "formats/mdl.h"
#include "formats/provline.h"
#include "modelformats/maestro.h"
#include "perception/hmo.h"
#include "perception/parastereo.h"
#include "perception/prepare.h"
#include "perception/structcheck.h"
#include "rings/templates.h"

namespace hx::engine {

namespace {

drvopt_t saveddrv;
trace_t savedtrace;
genopt_t savedgen;
// The same as the process's first engine call found them.
drvopt_t firstdrv;
trace_t firsttrace;
genopt_t firstgen;

long recclock = 0;  // record-local clock for "Elapsed time"

// The ring system of the conformation analysis as the call gave it: the
// build of a record whose ringatom lies in a ring system sets it to that
// system, for that record only.
int callrso = 0;

// The call count before the process's first engine call (see freshstart).
int firstbase = 0;

// What outlives an engine call by design, as the process's first call found it: the
// writer values and reader switches kept until given again, the stereo limits.
#define HX_KEPT(X)                                                                                       \
    X(wresnam) X(wresno) X(wtypchr) X(wdicid) X(wkeepnames) X(whetatm) X(wnoconect) X(wludi) X(wludilab) \
    X(wnodum) X(wm2l) X(wnoccat) X(wfchg) X(wgold) X(wxelem) X(wmdldb) X(wcompact) X(wparity)            \
    X(sdnameitem) X(sdignorect) X(st2dignorect) X(sdexpandapo) X(smidummies) X(sybdudisc) X(sybdukeep)  \
    X(sybaroerr) X(sybcsd) X(msc) X(msi) X(msiset) X(preserve)

struct kept_t {
#define HX_FIELD(v) decltype(hx::v) v;
    HX_KEPT(HX_FIELD)
#undef HX_FIELD
};
kept_t savedkept;

void savekept()
{
#define HX_SAVE(v) std::memcpy(&savedkept.v, &hx::v, sizeof hx::v);
    HX_KEPT(HX_SAVE)
#undef HX_SAVE
}

void restorekept()
{
#define HX_RESTORE(v) std::memcpy(&hx::v, &savedkept.v, sizeof hx::v);
    HX_KEPT(HX_RESTORE)
#undef HX_RESTORE
}

// Whether the values above hold what the process's first call found. The
// call count cannot tell: a reader driven outside an engine call counts a
// call of its own to start a new line source.
bool firsttaken = false;

void takefirst()
{
    firstdrv = drvopt;
    firsttrace = trace;
    firstgen = genopt;
    savekept();
    firsttaken = true;
}

}  // namespace

void setvers(float vers, int bld, const char *date)
{
    version = vers;
    build = bld;
    std::snprintf(versdate, sizeof versdate, "%s", date);
    std::snprintf(verstext, sizeof verstext, "%4.2f %04d  %-10.10s", static_cast<double>(vers), bld, date);
}

void freshstart()
{
    // Back to what the process's first call found; before that call, what
    // it will find is what there is now.
    if (firsttaken) {
        drvopt = firstdrv;
        trace = firsttrace;
        genopt = firstgen;
        restorekept();
    } else {
        takefirst();
    }
    // A call counted before the next engine call makes that one a later
    // call, which goes back to these.
    saveddrv = firstdrv;
    savedtrace = firsttrace;
    savedgen = firstgen;
    callrso = drvopt.rso;
    // What the readers and writers do once per process starts again: the SD
    // reader's counts (of records, of lines for readers driven outside an
    // engine call, of errors), the RD and Maestro file heads; no quality
    // check has run yet, no ring templates are loaded, no para-ring
    // candidates are kept, no record has left its origin, free text lines or
    // energy, and no molecule has left its torsion records.
    ccratio = 0.0;
    provline[0] = '\0';
    grtext[0][0] = grtext[1][0] = '\0';
    energy = 0.0;
    formats::mdlrecno = 0;
    formats::mdllineno = 0;
    for (formats::mdlerrrow &r : formats::mdlerrtab) r.count = 0;
    formats::mdlerrany = 0;
    formats::mdlrdhead = 1;
    modelformats::maehead = 1;
    ringconf::freetmpl();
    perception::prsfree();
    builder::freetor();
    firstbase = ncalls;
}

void resetopt()
{
    if (ncalls == firstbase) {
        if (!firsttaken) takefirst();
        saveddrv = drvopt;
        savedtrace = trace;
        savedgen = genopt;
    } else {
        drvopt = saveddrv;
        trace = savedtrace;
        genopt = savedgen;
    }
    origbuf = 1;
    failbuf = 0;
    mdlname = 0;
    mdlpass = 1;
    sybtermon = wenergy = flexxsyb = 0;
    ow = amide = ster3d = allster = sanpyr = xplhalo = pfchg = checkn = 0;
    nfilenames = 0;
    hiddenok = 1;
    hetatm = 1;
    sdfi2n[0] = resnam[0] = typchr[0] = '\0';
    pdbnoconect = pdbludi = pdbludilabel = keepnames = mdldb = mdlcompact = mdl3dparity = 0;
    gold = m2l = noccat = fcharges = nodummies = oxelement = 0;
    sdfict = expandapo = csdmol2 = ixelement = dummies = 0;
    resno = 0;
    dicid = -1;
}

int halvex(int argc, char **argv)
{
    installnewhandler();
    perception::sethmodump(formats::wctxhmo);
    resetopt();
    ncalls += 1;
    ludirec = cifentry = nread = niso = nconv = ndisc = nerr = 0;
    failbuf = 0;
    t0run = 0;
    setvers(3.1f, 90, "09.03.2004");
    hiddenok = 1;
    genopt.intype = fsdf;
    genopt.outtype = fsdf;
    core::elapsed(&t0run);
    if (ncalls == firstbase + 1) core::initprog(argv[0]);
    tprintf("HALVEX API\n");
    if (!options(argc, argv, &halvexdesc)) hxexit(1);
    callrso = drvopt.rso;
    if (nfilenames > 0) {
        errfile = "halvex31";
        errline = __LINE__;
        fatal("Filenames not allowed in the API version\n");
    }
    const drvopt_t &d = drvopt;
    const bool addwrite = d.addh && !d.nowh;
    // Each stereoisomer is a record of its own, with configurations that
    // need not be those read: none of them can be the input passed through.
    if (genopt.intype == fctx && (addwrite || d.rs || d.neu || d.stgon)) origbuf = 0;
    if (genopt.outtype == fsdf) {
        failbuf = 1;
        std::snprintf(progline, sizeof progline, "HALVEX-API %4.2f %04d  %-10.10s\n", static_cast<double>(version),
                      build, versdate);
        if (d.names && (d.rc || d.stgon)) mdlname = 1;
    } else if (genopt.outtype == fmol || genopt.outtype == fmol2) {
        if (d.rc) wenergy = 1;
    } else if (genopt.outtype == frdf) {
        failbuf = 1;
        std::snprintf(progline, sizeof progline, "HALVEX_API %4.2f %04d  %-10.10s\n", static_cast<double>(version),
                      build, versdate);
        if (d.rc) mdlname = 1;
    }
    if (genopt.intype != genopt.outtype) {
        origbuf = 0;
        mdlpass = 0;
        failbuf = 0;
    }
    if (addwrite) origbuf = 0;

    tprintf("\nOptions:\n");
    if (d.flexx) tprintf("   Setting FlexX restrictions and defaults\n");
    if (!d.addh)
        tprintf("   Suppressing addition of implicit hydrogen atoms\n");
    else if (!d.nowh)
        tprintf("   Writing added hydrogen atoms\n");
    if (ow) tprintf("   Overriding wedges at stereo centers\n");
    if (amide) tprintf("   Preserving amide configuration in input\n");
    if (d.no3d) tprintf("   Suppressing 3D generation\n");
    if (d.rc) {
        tprintf("   Generating multiple ring conformations\n");
        if (d.mc) tprintf("      Generating max. %d ring conformations\n", d.mc);
        if (d.sc) tprintf("      Generating ring conformations simultaneously\n");
        if (d.flapn) tprintf("      Inverting flappy ring nitrogens\n");
        if (d.rso) tprintf("      Generating conformations only for ring system %d\n", d.rso);
        if (d.deon) tprintf("      Applying an energy window of %.1f kJ/mol\n", static_cast<double>(d.de));
        if (d.toon) tprintf("      Setting timeout for ring CA to %ld ms\n", d.timeout);
        if (d.rms != 0.3f) tprintf("      Setting RMS for similar conformations to %.2f A\n", static_cast<double>(d.rms));
        if (d.names) tprintf("      Adding conformer count to names\n");
        if (d.ringatom) tprintf("      Generating conformers only for ring system denoted by atom %d\n", d.ringatom);
        if (d.symoff) tprintf("      Switching symmetry check for conformations off\n");
    }
    if (d.stgon) {
        drvopt.isonames = 1;
        tprintf("   Generating stereo isomers\n");
        tprintf("      Maximum stereo centers: %d\n", msc);
        if (msiset) tprintf("      Maximum stereo isomers: %d\n", msi);
        if (preserve) tprintf("      Preserving pre-defined configurations\n");
        if (d.names) tprintf("      Adding isomer count to names\n");
    }
    if (!d.nobad) tprintf("   Writing records having bad contacts\n");
    if (d.rs) tprintf("   Removing small fragments\n");
    if (d.neu) tprintf("   Neutralizing formal charges\n");
    if (d.r2d) tprintf("   Removing 2D records from the output\n");
    if (d.reverseconf) tprintf("   Forcing reverse output of multiple conformations\n");
    if (d.ori) tprintf("   Orienting 3D structure according to moments of inertia\n");
    if (d.ntypon) tprintf("   Generating new atom types\n");
    if (sanpyr) tprintf("   Setting geometry of sulfonamide nitrogens to pyramidal\n");
    if (ster3d) tprintf("   Calculating stereodescriptors from given 3D structure\n");
    if (allster) tprintf("   Calculating stereodescriptors for all sp3 centers\n");
    tprintf("\n");
    if (echodone != nullptr) echodone();

    if (ncalls == firstbase + 1) {
        if (!d.rcfg) {
            cpstdval();
        } else if (!rctxstd("stdval.ctx")) {
            std::fputs("ERROR Can't read constants from stdval.ctx\n", stderr);
            usage(nullptr);
        }
        if (!d.rcfg) {
            ringconf::cptmpl();
        } else if (!ringconf::rctxtmpl("rings.ctx")) {
            std::fputs("ERROR Can't read ring templates from rings.ctx\n", stderr);
            usage(nullptr);
        }
        tprintf("Torsion angle library:\n");
        tprintf("   Version %s (%d patterns)\n", "December, 1999", builder::ntlib);
        tprintf("   Distributed with HALVEX under the HALVEX licence\n");
    }
    for (unsigned long &c : gen3d::confstat) c = 0;
    return 1;
}

void resetrecord()
{
    core::resetmol();
    perception::freexl();
    formats::ctxrecend();
    gen3d::resetbuild();
    drvopt.rso = callrso;
}

int dorecord()
{
    const int ctxpass = genopt.intype == fctx && genopt.outtype == fctx;
    const long k = static_cast<long>(nread) + 1;
    const genopt_t &g = genopt;
    const bool range = g.recn || g.recf || g.rect;
    // Each form of the range admits the record on its own; n with f and t
    // admits both.
    const int process = !range || (g.recn && g.recn == k) || (g.recf && !g.rect && k >= g.recf) ||
                        (g.recf && g.rect && g.recf <= k && k <= g.rect) || (g.rect && !g.recf && k <= g.rect);

    if (rdmol == nullptr) return 0;
    resetrecord();
    // What the CTX reader kept for the record (its INTCOORD values) ends with it.
    struct recdone {
        ~recdone() { formats::ctxrecend(); }
    } done;
    const unsigned long refused = linesrefused;
    const int r = rdmol(process, ctxpass);
    if (r == rdend) return 0;
    if ((g.recn && g.recn < k) || (g.rect && g.rect < k)) return 0;
    nread += 1;
    ludirec += 1;
    if (r == rdnone && range && !process) return 2;
    // A record with a line too long to be read is not the record of the
    // input: it is refused, and not written back without that line.
    const bool cut = linesrefused != refused;
    if (cut || r == rdnone || curmol == nullptr || curmol->nat == 0 || !perception::correct(drvopt.v)) {
        tprintf("\n### RECORD no.: %2lu discarded ##################\n", nread);
        tprintf("   Insufficient structural information\n");
        if (!cut) putfail();
        ndisc += 1;
        return 3;
    }
    tprintf("\n*** RECORD no.: %2lu read ***********************\n", nread);
    if (curmol->name[0] != '\0') tprintf("   Name %s\n", curmol->name);
    // One reading of the processor clock for both: it is a system call.
    core::clockmsr(&recclock);
    t0rec = recclock;

    prepmol();

    int built = 0;
    int failed = 0;
    int i = 0;
    while (gen3d::isomers(i)) {
        if (i > 0) niso += 1;
        i += 1;
        char saved[namelen];
        std::memcpy(saved, curmol->name, sizeof saved);
        if (drvopt.isonames) {
            tprintf("   isomer %d: ", i);
            if (drvopt.names) {
                size_t len = std::strlen(curmol->name);
                if (len < 1018)
                    std::snprintf(curmol->name + len, namelen - len, "_i%03ld", static_cast<long>(i));
                else
                    std::snprintf(curmol->name + 74, namelen - 74, "_%03ld", static_cast<long>(i));
            }
        }
        // A model the writer refuses is lost like one that could not be
        // built: the record counts as failed and takes the failure path.
        if (gen3d::gen3d() && putrec()) {
            nconv += 1;
            built = 1;
        } else if (!failed) {
            putfail();
            nerr += 1;
            failed = 1;
        }
        // The build may have replaced the molecule record.
        if (curmol != nullptr) std::memcpy(curmol->name, saved, sizeof saved);
    }
    // Not one isomer: the record was refused before its build.
    if (i == 0) {
        putfail();
        nerr += 1;
    }
    tprintf("   Elapsed time: %d ms\n", static_cast<int>(core::clockms(&recclock, 0)));
    return built ? 1 : 4;
}

void prepmol()
{
    const drvopt_t &d = drvopt;
    if (d.flexx) perception::restrict(1, static_cast<int>(nread));
    if (d.ntypon) {
        curmol->intypset = 0;
        perception::newtypes();
    }
    if (d.rs) {
        int n = perception::rmfrag();
        if (n > 0) {
            perception::freexl();
            modified = 1;
            tprintf("   %d fragment(s) removed\n", n);
        }
    }
    if (d.neu) {
        int n = perception::neutral();
        if (n > 0) {
            perception::freexl();
            modified = 1;
            tprintf("   %d formal charge(s) neutralized\n", n);
        }
    }
    if (!xyz.empty() && d.no3d && d.addh && !d.nowh) {
        perception::perceive(curmol);
        builder::prepgeom();
        int n = builder::addh3d();
        if (n > 0) {
            modified = 1;
            tprintf("   %d Hydrogen(s) added\n", n);
        }
    }
}

bool putrec()
{
    const int flag = origbuf ? 0 : 1;
    if (drvopt.rc && curmol != nullptr && curmol->nfrag <= 1)
        return gen3d::putconfs(flag, drvopt.reverseconf, drvopt.names) > 0;
    return wrmodel(flag);
}

void putfail()
{
    if (genopt.intype == fctx && origbuf) {
        formats::wctxfail();
    } else if (failbuf && mdlpass && !drvopt.r2d) {
        tprintf("   Writing original record from buffer\n");
        wctxbuff();
    }
}

void runstat()
{
    tprintf("\n%lu record(s) read, %lu converted\n", nread, nconv);
    if (niso) tprintf("   %lu isomer(s) generated\n", niso);
    if (ndisc) tprintf("   %lu record(s) discarded due to insuffiencies\n", ndisc);
    if (nerr) tprintf("   %lu halvex error(s)\n", nerr);
    tprintf("   Totally elapsed time: %d s\n", static_cast<int>(core::elapsed(&t0run)));
    core::freecur();
    if (drvopt.rc) {
        tprintf("INFORMATION halvex: Statistics over conformer generation\n");
        for (int n = 1; n <= 100; ++n)
            if (gen3d::confstat[n]) tprintf("   %3d : %-5lu\n", n, gen3d::confstat[n]);
    }
}

}  // namespace hx::engine
