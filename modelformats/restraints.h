// What the restraint-library writers (XPLOR, O, PROTIN, CIF, DYANA) share:
// the measured geometry of the model, the tests of non-rotatable bonds and
// chiral centres, and the planarity tests with the planar groups they give.
// All work on curmol after a writer's typing set-up.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/mol.h"

namespace hx::modelformats {

constexpr int geosp = 2, geosp2 = 3, geosp3 = 4;  // geometry types

// The element symbol of element code sy with its second letter upper case
// (C, CL); empty for codes without a symbol.
std::string upsymbol(int sy);

// Geometry type of atom a from the typing set-up (0 when unknown).
int geom(int a);

// Measured geometry in angstrom and degrees. tordeg gives false for a
// torsion that is undefined (three of the atoms on a line).
double bonddist(int a, int b);
double angdeg(int i, int j, int k);
bool tordeg(int i, int j, int k, int l, double &t);

// The class of a non-rotatable bond row: 1 with "amide", "aromatic" or
// "double bond" in cls, else 0.
int fixclass(int row, const char *&cls);

// 1 when atom a is a chiral-centre candidate: three or four ligands with at
// most one hydrogen, three heavy ones, tetrahedral, no invertible nitrogen,
// and no two chain ligands alike by symmetry class.
int chircen2(int a);
inline int chircen(int a)
{
    return chircen2(a);
}

// The centres of improper restraints: trigonal with three neighbours
// (flat), and tetrahedral with three or more neighbours that passes
// chircen2 (chiral).
bool flatcentre(int a);
bool chiralcentre(int a);
// The first three heavy neighbours of a chiral centre in slot order, into
// three; false when it has fewer.
bool chirligands(int a, int three[3]);
// The atoms of the improper of such a centre: the centre, then the
// neighbours of its filled slots (flat) or of its first three (chiral).
std::vector<int> impratoms(int a, bool chiral);

// Calls f(i, j, k) for every atom j and every two of its filled slots s < t
// in slot order, with i and k their neighbours.
template <class F>
void eachangle(F f)
{
    for (int j = 1; j <= curmol->nat; ++j) {
        const atom &x = curmol->at(j);
        for (int s = 0; s < maxnb; ++s)
            for (int t = s + 1; t < maxnb; ++t)
                if (x.nb[s] != 0 && x.nb[t] != 0) f(x.nb[s], j, x.nb[t]);
    }
}

// Calls f(row, i, a, b, l) for every bond row a-b, every neighbour i of a
// other than b and every neighbour l of b other than a, in slot order.
template <class F>
void eachtorsion(F f)
{
    for (int row = 0; row < nbond; ++row) {
        const bondrow &bd = bonds[static_cast<size_t>(row)];
        for (int i : curmol->at(bd.a).nb)
            if (i != 0 && i != bd.b)
                for (int l : curmol->at(bd.b).nb)
                    if (l != 0 && l != bd.a) f(row, i, bd.a, bd.b, l);
    }
}

// 1 when bond row passes the planar-bond test: both atoms trigonal with two
// or more neighbours and the bond amide, aromatic, conjugated or double
// (the bonds fixclass classes).
int plbond(int row);

// A planar group in parts of at most places atoms for a line that holds no
// more: every part holds the same three atoms of the group (not on one line
// where the group allows), so that all parts restrain one plane.
std::vector<std::vector<int>> planeparts(const std::vector<int> &g, size_t places);

// Bond rows by atom and neighbour slot, -1 for an empty slot; made once per
// record so that no lookup scans the bond list.
class bondrows {
public:
    bondrows();
    int atslot(int a, int slot) const { return rows_[static_cast<size_t>(a)][static_cast<size_t>(slot)]; }
    int between(int a, int b) const;  // -1 when a and b are not bonded

private:
    std::vector<std::array<int, maxnb>> rows_;
};

// The planarity tests of one record: planar rings (4 to 6 trigonal atoms,
// every ring bond planar) and the atoms and bonds in them.
class planarity {
public:
    explicit planarity(const bondrows &br);
    int plring(int r) const { return ringok_[static_cast<size_t>(r)]; }  // ring 1..nring
    int atcjbnd(int a) const;    // a has a planar bond
    int atplring(int a) const;   // a lies in a planar ring
    int bdplring(int a, int b) const;  // bonded a and b share a planar ring
    // The planar groups in order: isolated trigonal centres with their
    // neighbours, planar bonds outside planar rings with all neighbours of
    // both atoms, then planar rings with all neighbours of their atoms;
    // the atoms of the last two kinds in ascending number.
    std::vector<std::vector<int>> groups() const;

private:
    const bondrows &br_;
    std::vector<char> ringok_;                   // by ring 1..nring
    std::vector<const int *> ringat_;            // by ring: its atoms in the ring list
    std::vector<int> ringlen_;                   // by ring: its size
    std::vector<std::vector<int>> atrings_;      // by atom: the planar rings holding it
};

}  // namespace hx::modelformats
