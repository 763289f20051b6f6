// The CIF monomer-library writer: one monomer description of the 3D model
// with the component list, the atoms with their CCP4 energy types, the atom
// tree with ring closures, and bond, angle, torsion, chirality and plane
// restraints.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <queue>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/callstate.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/fmtslots.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/ringquery.h"
#include "core/vecmath.h"
#include "core/workarrays.h"
#include "modelformats/atomnames.h"
#include "modelformats/ciftext.h"
#include "modelformats/fixedcolumns.h"
#include "modelformats/modelformats.h"
#include "modelformats/restraints.h"
#include "perception/prepare.h"

namespace hx::modelformats {

namespace {

constexpr int hydrogen = 1, boron = 5, carbon = 6, nitrogen = 7, oxygen = 8, phosphorus = 15, sulfur = 16;
constexpr int fluorine = 9, chlorine = 17, bromine = 35, iodine = 53, iron = 26, zinc = 30;

const char *const listhead =
    "global_\n_lib_name         ?\n_lib_version      ?\n_lib_update       ?\n"
    "# ------------------------------------------------\n# ---   LIST OF MONOMERS ---\n#\n";
const char *const listloop =
    "loop_\n_chem_comp.id\n_chem_comp.three_letter_code\n_chem_comp.name\n_chem_comp.group\n"
    "_chem_comp.number_atoms_all\n_chem_comp.number_atoms_nh\n_chem_comp.desc_level";
const char *const atomloop =
    "loop_\n_chem_comp_atom.comp_id\n_chem_comp_atom.atom_id\n_chem_comp_atom.type_symbol\n"
    "_chem_comp_atom.type_energy\n_chem_comp_atom.partial_charge";
const char *const treeloop =
    "loop_\n_chem_comp_tree.comp_id\n_chem_comp_tree.atom_id\n_chem_comp_tree.atom_back\n"
    "_chem_comp_tree.atom_forward\n_chem_comp_tree.connect_type";
const char *const bondloop =
    "loop_\n_chem_comp_bond.comp_id\n_chem_comp_bond.atom_id_1\n_chem_comp_bond.atom_id_2\n"
    "_chem_comp_bond.type\n_chem_comp_bond.value_dist\n_chem_comp_bond.value_dist_esd";
const char *const angleloop =
    "loop_\n_chem_comp_angle.comp_id\n_chem_comp_angle.atom_id_1\n_chem_comp_angle.atom_id_2\n"
    "_chem_comp_angle.atom_id_3\n_chem_comp_angle.value_angle\n_chem_comp_angle.value_angle_esd";
const char *const torloop =
    "loop_\n_chem_comp_tor.comp_id\n_chem_comp_tor.id\n_chem_comp_tor.atom_id_1\n_chem_comp_tor.atom_id_2\n"
    "_chem_comp_tor.atom_id_3\n_chem_comp_tor.atom_id_4\n_chem_comp_tor.value_angle\n"
    "_chem_comp_tor.value_angle_esd\n_chem_comp_tor.period";
const char *const chirloop =
    "loop_\n_chem_comp_chir.comp_id\n_chem_comp_chir.id\n_chem_comp_chir.atom_id_centre\n"
    "_chem_comp_chir.atom_id_1\n_chem_comp_chir.atom_id_2\n_chem_comp_chir.atom_id_3\n"
    "_chem_comp_chir.volume_sign";
const char *const planeloop =
    "loop_\n_chem_comp_plane_atom.comp_id\n_chem_comp_plane_atom.plane_id\n"
    "_chem_comp_plane_atom.atom_id\n_chem_comp_plane_atom.dist_esd";

// The texts of one record: the component id and, per atom, its id in the
// atom loop and in every other loop.
struct cifids {
    std::string comp;
    std::vector<std::string> atom, ref;
    const char *r(int a) const { return ref[static_cast<size_t>(a)].c_str(); }
};

// The text without blanks at either end (names of fixed-column formats
// fill their four columns).
std::string trimmed(const char *text, size_t len)
{
    std::string t(text, strnlen(text, len));
    const size_t b = t.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    return t.substr(b, t.find_last_not_of(" \t") - b + 1);
}

bool blankfree(const std::string &t)
{
    return !t.empty() && t.find_first_of(" \t\r\n") == std::string::npos;
}

// Ids are unique in a block and hold no blanks, as readers of the library
// match restraints to atoms by them. A kept name that only one atom has
// stays the id; an atom whose kept name others share too, or holds a
// blank, or that has none, is named by element and label, or by element
// and its number where even that is taken.
cifids makeids()
{
    cifids ids;
    ids.comp = cifvalue(wresnam);
    const size_t n = static_cast<size_t>(curmol->nat) + 1;
    ids.atom.resize(n);
    ids.ref.resize(n);
    std::vector<std::string> kept(n);
    std::unordered_map<std::string, int> uses;
    for (int a = 1; a <= curmol->nat; ++a) {
        const atom &x = curmol->at(a);
        kept[static_cast<size_t>(a)] = trimmed(x.aname, sizeof x.aname);
        if (blankfree(kept[static_cast<size_t>(a)])) uses[kept[static_cast<size_t>(a)]] += 1;
    }
    std::unordered_set<std::string> taken;
    for (int a = 1; a <= curmol->nat; ++a) {
        std::string &k = kept[static_cast<size_t>(a)];
        if (!blankfree(k) || uses[k] != 1) k.clear();
        if (!k.empty()) taken.insert(k);
    }
    for (int a = 1; a <= curmol->nat; ++a) {
        const std::string &k = kept[static_cast<size_t>(a)];
        std::string name = k;
        if (name.empty()) {
            const char *label = labelname(a);
            name = trimmed(label, std::strlen(label));
            if (!taken.insert(name).second) {
                std::string sym = upsymbol(curmol->at(a).sy);
                if (sym.empty()) sym = "X";
                name = sym + std::to_string(a);
                for (int more = 1; !taken.insert(name).second; ++more)
                    name = sym + std::to_string(a) + "_" + std::to_string(more);
            }
        }
        ids.ref[static_cast<size_t>(a)] = cifquoted(name);
        ids.atom[static_cast<size_t>(a)] = !k.empty() ? cifvalue(name) : ids.ref[static_cast<size_t>(a)];
    }
    return ids;
}

int charge(int a)
{
    return curmol->at(a).ch;
}

int lig(int a)
{
    return core::nconn(a) + curmol->at(a).ha;
}

// Amidinium carbon: trigonal with two or more heavy neighbours, two or more
// nitrogen neighbours bonded to carbon and hydrogen only, charge +1 over
// the carbon and those nitrogens.
bool amidc(int c)
{
    if (curmol->at(c).sy != carbon || geom(c) != geosp2 || core::nheavy(c) < 2) return false;
    int nn = 0, sum = charge(c);
    for (int n : curmol->at(c).nb) {
        if (n == 0 || curmol->at(n).sy != nitrogen) continue;
        bool ch = true;
        for (int m : curmol->at(n).nb)
            if (m != 0 && curmol->at(m).sy != carbon && curmol->at(m).sy != hydrogen) ch = false;
        if (!ch) continue;
        nn += 1;
        sum += charge(n);
    }
    return nn >= 2 && sum == 1;
}

bool hasamid(int a)
{
    for (int n : curmol->at(a).nb)
        if (n != 0 && amidc(n)) return true;
    return false;
}

// Terminal oxygen of a charged group: on C, P, S or B beside further
// terminal O or S, with a negative charge over them.
bool carbxo(int o)
{
    if (curmol->at(o).sy != oxygen || lig(o) != 1) return false;
    for (int x : curmol->at(o).nb) {
        if (x == 0) continue;
        const int e = curmol->at(x).sy;
        if (e != carbon && e != phosphorus && e != sulfur && e != boron) continue;
        int further = 0, sum = charge(o);
        for (int y : curmol->at(x).nb) {
            if (y == 0 || y == o) continue;
            const int ey = curmol->at(y).sy;
            if ((ey == oxygen || ey == sulfur) && lig(y) == 1) {
                further += 1;
                sum += charge(y);
            }
        }
        if (further > 0 && sum < 0) return true;
    }
    return false;
}

// Sum of the 5- and 6-ring sizes of a's ring bonds.
int ringbondsum(int a)
{
    int s = 0;
    for (int n : curmol->at(a).nb) {
        if (n == 0) continue;
        const int size = core::inring(2, a, n);
        if (size == 5 || size == 6) s += size;
    }
    return s;
}

std::string heavytype(int a)
{
    const atom &x = curmol->at(a);
    const int h = core::nhexpl(a) + x.ha, f = lig(a), r = core::ringsize(a), geo = geom(a);
    const int s = r == 5 || r == 6 ? ringbondsum(a) : 0;
    const bool ring56 = r == 5 || r == 6;
    auto byh = [h](std::initializer_list<const char *> names) -> std::string {
        return h >= 0 && static_cast<size_t>(h) < names.size() ? names.begin()[h] : "???";
    };
    switch (x.sy) {
    case carbon:
        if (geo == geosp) return "CSP";
        if (geo == geosp3) return byh({"CT", "CH1", "CH2", "CH3"});
        if (geo == geosp2 && ring56) {
            switch (s) {
            case 10: return h > 0 ? "CR15" : "CR5";
            case 12: return h > 0 ? "CR16" : "CR6";
            case 15: return "CR55";
            case 16: return "CR56";
            case 18: return "CR66";
            default: return "???";
            }
        }
        if (geo == geosp2) return byh({"C", "C1", "C2"});
        return "???";
    case nitrogen:
        if (geo == geosp) return byh({"NS", "NS1"});
        if (geo == geosp3) return byh({"NT", "NT1", "NT2", "NT3"});
        if (geo != geosp2) return "???";
        if (h > 0 && hasamid(a)) return byh({"", "NC1", "NC2"});
        if (ring56 && s == 10) return h > 0 ? "NR15" : f == 3 ? "NR5" : "NRD5";
        if (ring56 && s == 12) return h > 0 ? "NR16" : f == 3 ? "NR6" : "NRD6";
        return byh({"N", "NH1", "NH2"});
    case oxygen:
        if (carbxo(a)) {
            switch (curmol->at(core::firstnb(a)).sy) {
            case boron: return "OB";
            case carbon: return "OC";
            case phosphorus: return "OP";
            default: return "OS";
            }
        }
        if (geo == geosp2) return "O";
        if (geo == geosp3) return core::nheavy(a) == 2 ? "O2" : "OH1";
        return "???";
    case sulfur: return h > 0 ? "SH1" : "S";
    case phosphorus: return "P";
    case fluorine: return "F";
    case chlorine: return "CL";
    case bromine: return "BR";
    case iodine: return "I";
    case iron: return "FE";
    case zinc: return "ZN";
    default: break;
    }
    const std::string t = upsymbol(x.sy);
    return t.empty() ? "???" : t;
}

// A hydrogen takes its type from its parent's.
std::string ccp4typ(int a)
{
    if (curmol->at(a).sy != hydrogen) return heavytype(a);
    const int p = core::firstnb(a);
    if (p == 0) return "HCH";
    // A hydrogen on a hydrogen (H2) has no parent to follow.
    if (curmol->at(p).sy == hydrogen) return "H";
    static const char *const map[][2] = {{"NC1", "HNC1"}, {"NC2", "HNC2"}, {"NC3", "HNC3"}, {"NH1", "HNH1"},
                                         {"NH2", "HNH2"}, {"NR15", "HNR5"}, {"NR16", "HNR6"}, {"OH1", "HOH1"},
                                         {"OH2", "HOH2"}, {"SH1", "HSH1"}};
    const std::string pt = heavytype(p);
    for (const auto &m : map)
        if (pt == m[0]) return m[1];
    return curmol->at(p).alabel & aarom ? "HCR" : "HCH";
}

void cifhead(const cifids &ids)
{
    // Further entries of one output keep the block names unique.
    char suffix[24] = "";
    if (cifentry > 1) std::snprintf(suffix, sizeof suffix, "_%lu", cifentry);
    if (cifentry <= 1) bputs(listhead);
    bprintf("data_comp_list%s\n%s\n", suffix, listloop);
    int heavy = 0;
    for (int a = 1; a <= curmol->nat; ++a) heavy += curmol->at(a).sy != hydrogen;
    const std::string name = cifquoted(curmol->name[0] != '\0' ? curmol->name : ".");
    bputs((ids.comp + "   " + ids.comp + "   " + name + " non-polymer   ").c_str());
    bprintf("%3d %3d .\n", curmol->nat, heavy);
    bprintf("#\n# --- DESCRIPTION OF MONOMERS --- \n#\n");
    bprintf("data_comp_%s%s\n", wresnam, suffix);
}

void cifatom(const cifids &ids)
{
    bprintf("%s\n", atomloop);
    for (int a = 1; a <= curmol->nat; ++a) {
        const int sy = curmol->at(a).sy;
        const char *sym = sy >= 0 && sy < nelem ? elsym[sy] : "Du";
        bprintf("%s   %s   %.2s   %-5s   0.000\n", ids.comp.c_str(), ids.atom[static_cast<size_t>(a)].c_str(), sym,
                ccp4typ(a).c_str());
    }
}

// One row of the atom tree: the atom, the one it was reached from and the
// one the walk goes on to (0 for none).
struct treerow {
    int cur, prev, next;
};

// The atom tree: chains along the first free slot, branches from the first
// visited atom with an unvisited neighbour. The rows reach every atom of a
// connected model only; used marks the bonds the walk went along, the
// others close rings.
struct atomtree {
    std::vector<treerow> rows;
    std::vector<char> used;
};

atomtree walktree(const bondrows &br)
{
    const int n = curmol->nat;
    atomtree t;
    t.used.assign(static_cast<size_t>(nbond), 0);
    std::vector<char> seen(static_cast<size_t>(n) + 1, 0);
    constexpr char fwd = 1, back = 2;
    // Visited atoms by position; one without unvisited neighbours never
    // gets one again and leaves the queue for good.
    std::priority_queue<int, std::vector<int>, std::greater<int>> visited;
    auto freeslot = [&](int a) {
        for (int s = 0; s < maxnb; ++s) {
            const int b = curmol->at(a).nb[s];
            if (b != 0 && !seen[static_cast<size_t>(b)]) return s;
        }
        return -1;
    };
    int cur = 1, prev = 0;
    for (;;) {
        int written = 0;
        while (cur != 0) {
            int next = 0, nextrow = -1;
            for (int s = 0; s < maxnb && next == 0; ++s) {
                const int b = curmol->at(cur).nb[s], row = br.atslot(cur, s);
                if (b != 0 && !seen[static_cast<size_t>(b)] && row >= 0 && !(t.used[static_cast<size_t>(row)] & fwd)) {
                    next = b;
                    nextrow = row;
                }
            }
            t.rows.push_back({cur, prev, next});
            written += 1;
            seen[static_cast<size_t>(cur)] = 1;
            visited.push(cur);
            if (nextrow >= 0) t.used[static_cast<size_t>(nextrow)] |= fwd;
            if (prev != 0) {
                const int row = br.between(cur, prev);
                if (row >= 0) t.used[static_cast<size_t>(row)] |= back;
            }
            prev = cur;
            cur = next;
        }
        if (written == 0) break;
        while (!visited.empty() && freeslot(visited.top()) < 0) visited.pop();
        if (visited.empty()) break;
        prev = visited.top();
        cur = curmol->at(prev).nb[freeslot(prev)];
    }
    return t;
}

// The tree of a connected model: its rows from START to END, then the bonds
// the walk did not use as ring closures.
void ciftree(const cifids &ids, const atomtree &t)
{
    bprintf("%s\n", treeloop);
    const int n = curmol->nat;
    int rows = 0;
    for (const treerow &r : t.rows) {
        rows += 1;
        const char *type = rows == 1 ? "START" : rows == n ? "END" : ".";
        bprintf("%s   %s   %s   %s   %s\n", ids.comp.c_str(), ids.r(r.cur), r.prev != 0 ? ids.r(r.prev) : " n/a",
                r.next != 0 ? ids.r(r.next) : " .  ", type);
    }
    int closures = 0;
    for (int k = 0; k < nbond; ++k) {
        if (t.used[static_cast<size_t>(k)] != 0) continue;
        const bondrow &b = bonds[static_cast<size_t>(k)];
        bprintf("%s   %s   %s   %s   %s\n", ids.comp.c_str(), ids.r(b.a), ids.r(b.b), " .  ", "ADD");
        closures += 1;
    }
    if (closures != nbond - n + 1) {
        tprintf("ERROR wdic2(): Ring bond(s) in tree\n");
        bprintf("# Ring bond(s) in tree\n");
    }
}

void cifbond(const cifids &ids)
{
    bprintf("%s\n", bondloop);
    for (const bondrow &b : bonds) {
        const char *type = b.bo == 2 ? "double" : b.bo == 3 ? "triple" : "single";
        bprintf("%s   %s   %s   %s   %.3f   0.020\n", ids.comp.c_str(), ids.r(b.a), ids.r(b.b), type,
                bonddist(b.a, b.b));
    }
}

void cifangl(const cifids &ids)
{
    bprintf("%s\n", angleloop);
    for (int j = 1; j <= curmol->nat; ++j) {
        std::vector<int> nb;
        for (int x : curmol->at(j).nb)
            if (x != 0) nb.push_back(x);
        std::sort(nb.begin(), nb.end());
        for (size_t p = 0; p < nb.size(); ++p)
            for (size_t q = p + 1; q < nb.size(); ++q)
                bprintf("%s   %s   %s   %s   %7.3f   3.000\n", ids.comp.c_str(), ids.r(nb[p]), ids.r(j), ids.r(nb[q]),
                        angdeg(nb[p], j, nb[q]));
    }
}

void ciftor(const cifids &ids)
{
    bprintf("%s\n", torloop);
    int k = 0;
    eachtorsion([&](int row, int i, int a, int b, int l) {
        double t = 0.0;
        if (!plbond(row) || !tordeg(i, a, b, l, t)) return;
        bprintf("%s   const_%03d   %s   %s   %s   %s   %8.3f  %7.4f   %d\n", ids.comp.c_str(), k++, ids.r(i), ids.r(a),
                ids.r(b), ids.r(l), std::fabs(t) >= 90.0 ? 180.0 : 0.0, 0.0, 0);
    });
}

void cifchir(const cifids &ids)
{
    bprintf("%s\n", chirloop);
    int k = 0;
    for (int c = 1; c <= curmol->nat; ++c) {
        int lig3[3];
        if (!chiralcentre(c) || !chirligands(c, lig3)) continue;
        vec3 u, v, w;
        const vec3 &o = xyz[static_cast<size_t>(c - 1)];
        vecdiff(xyz[static_cast<size_t>(lig3[0] - 1)], o, u);
        vecdiff(xyz[static_cast<size_t>(lig3[1] - 1)], o, v);
        vecdiff(xyz[static_cast<size_t>(lig3[2] - 1)], o, w);
        // The sign of the chiral volume (c to p) . ((c to q) x (c to r)).
        bprintf("%s   chir_%03d   %s   %s   %s   %s   %s\n", ids.comp.c_str(), k++, ids.r(c), ids.r(lig3[0]),
                ids.r(lig3[1]), ids.r(lig3[2]), tripprod(u, v, w) >= 0.0 ? "positive" : "negative");
    }
}

void cifplan(const cifids &ids, const planarity &pl)
{
    bprintf("%s\n", planeloop);
    int k = 0;
    for (const std::vector<int> &g : pl.groups()) {
        for (int a : g) bprintf("%s   plan_%03d   %s   %.3f\n", ids.comp.c_str(), k, ids.r(a), 0.020);
        k += 1;
    }
}

}  // namespace

void wdic2(int)
{
    if (!has3d("wdic2") || !measurable("wdic2")) return;
    perception::perceive(curmol);
    const int ran = perception::dictyp();
    const bondrows br;
    const atomtree tree = walktree(br);
    // A monomer's tree joins all of its atoms: one that left out every
    // fragment after the first would be taken for the whole monomer.
    if (tree.rows.size() < static_cast<size_t>(curmol->nat)) {
        tprintf("ERROR wdic2(): Not all atoms in tree--more than one fragment?\n");
        wrrefused = 1;
        if (ran) freework();
        return;
    }
    cifentry += 1;
    const cifids ids = makeids();
    const planarity pl(br);
    cifhead(ids);
    cifatom(ids);
    ciftree(ids, tree);
    cifbond(ids);
    cifangl(ids);
    ciftor(ids);
    cifchir(ids);
    cifplan(ids, pl);
    if (ran) freework();
}

}  // namespace hx::modelformats
