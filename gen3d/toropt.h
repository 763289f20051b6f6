// Torsion-space optimisation of the bonds that relieve crowded atoms: one
// torsion term per bond (the library potential or a cosine by hybridisation)
// and a 12th-power repulsion between the two sides of every optimised bond,
// minimised over the torsion changes from a seeded start of +-5 degrees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gen3d/clashrel.h"
#include "core/mol.h"

namespace hx::builder {
struct torrec;
}

namespace hx::gen3d {

constexpr long optlimit = 10000;  // ms of processor time per optimisation
constexpr double opttarget = 0.01;

// One torsion term: the potential of the bond at the torsion phi0 - x, where
// x is the bond's variable.
struct torterm {
    double phi0 = 0.0;  // the reference torsion after the random start (radians)
    double barrier = 0.0;
    int sgn = 1;
    int mult = 3;
    const builder::torrec *rec = nullptr;  // library potential, else the cosine
    double val(double phi) const;
    double der(double phi) const;
};

// One bond of the bond list (0-based atoms) and its term when optimised.
struct tornode {
    int a, b;
    int optflag = 0;
    torterm term;
};

// Optimises the torsions of the listed bonds of curmol; the result is in xyz.
void toropt(const bondpairs &list);

// A node for every bond of curmol's bond list; the listed bonds are turned
// by the seeded start of +-5 degrees in xyz and get their terms.
std::vector<tornode> torlist(const bondpairs &list);

// Repulsion coefficient of the atoms i and j of curmol (1-based).
double reppair(int i, int j);

// Minimises the torsion energy of the optimised nodes of the chain (a node
// per bond of curmol) over their torsions from coords (the n atoms of
// curmol, 0-based) and leaves coords at the minimum. Returns the final
// value.
double opttor(int n, std::vector<vec3> &coords, const std::vector<tornode> &chain, double target);

// What opttor minimises. The constructor is the set-up (optinit): the
// neighbour lists of the chain's bonds (a seventh neighbour of an atom ends
// the process through the exit routine), the two sides of every optimised
// bond and the atom pairs across them. tortarget(x) brings coords to the
// torsion changes x (radians, one per optimised node in chain order) and
// returns the objective, torgrad(x, g) its derivatives there.
// Beyond gridabove pairs across the bonds, the pairs within the cut-off are
// found through a grid of cells at every new position instead of being
// listed once, and summed in the order of the list.
class torspace {
public:
    static constexpr size_t defaultgrid = size_t{1} << 18;
    torspace(int n, std::vector<vec3> &coords, const std::vector<tornode> &chain, size_t gridabove = defaultgrid);
    int nvar() const { return static_cast<int>(vars.size()); }
    double tortarget(const std::vector<double> &x);
    void torgrad(const std::vector<double> &x, std::vector<double> &g);

private:
    struct torvar {
        int a, b;
        std::vector<int> aside;  // the atoms turned by x
        const torterm *term;
    };
    struct cpair {
        int i, j;
        double c, d2;
    };
    // A pair within the cut-off, by its place in the list: the first bond
    // it lies across, its atoms' places on that bond's two sides.
    struct gridpair {
        int v, x, y;
        cpair p;
    };
    void torapply(const std::vector<double> &x);
    void makepairs();
    bool findnear();
    const std::vector<cpair> &close();
    int n;
    std::vector<vec3> &crd;
    std::vector<torvar> vars;
    std::vector<double> at;  // the values the coordinates were last brought to
    std::vector<cpair> pairs;
    std::vector<vec3> dedr;  // derivatives of the repulsion by atom position
    bool grid = false;
    std::vector<std::vector<int>> bsides;
    std::vector<int> sideof;     // vars x n: +place + 1 on a's side, -(place + 1) on b's, 0 neither
    size_t words = 0;            // per atom in abits and bbits
    std::vector<uint64_t> abits, bbits;  // n x words: a bit for each bond with the atom on a's, b's side
    std::vector<cpair> nearby;   // with grid: the pairs within the cut-off, in list order
    bool nearok = false;         // nearby holds them for the present coordinates
};

}  // namespace hx::gen3d
