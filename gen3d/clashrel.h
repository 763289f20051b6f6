// Clash relief: the crowded atom pairs of a model, the rotatable bonds
// between them with their scores and groups, and the conformational analysis
// of one group over the preferred torsions of the torsion library.
#pragma once

#include <array>
#include <optional>
#include <vector>

namespace hx::gen3d {

// Bonds by their two atoms.
using bondpairs = std::vector<std::array<int, 2>>;

// Atom pairs more than three bonds apart and closer than this share of
// their radii (with implicit hydrogens) are crowded.
constexpr double crowdshare = 0.7;
constexpr int maxgroup = 6;  // bonds of one systematic search

// Per bond-list row: with flag 0 the number of the group (1, 2, ...) the
// bond is searched in, at most maxgroup bonds per group, 0 elsewhere; with
// flag 1, 1 for every bond on a path between crowded atoms that can relieve
// them. nullopt when no pair is crowded.
std::optional<std::vector<int>> rotbonds(int flag);
// The crowded pairs of two heavy atoms, with the sum of their distances
// short of the crowding limit in depth.
int nheavycrowd(double *depth = nullptr);

// Modes of confanal.
constexpr int cfnormal = 1;
constexpr int cfsnapshots = 4;  // every evaluated conformation as a trace snapshot
constexpr int maxevals = 145;   // conformations evaluated at most per analysis
constexpr long cflimit = 10000; // ms of processor time per analysis

// Tries the combinations of preferred angles of the listed bonds that have a
// torsion record, depth first and pruned by clashes, and leaves xyz at the
// conformation of lowest energy (the given one when none is lower). Returns
// the number of conformations evaluated.
int confanal(int mode, const bondpairs &list);

// Contact radius of atom a with its implicit hydrogens (van der Waals
// radius plus 0.7, 1.1 or 1.3 for one, two or three and more); negative for
// atoms without an element (pseudo atoms).
double hradius(int a);
// Strength of the repulsion of atom a: 0.09 for hydrogen, else 0.3.
double repeps(int a);

// d^6 for d^2 = k / 10 (entry 0 is 1e-9), to three significant digits.
float p6(int k);

// The atoms turned by a rotation about a-b: a's side, or b's side when a's
// holds more than half the atoms; the bond atoms are not listed. Uses mark.
std::vector<int> movside(int a, int b);

}  // namespace hx::gen3d
