// 3D model of a big ring system: the ring skeleton divided into fragments,
// the fragments built (templates for small rings, the big-ring builder for
// the rest) and joined, the remaining atoms put on, bridgeheads given pseudo
// atoms, the assembly refined by the pseudo force field, and the whole piece
// rebuilt from the internal coordinates taken from it.
#include "rings/bigsys.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "builder/confstore.h"
#include "builder/ictables.h"
#include "builder/intcoord.h"
#include "builder/inttocar.h"
#include "builder/quality.h"
#include "core/ctedit.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/ringlist.h"
#include "core/ringquery.h"
#include "core/trace.h"
#include "core/vecmath.h"
#include "core/workarrays.h"
#include "perception/parity.h"
#include "perception/ringperception.h"
#include "rings/bigjoin.h"
#include "rings/bigring.h"
#include "rings/fragdiv.h"
#include "rings/nflip.h"
#include "rings/pseudoatom.h"
#include "rings/pseudoff.h"
#include "rings/ringfrag.h"
#include "rings/symsearch.h"
#include "rings/ringskel.h"

namespace hx::ringconf {

using namespace builder;  // geometry types by label

namespace {

constexpr double pseudof = 1.0;   // putpseudo: distance scale
constexpr double pseudos = 0.2;   // putpseudo: shift of the parent
constexpr double contact0 = 0.8;  // contact factor on the assembled rings
constexpr double contact1 = 0.7;  // contact factor on the rebuilt piece

int lab(int a)
{
    return curmol->at(a).la;
}

vec3 &pt(int a)
{
    return xyz[static_cast<size_t>(a - 1)];
}

void snap(const char *title)
{
    if (trace.l && trace.f) builder::trcsnap(title);
}

// The first connected neighbour of a (slot order), 0 when none.
int onlynbr(int a)
{
    for (int b : curmol->at(a).nb)
        if (b != 0 && curmol->at(b).sy > 0) return b;
    return 0;
}

// a and b lie together in a ring of more than eight atoms and in none of at
// most eight.
bool bigonly(int a, int b)
{
    bool big = false, small = false;
    core::eachring([&](const int *ra, int rs) {
        bool ha = false, hb = false;
        for (int k = 0; k < rs; ++k) {
            ha = ha || ra[k] == a;
            hb = hb || ra[k] == b;
        }
        if (ha && hb) (rs > divsmall ? big : small) = true;
        return false;
    });
    return big && !small;
}

// Drops the terminal atoms that fix no configuration: those whose neighbour
// has fewer than three neighbours of its own with more than one connected
// neighbour, unless the neighbour carries a cis/trans bond within a big ring.
void reducpc()
{
    const int n = curmol->nat;
    std::vector<char> del(static_cast<size_t>(n) + 1, 0);
    for (int r = 1; r <= n; ++r) {
        if (core::nconn(r) != 1) continue;
        const int s = onlynbr(r);
        int inner = 0;
        const atom &x = curmol->at(s);
        for (int b : x.nb)
            if (b != 0 && core::nconn(b) > 1) inner += 1;
        if (inner >= 3) continue;
        bool keep = false;
        for (int k = 0; k < maxnb && !keep; ++k)
            keep = x.nb[k] != 0 && (x.blabel[k] & (bcis | btrans)) && bigonly(s, x.nb[k]);
        if (!keep) del[static_cast<size_t>(r)] = 1;
    }
    core::delmarked(del, false);
}

// Coordinates of every fragment in list order; 0 at the first that fails.
int procfrag()
{
    mol *skel = curmol;
    int ok = 1;
    for (bsfrag &f : fraglist) {
        if (usertimeout()) {
            tprintf("ERROR procfrag(): Time out\n");
            ok = 0;
            break;
        }
        curmol = f.mol.get();
        if (trace.l) {
            tprintf("\nFRAGMENT (%d atoms) ", curmol->nat);
            for (size_t i = 1; i < f.map.size(); ++i) tprintf("%d ", f.map[i]);
            if (f.big) tprintf("\n   Big Ring System");
            tprintf("\n");
        }
        int built = 0;
        if (f.big) {
            built = bigring();
        } else if (ringfrag(0)) {
            xyz = builder::pconflist->xyz;
            builder::freepconf(builder::pconflist);
            built = 1;
        } else {
            tprintf("ERROR procfrag(): Can't process small ring system\n");
            tprintf("                  Calling bigring()\n");
            built = bigring();
            f.big = 1;
        }
        if (!built || xyz.size() < static_cast<size_t>(curmol->nat)) {
            ok = 0;
            break;
        }
        xyz.resize(static_cast<size_t>(curmol->nat));
        f.coords = xyz;
        snap("Fragment");
    }
    curmol = skel;
    xyz.clear();
    return ok;
}

// Pseudo atoms on the tetrahedral atoms with three connected neighbours
// (and, with ringn, on trigonal nitrogens of two neighbours whose first
// ring is big), placed next to their parents.
void bridgeheads(bool ringn)
{
    const int n = curmol->nat;
    for (int a = 1; a <= n; ++a) {
        const int c = core::nconn(a), g = geoof(a);
        if ((c == 3 && g == 4) || (ringn && c == 2 && g == 3 && curmol->at(a).sy == 7 && core::ringsize(a) > divsmall))
            addpseudo(a);
    }
    putpseudo(pseudof, pseudos);
}

// The labels of the restraint rows turned into positions of curmol; rows
// whose atoms are missing are dropped.
void rstrpositions()
{
    std::vector<rstr> kept;
    for (const rstr &r : rstrtab) {
        const int a = core::atbynum(r.a), b = core::atbynum(r.b);
        if (a != 0 && b != 0) kept.push_back({a, b, r.dist, r.k});
    }
    rstrtab.swap(kept);
    nrstr = static_cast<int>(rstrtab.size());
}

// The assembled skeleton refined as the reduced piece, whose internal
// coordinates then go to the tables. 0 with a message when an atom was
// left without a position.
int refinereduced(mol *skel, mol *red)
{
    if (const int a = unjoined()) {
        tprintf("\nERROR bigsys(): Ring atom %d lies in no joined fragment\n", a);
        return 0;
    }
    mapcoord(skel, red);
    curmol = red;
    // The ring atoms have their positions from the skeleton.
    std::vector<char> ringlab;
    for (int a = 1; a <= skel->nat; ++a) {
        const size_t l = static_cast<size_t>(std::max(skel->at(a).la, 0));
        if (ringlab.size() <= l) ringlab.resize(l + 1, 0);
        ringlab[l] = 1;
    }
    std::vector<char> have(static_cast<size_t>(red->nat) + 1, 0);
    for (int a = 1; a <= red->nat; ++a) {
        const size_t l = static_cast<size_t>(std::max(lab(a), 0));
        have[static_cast<size_t>(a)] = l < ringlab.size() && ringlab[l];
    }
    const int lost = exoput(have);
    snap("Matched fragments with exo atoms");
    if (lost) {
        tprintf("\nERROR bigsys(): No position for exocyclic atom %d\n", lost);
        return 0;
    }
    rstrpositions();

    curmol = core::dupmol(red);
    perception::ringset(1);
    bridgeheads(true);
    snap("Matched fragments with pseudo atoms at bridge heads");
    perception::ringset(1);
    rgeo(0);
    snap("Matched fragments with pseudo optimized");
    if (builder::ncontact(contact0)) {
        if (trace.l) tprintf("\nINFORMATION bigsys(): Repulsion to force field added\n");
        rgeo(1);
    }
    core::freemol(curmol);
    curmol = red;
    xyz.resize(static_cast<size_t>(red->nat));
    perception::ringset(1);
    freerstr();
    snap("Optimized without exocyclic atoms");
    builder::measchir();
    builder::cartoint(1);
    return 1;
}

}  // namespace

int exoput(std::vector<char> &have)
{
    const int n = curmol->nat;
    for (int r = 1; r <= n; ++r) {
        if (have[static_cast<size_t>(r)] || core::nconn(r) != 1) continue;
        int s = 0;
        for (int b : curmol->at(r).nb)
            if (b != 0) {
                s = b;
                break;
            }
        std::vector<int> l;
        for (int b : curmol->at(s).nb)
            if (b != 0 && b != r && core::nconn(b) > 1) l.push_back(b);
        if (l.size() == 2) {
            vec3 m, d;
            for (int k = 0; k < 3; ++k) m[k] = (pt(l[0])[k] + pt(l[1])[k]) / 2.0;
            vecdiff(m, pt(s), d);
            if (!vnorm(d, d)) continue;
            for (int k = 0; k < 3; ++k) pt(r)[k] = pt(s)[k] - d[k];
        } else if (l.size() >= 3) {
            vec3 nv;
            double off;
            if (!planenrm(pt(l[0]), pt(l[1]), pt(l[2]), nv, off)) continue;
            if (vdot(nv, pt(s)) - off < 0.0)
                for (double &v : nv) v = -v;
            for (int k = 0; k < 3; ++k) pt(r)[k] = pt(s)[k] + nv[k];
            const size_t ls = static_cast<size_t>(lab(s));
            if (ls < stertab.size() && stertab[ls][0] != 0) {
                vec3 e0, e1, e2;
                vecdiff(pt(l[0]), pt(r), e0);
                vecdiff(pt(l[1]), pt(r), e1);
                vecdiff(pt(l[2]), pt(r), e2);
                if (perception::stparity(lab(s), lab(l[1]), lab(l[2]), lab(r)) * tripprod(e0, e1, e2) < 0.0)
                    for (int k = 0; k < 3; ++k) pt(r)[k] = pt(s)[k] - nv[k];
            }
        } else {
            continue;
        }
        have[static_cast<size_t>(r)] = 1;
    }
    for (int a = 1; a <= n; ++a)
        if (!have[static_cast<size_t>(a)]) return lab(a) != 0 ? lab(a) : -a;
    return 0;
}

void mapcoord(const mol *src, const mol *dst)
{
    int top = 0;
    for (int a = 1; a <= src->nat; ++a) top = std::max(top, src->at(a).la);
    std::vector<int> row(static_cast<size_t>(top) + 1, -1);
    for (int a = 1; a <= src->nat && static_cast<size_t>(a) <= xyz.size(); ++a)
        if (src->at(a).la >= 0) row[static_cast<size_t>(src->at(a).la)] = a - 1;
    std::vector<vec3> out(static_cast<size_t>(dst->nat), vec3{0.0, 0.0, 0.0});
    for (int a = 1; a <= dst->nat; ++a) {
        const int l = dst->at(a).la;
        if (l >= 0 && l <= top && row[static_cast<size_t>(l)] >= 0) out[static_cast<size_t>(a - 1)] = xyz[static_cast<size_t>(row[static_cast<size_t>(l)])];
    }
    xyz.swap(out);
}

namespace {

// The atom carries a stereo descriptor.
bool described(int a)
{
    const int l = lab(a);
    return l > 0 && static_cast<size_t>(l) < stertab.size() && stertab[static_cast<size_t>(l)][0] != 0;
}

// Centres built against their descriptor and double bonds built against
// their cis/trans flag. The configuration signs are those the piece started
// with: the build records the configuration of what it built in them,
// against which every model would pass. A centre without a descriptor has
// no configuration to keep.
int violations(const std::vector<std::array<signed char, 20>> &signs)
{
    const auto built = hx::stertri;
    hx::stertri = signs;
    const int n = curmol->nat;
    int count = 0;
    for (int a = 1; a <= n; ++a) {
        if (geoof(a) > geosp2 && described(a) && chkster(a)) count += 1;
        const atom &x = curmol->at(a);
        for (int k = 0; k < maxnb; ++k)
            if (x.nb[k] > a && x.bo[k] == 2 && builder::qualcist(a, x.nb[k])) count += 1;
    }
    hx::stertri = built;
    return count;
}

// One assembly of the piece in curmol with the current layout variant; its
// model in xyz, the tables measured from it. 0 with a message.
int assemble()
{
    mol *piece = curmol;
    xyz.clear();
    perception::ringset(1);
    mol *red = core::dupmol(piece);
    curmol = red;
    reducpc();
    mol *skel = core::dupmol(piece);
    curmol = skel;
    stripatm();
    fragdiv();

    int result = 0;
    if (!procfrag()) {
        tprintf("\nERROR bigsys(): Unable to process all fragments\n");
    } else {
        joinfrags();
        snap("Matched fragments");
        result = refinereduced(skel, red);
    }
    freerstr();
    curmol = piece;
    freefrag();
    perception::ringset(1);

    if (result) result = builder::inttocar();
    if (result && builder::ncontact(contact1)) {
        if (trace.l) tprintf("\nINFORMATION bigsys(): Repulsion to force field added: exo atoms\n");
        curmol = core::dupmol(piece);
        bridgeheads(false);
        perception::ringset(1);
        rgeo(1);
        core::freemol(curmol);
        curmol = piece;
        xyz.resize(static_cast<size_t>(piece->nat));
        perception::ringset(1);
    }
    if (result) {
        builder::measchir();
        builder::cartoint(1);
    }
    core::freemol(skel);
    core::freemol(red);
    return result;
}

// The tables a model of the piece writes: its stereo signs and internal
// coordinates, kept to start every layout variant alike.
struct tables {
    std::vector<std::array<signed char, 20>> stertri;
    std::vector<blrow> bltab;
    std::vector<barow> batab;
    std::vector<tarow> tatab;
    void keep()
    {
        stertri = hx::stertri;
        bltab = hx::bltab;
        batab = hx::batab;
        tatab = hx::tatab;
    }
    void restore() const
    {
        hx::stertri = stertri;
        hx::bltab = bltab;
        hx::batab = batab;
        hx::tatab = tatab;
    }
};

}  // namespace

// One assembly with the plain layout. Only when it builds a configuration
// against its descriptor are the other layout variants assembled in turn,
// until one keeps every configuration; the first with the fewest violations
// is kept.
int bigsys()
{
    if (trace.l) tprintf("\nINFORMATION bigsys(): Trying to process big ring system\n");
    tables start;
    start.keep();
    std::vector<vec3> best;
    int fewest = -1, bestv = 0;
    for (int v = 0; v < bigvariants && fewest != 0; ++v) {
        if (v > 0 && usertimeout()) break;
        if (v > 0) start.restore();
        bigvariant = v;
        const int built = assemble();
        bigvariant = 0;
        if (!built) break;
        const int violated = violations(start.stertri);
        if (trace.l && (v > 0 || violated > 0))
            tprintf("\nINFORMATION bigsys(): Layout variant %d: %d violated\n", v, violated);
        if (fewest < 0 || violated < fewest) {
            fewest = violated;
            bestv = v;
            best = xyz;
        }
    }
    if (fewest < 0) {
        xyz.clear();
        return 0;
    }
    if (bestv != 0 || fewest != 0) {
        // The tables of the model kept, measured afresh from where all
        // variants started.
        start.restore();
        xyz = best;
        builder::measchir();
        builder::cartoint(1);
    }
    builder::pconf3d(0.0);
    return 1;
}

}  // namespace hx::ringconf
