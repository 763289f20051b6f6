// Secondary structure of a fused big-ring fragment: a few node atoms per
// ring joined by pseudo bonds, one per chain of ring atoms between two
// nodes, built in 3D like a small ring system, stretched to the chain
// lengths and refined; the chain atoms then go on arcs between their nodes.
#pragma once

#include <vector>

#include "core/mol.h"

namespace hx::ringconf {

// One chain of ring atoms between two nodes, all by whole-molecule label,
// the atoms in order from node1 to node2.
struct sschain {
    int node1 = 0, node2 = 0;
    std::vector<int> atoms;
};

// The secondary structure of the fragment being built: nodes as atoms,
// pseudo bonds as bonds; sslabel[i - 1] the label of node i; the chains in
// the order made; the coordinates of the nodes once built.
inline mol *ssmol = nullptr;
inline std::vector<int> sslabel;
inline std::vector<sschain> sschains;
inline std::vector<vec3> ssxyz;

// Length of the pseudo bond over a chain of m real bonds.
constexpr double ssbond(int m)
{
    return 1.2 * m + 0.4;
}

// The secondary-structure molecule of the fragment in curmol: nodes and
// pseudo bonds with their chain records (rings/ssnodes.cpp).
void buildss();
// Its 3D coordinates into ssxyz; 0 when its template search fails.
int ss3d();
// New xyz of the fragment: the nodes from the secondary structure, the
// chain atoms on arcs between them.
void placechains();
// Frees the secondary structure with its chains and coordinates.
void freess();

// Keeps a's stereo descriptor valid when its neighbour old is replaced by
// new: the sign follows the move of the neighbour in the sorted list.
void fixsternbr(int a, int oldnb, int newnb);
// Deletes atom a of curmol: later atoms move down by one, slots holding a
// are cleared, and ligand entries equal to a become 0.
void dropatom(int a);
// +1 when the torsion t1-t2-t3-x of the torsion table (x the first other
// neighbour of t3) is more than one degree from cis, else -1. Positions.
int chaintorsgn(int t1, int t2, int t3);

}  // namespace hx::ringconf
