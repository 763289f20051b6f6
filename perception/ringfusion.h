// Fusion descriptors of small fused and bridged ring pairs: a configuration
// of the stereo centres is possible only when the bridgeheads of every such
// pair put the bridge on one side (a bicycle) or are cis (a ring fused to a
// three-membered ring). Built once per molecule for the stereoisomer
// enumeration.
#pragma once

#include <span>
#include <vector>

namespace hx::perception {

// Fusion-pair types: 1 fused bond with a three-membered ring or a bridgehead
// in more than two rings, 2 fused bond of a small pair, 3 other fused bond,
// 4 bridged (three or more shared atoms). Only 1 and 4 constrain.
constexpr int fusesmall = 1, fusemid = 2, fuselarge = 3, fusebridged = 4;

struct fusdesc {
    int type;
    int atom1, atom2;  // the bridgeheads: first and last shared atom
    int sign;          // 1: descriptors of equal sign, -1: opposite signs
    int ring1, ring2;  // 0-based positions in the ring list
    int size1, size2;
    int count;         // shared atoms
    int second, penult;  // the shared atoms next to atom1 and atom2
    int use;           // fusenone, fusetest or fusefree (fusefit)
};

// What a descriptor of type 1 or 4 does in the validity test and the count
// of independent centres: nothing, it is tested, or it is tested and ties
// two centres that no earlier descriptor had tied.
constexpr int fusenone = 0, fusetest = 1, fusefree = 2;

// The descriptors of the current list, newest first.
const std::vector<fusdesc> &fusdescs();

// rebuild 1: the list made anew for the current molecule (perceived first),
// result 0. rebuild 0: 1 when the descriptors st of the current molecule
// satisfy every descriptor of type 1 or 4, else 0.
int chkfuse(int rebuild);

// Fits the descriptors to the stereo units found (unit flags of
// perception/sahash.h, units = the unit atoms): a descriptor is tested only
// when both bridgeheads are unit atoms, or one is a unit atom and the other
// a preserved centre; one that contradicts the descriptors kept before it
// is not tested (three-membered rings and bridged pairs first, then bonds
// at bridgeheads of more than two rings), nor is a bond at a bridgehead of
// more than two rings that two ring pairs want with different relations.
// Without fusefit every descriptor of type 1 or 4 is tested and counts.
void fusefit(std::span<const int> flags, std::span<const int> units);

// Descriptors that tie two centres, whose bridgeheads both lack the
// para-ring flag and are not both preserved.
int ciscount(std::span<const int> flags);

// 1 when the atom occurs in more than two rings of the ring list.
int multring(int a);

// The first atom of ring r (0-based, ring-list order) other than b that is
// bonded to a; -999 when none.
int fusenbr(int r, int a, int b);

// nbparity of a over its neighbours in ring1 and ring2 (fusenbr) and b.
int fusesign(int ring1, int ring2, int a, int b, int flag);

}  // namespace hx::perception
