// The secondary structure of a fused big-ring fragment in 3D: built by the
// small-ring builder with uniform bonds under work arrays of its own,
// stretched to the lengths of its chains, capped and refined; then the
// chain atoms of the fragment spread on arcs between their nodes.
#include <cmath>
#include <vector>

#include "builder/bondang.h"
#include "builder/bondlen.h"
#include "builder/confstore.h"
#include "builder/ictables.h"
#include "builder/intcoord.h"
#include "builder/inttocar.h"
#include "builder/splitmol.h"
#include "builder/torlib.h"
#include "builder/torsetup.h"
#include "core/ctedit.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/ringlist.h"
#include "core/trace.h"
#include "core/vecmath.h"
#include "core/workarrays.h"
#include "perception/prepare.h"
#include "perception/ringperception.h"
#include "perception/stereosetup.h"
#include "rings/bigring.h"
#include "rings/pseudoatom.h"
#include "rings/pseudoff.h"
#include "rings/ringfrag.h"
#include "rings/ringskel.h"
#include "rings/secstruct.h"

namespace hx::ringconf {

using namespace builder;  // geometry types by label

namespace {

// Builds coordinates for the node molecule ssmol and hangs the chains of the fragment on them.
// ss3d exchanges the global work arrays for empty ones, builds ssmol with equal bonds, scales and
// refines it, stores the nodes in ssxyz and then puts the fragment back, also when the search
// fails. placechains runs later with the fragment current and reads ssxyz, sslabel and sschains,
// so it belongs after a successful ss3d and before freess. Inside ss3d labels equal node
// positions, whereas sslabel and sschains keep whole-molecule labels.
constexpr double unibond = 1.2;      // every pseudo bond while the template search builds
constexpr double capshare = 0.7;     // longest pseudo bond of a ring against the sum of the others
constexpr double pseudoshift = 0.2;  // putpseudo: shift of the parent
constexpr double arcspan = 0.872664625997165;  // 50 degrees
// Offsets of a chain atom from its arc; the last one replaces the first for trigonal atoms, which
// get no offset along the normal.
constexpr double arcradial = 0.05, arcnormal = 0.4, arctrigonal = 0.4;

void snap(const char *title)
{
    if (trace.l && trace.f) builder::trcsnap(title);
}

// The work arrays of the molecule, set aside while the secondary structure
// has its own.
struct heldwork {
    // Starts out empty, so the first swap clears the globals and the second brings the old
    // contents back. A work array that sssetup refills must be listed here and in swapwork, or the
    // fragment loses its own.
    std::vector<int> geotyp, npi, pinum, bondtyp, blfirst, bafirst, tdist, hashcp, incrtab;
    std::vector<double> crad, hmobo;
    std::vector<std::array<int, 3>> picontr;
    std::vector<std::array<int, 7>> stertab;
    std::vector<std::array<signed char, 20>> stertri;
    std::vector<blrow> bltab;
    std::vector<barow> batab;
    std::vector<tarow> tatab;
    int npisys = 0, nbl = 0, nba = 0, nta = 0;
    builder::torheld tor;
};

void swapwork(heldwork &h)
{
    hx::geotyp.swap(h.geotyp);
    hx::npi.swap(h.npi);
    hx::pinum.swap(h.pinum);
    hx::bondtyp.swap(h.bondtyp);
    hx::blfirst.swap(h.blfirst);
    hx::bafirst.swap(h.bafirst);
    hx::tdist.swap(h.tdist);
    hx::hashcp.swap(h.hashcp);
    builder::incrtab.swap(h.incrtab);
    hx::crad.swap(h.crad);
    hx::hmobo.swap(h.hmobo);
    hx::picontr.swap(h.picontr);
    hx::stertab.swap(h.stertab);
    hx::stertri.swap(h.stertri);
    hx::bltab.swap(h.bltab);
    hx::batab.swap(h.batab);
    hx::tatab.swap(h.tatab);
    std::swap(hx::npisys, h.npisys);
    std::swap(hx::nbl, h.nbl);
    std::swap(hx::nba, h.nba);
    std::swap(hx::nta, h.nta);
    // Counted up on both swaps, because tatab then holds a different table.
    ++tatabgen;
    builder::swaptor(h.tor);
}

// The set-up of the secondary structure as a molecule of its own: labels
// are positions, every bond 1.2 long and of bond type 0.
void sssetup()
{
    core::setlabel();
    perception::perceive(curmol);
    perception::typsetup(0, 0);
    perception::initster(0);
    builder::atrad();
    builder::initbl();
    for (int r = 0; r < nbl; ++r) {
        blrow &b = bltab[static_cast<size_t>(r)];
        // Current and standard length are both overwritten, after initbl has filled the table and
        // before the angle and torsion set-up runs.
        b.cur = b.std = static_cast<float>(unibond);
    }
    for (int &t : bondtyp) t = 0;
    builder::initba();
    builder::goodtor();
    builder::initta();
    builder::atincr();
}

// Real bonds along the chain that the pseudo bond a-b stands for (labels).
int chainbonds(int a, int b)
{
    // A chain of m atoms has m + 1 bonds, and its ends may be given in either order. Without a
    // chain the nodes are directly bonded, hence 1. Three atoms give 4 bonds and a pseudo bond of
    // 5.2.
    for (const sschain &c : sschains)
        if ((c.node1 == a && c.node2 == b) || (c.node1 == b && c.node2 == a)) return static_cast<int>(c.atoms.size()) + 1;
    return 1;
}

// In every ring the longest pseudo bond at most 0.7 times the sum of the
// others.
void sscap()
{
    core::eachring([](const int *ra, int n) {
        std::vector<double> len(static_cast<size_t>(n));
        double sum = 0.0;
        int longest = 0;
        for (int k = 0; k < n; ++k) {
            len[static_cast<size_t>(k)] = builder::getbl(ra[k], ra[(k + 1) % n], builder::iccur);
            sum += len[static_cast<size_t>(k)];
            if (len[static_cast<size_t>(k)] > len[static_cast<size_t>(longest)]) longest = k;
        }
        // A ring cannot close when one bond is longer than all others together. Lengths 10, 4 and
        // 4 give 0.7 * 8 = 5.6 for the longest. A bond already shortened in an earlier ring is
        // read at its new length.
        const double others = sum - len[static_cast<size_t>(longest)];
        if (len[static_cast<size_t>(longest)] > capshare * others)
            builder::setbl(ra[longest], ra[(longest + 1) % n], capshare * others, builder::iccur);
        return false;
    });
}

// Position in curmol of every label (index = label).
std::vector<int> positions()
{
    std::vector<int> pos;
    for (int a = 1; a <= curmol->nat; ++a) {
        // Entry 0 means no atom for labels above 0; negative labels share slot 0.
        const size_t l = static_cast<size_t>(std::max(curmol->at(a).la, 0));
        if (pos.size() <= l) pos.resize(l + 1, 0);
        pos[l] = a;
    }
    return pos;
}

vec3 add(const vec3 &p, double f, const vec3 &v)
{
    return {p[0] + f * v[0], p[1] + f * v[1], p[2] + f * v[2]};
}

// The chain atoms on an arc of 50 degrees from node1 to node2, bowed away
// from the centre g of the nodes, alternately a little above and below it.
void arcchain(const sschain &c, const std::vector<int> &pos, const vec3 &g)
{
    auto at = [&](int l) { return l >= 0 && static_cast<size_t>(l) < pos.size() ? pos[static_cast<size_t>(l)] : 0; };
    const int n1 = at(c.node1), n2 = at(c.node2);
    if (n1 == 0 || n2 == 0) return;
    const vec3 p1 = xyz[static_cast<size_t>(n1 - 1)], p2 = xyz[static_cast<size_t>(n2 - 1)];
    vec3 nv;
    double off;
    // When the nodes and g give no plane, a fixed direction stands in for the normal so that an
    // arc can still be drawn.
    if (!planenrm(p1, p2, g, nv, off)) nv = {1.0, 1.0, 1.0};
    vec3 d, u;
    vecdiff(p2, p1, d);
    const double len = vlen(d);
    cross(d, nv, u);
    // Fails when the nodes coincide or their line runs along nv; the chain atoms then keep the
    // coordinates they had.
    if (!vnorm(u, u)) return;
    // The nodes are the ends of a chord of 50 degrees: a distance of 5.2 gives a radius of about
    // 6.15. The centre lies on the side away from u, so the arc bulges towards u.
    const double radius = (len / 2.0) / std::sin(arcspan / 2.0);
    vec3 o;
    for (int k = 0; k < 3; ++k) o[k] = (p1[k] + p2[k]) / 2.0 - radius * std::cos(arcspan / 2.0) * u[k];
    const int m = static_cast<int>(c.atoms.size());
    mat3 rot;
    // The m atoms cut the arc into m + 1 equal steps, 10 degrees each for four atoms; node2 would
    // be the step after the last atom.
    if (!rotaxis(arcspan / (m + 1), o, add(o, 1.0, nv), rot)) return;
    vec3 q = p1;
    // Bit 0 of bigvariant changes the side the chain starts on, bit 1 reverses the in-plane offset
    // alone, which gives four variants.
    const double mirror = (bigvariant & 1) ? -1.0 : 1.0;
    double s = mirror;
    const double inout = (bigvariant & 2) ? -1.0 : 1.0;
    for (int k = 0; k < m; ++k) {
        const int e = at(c.atoms[static_cast<size_t>(k)]);
        if (e == 0) return;
        // q itself stays on the arc; the offsets go into xyz only, so they do not add up along the
        // chain.
        rotpnt(q, o, rot);
        vec3 w;
        vecdiff(q, o, w);
        vnorm(w, w);
        // A double bond from node1 to the first atom fixes the starting side: s is mirror when the
        // table torsion is cis and -mirror otherwise.
        if (k == 0 && m >= 2 && core::bndord(n1, e) == 2) s = -chaintorsgn(at(c.atoms[1]), e, n1) * mirror;
        double radial = arcradial * s * inout, normal = arcnormal * s;
        if (geoof(e) == geosp2) {
            radial = arctrigonal * s * inout;
            normal = 0.0;
        }
        xyz[static_cast<size_t>(e - 1)] = add(add(q, normal, nv), radial, w);
        if (k + 1 == m) break;
        const int f = at(c.atoms[static_cast<size_t>(k + 1)]);
        // Across other bonds the side alternates. Across a double bond it changes only when the
        // table torsion is more than one degree from cis, so a cis bond keeps both atoms on one
        // side.
        if (core::bndord(e, f) != 2) {
            s = -s;
            continue;
        }
        // At the ends of the chain the nodes serve as the outer atoms of the torsion.
        const int before = k == 0 ? n1 : at(c.atoms[static_cast<size_t>(k - 1)]);
        const int after = k + 2 < m ? at(c.atoms[static_cast<size_t>(k + 2)]) : n2;
        const double t = builder::getta(curmol->at(before).la, curmol->at(e).la, curmol->at(f).la, curmol->at(after).la,
                                        builder::icstd);
        if (std::fabs(t) > builder::degrad) s = -s;
    }
}

}  // namespace

int chaintorsgn(int t1, int t2, int t3)
{
    int x = 0;
    for (int b : curmol->at(t3).nb)
        if (b != 0 && b != t2) {
            x = b;
            break;
        }
    // With no further neighbour on t3 there is no torsion to look up, and the result is that of
    // cis.
    if (x == 0) return -1;
    auto lab = [](int a) { return curmol->at(a).la; };
    return std::fabs(builder::getta(lab(t1), lab(t2), lab(t3), lab(x), builder::icstd)) > builder::degrad ? 1 : -1;
}

int ss3d()
{
    if (ssmol == nullptr) return 0;
    mol *frag = curmol;
    // Copied before the clear below, since the build works in the same global xyz.
    const std::vector<vec3> fragxyz = xyz;
    heldwork held;
    swapwork(held);
    curmol = ssmol;
    xyz.clear();
    sssetup();
    int ok = 0;
    if (ringfrag(1) && builder::pconflist != nullptr) {
        ok = 1;
        xyz = builder::pconflist->xyz;
        builder::freepconf(builder::pconflist);
        snap("Secondary Structure");
        double sum = 0.0;
        for (int a = 1; a <= ssmol->nat; ++a)
            for (int b : ssmol->at(a).nb)
                if (b > a) {
                    // The tables of this build go by node position, but the chains are recorded by
                    // whole-molecule label, hence the detour through sslabel.
                    const double len = ssbond(chainbonds(sslabel[static_cast<size_t>(a - 1)], sslabel[static_cast<size_t>(b - 1)]));
                    builder::setbl(a, b, len, builder::iccur);
                    sum += len;
                }
        core::bondlist();
        perception::ringset(1);
        const double mean = nbond > 0 ? sum / nbond : unibond;
        // One common factor keeps the shape: lengths 2.8, 4.0 and 5.2 have the mean 4.0 and scale
        // the model by 3.33. The single lengths are targets for the refinement, and sscap caps
        // them afterwards without moving atoms.
        for (vec3 &p : xyz)
            for (double &v : p) v *= mean / unibond;
        snap("Secondary Structure blown up");
        sscap();
        if (trace.l) {
            tprintf("\nBond lengths\n");
            for (const bondrow &b : bonds) tprintf("   %2d-%2d  %.3f\n", b.a, b.b, builder::getbl(b.a, b.b, builder::iccur));
        }
        curmol = core::dupmol(ssmol);
        // Pseudo atoms go into a duplicate, so ssmol keeps its nodes alone. The loop ends at the
        // atom count of ssmol, which does not grow as they are added.
        for (int a = 1; a <= ssmol->nat; ++a)
            if (core::nconn(a) == 3) addpseudo(a);
        putpseudo(mean, pseudoshift);
        snap("Secondary Structure with Pseudo Atoms");
        perception::ringset(1);
        rgeo(0);
        snap("Secondary Structure with Pseudo Atoms optimized");
        core::freemol(curmol);
        curmol = ssmol;
        // Cuts off the pseudo atoms, which relies on their standing behind the nodes in xyz.
        xyz.resize(static_cast<size_t>(ssmol->nat));
        snap("Secondary Structure final");
        ssxyz = xyz;
    }
    // Must come before the swap, while the globals still hold the tables of the secondary
    // structure; afterwards it would release those of the fragment.
    freework();
    builder::freetor();
    swapwork(held);
    curmol = frag;
    xyz = fragxyz;
    // The bond and ring lists are not among the held arrays, so they are made anew once curmol is
    // the fragment again.
    core::bondlist();
    perception::ringset(1);
    return ok;
}

void placechains()
{
    core::implhall();
    const int n = curmol->nat;
    // Atoms that neither a node nor a chain reaches stay at the origin.
    xyz.assign(static_cast<size_t>(n), vec3{0.0, 0.0, 0.0});
    const std::vector<int> pos = positions();
    for (int a = 1; a <= n; ++a) curmol->at(a).mark = 0;
    vec3 g{0.0, 0.0, 0.0};
    int nodes = 0;
    for (size_t i = 0; i < sslabel.size() && i < ssxyz.size(); ++i) {
        const int l = sslabel[i];
        const int a = l >= 0 && static_cast<size_t>(l) < pos.size() ? pos[static_cast<size_t>(l)] : 0;
        if (a == 0) continue;
        xyz[static_cast<size_t>(a - 1)] = ssxyz[i];
        // Mark 1 tells nodes from chain atoms, which keep 0 even after they are placed.
        curmol->at(a).mark = 1;
        for (int k = 0; k < 3; ++k) g[k] += ssxyz[i][k];
        nodes += 1;
    }
    if (nodes > 0)
        for (double &v : g) v /= nodes;
    // Runs after all nodes are placed, because every arc needs both of its ends and the finished
    // centre g.
    for (const sschain &c : sschains) arcchain(c, pos, g);
}

void freess()
{
    if (ssmol != nullptr) core::freemol(ssmol);
    // Reset so that a repeated call does not free the molecule twice.
    ssmol = nullptr;
    sslabel.clear();
    sschains.clear();
    ssxyz.clear();
}

}  // namespace hx::ringconf
