// Ring records of a small ring system: one per ring of the ring-only
// working copy (curmol while the ring system is built), with the class of
// every ring bond, the search order of the rings, the fusion records that
// tie a ring to the earlier rings it shares atoms with, and the partner
// torsion of every fused ring bond. Also the small atom and ring tests that
// the ring-conformation code shares.
//
// Members are atom positions in curmol; ids their labels, by which the work
// arrays of the 3D build (geotyp, stertab, bondtyp through bltab) are read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace hx::ringconf {

constexpr int maxrsize = 9;     // largest ring of a small ring system
constexpr int noringnbr = -999; // ringnbr without a neighbour

// Ring bond classes.
constexpr int rbfree = 0;    // any torsion
constexpr int rbcis = 1;     // torsion near 0
constexpr int rbtrans = -1;  // torsion near 180
constexpr int rbeither = 2;  // near 0 or near 180

struct ringrec;
struct tmpl;
struct tahnode;

// Shared atoms of a ring and an earlier ring, as a bonded path; kept on the
// later ring of the pair in search order.
struct fusrec {
    int count = 0;                 // 2..9
    int atoms[maxrsize] = {};
    ringrec *partner = nullptr;    // the earlier ring
};

// One template variant offered to a ring by the symbolic search.
struct tmplcand {
    const tmpl *t = nullptr;
    const tahnode *variant = nullptr;
    int score = 0;
    int gdiff = 0;  // |template gamma - ring gamma|
};

struct ringrec {
    int number = 0;   // position in the search order, from 1
    int size = 0;
    int nfused = 0;   // fusion records of this ring
    int state = 0;    // 1 once the search has moved past this ring
    int members[maxrsize + 1] = {};  // members[size] repeats members[0]
    int ids[maxrsize + 1] = {};      // labels of the members
    int planarb[maxrsize] = {};      // class of bond members[k]-members[k+1]
    float cycd = 0.0f;               // weight for the search order
    int gamma = 0;                   // hybridisation fingerprint
    std::vector<fusrec> fusion;      // in order of creation
    int ta[maxrsize] = {};           // torsion of each ring bond, whole degrees
    // Strain weights of each ring bond with the torsion near +60, near -60
    // (with a second part each, through a trigonal neighbour) and near 0/120.
    int pitzp[maxrsize] = {}, pitzm[maxrsize] = {}, pitzp2[maxrsize] = {}, pitzm2[maxrsize] = {},
        pitz0[maxrsize] = {};
    // Substituent hashes of each ring bond, positive and negative side.
    uint32_t hashp[maxrsize] = {}, hashm[maxrsize] = {};
    int *partta[maxrsize] = {};  // the partner ring's ta slot of a fused bond
    int taoff[maxrsize] = {};    // torsion offset of a fused bond, whole degrees
    std::vector<tmplcand> cands; // ascending score
    size_t cursor = 0;           // current candidate
    int fused = 0;               // shares two or more atoms with another ring
};

// The ring records in list order (the search order once ringorder ran).
inline std::vector<std::unique_ptr<ringrec>> ringrecs;

// One record per ring of the ring list of curmol, in ring-list order.
void newrings();
// newrings, then the members, labels and bond classes of every record; 0
// when a ring has more than nine atoms.
int fillring();
// Weights, search order and numbers of the records.
void ringorder();
void ringwt();
void ringsort();
void ringnum();
// Fusion records of all rings.
void fuselists();
// Partner torsions and offsets of the fused bonds (after the stereo
// descriptors at the fusions are settled).
void fuseoffs();
// Frees the records with their fusion records and candidates.
void freerings();

// The class of the ring bond b-c with a before b and d after c.
int bondclass(int a, int b, int c, int d, int dioxine, int quinone, int size);
int cisring(const ringrec &r);
int dioxrule(const ringrec &r);
int quinrule(const ringrec &r);
void ringrot(ringrec &r);
// Torsion offset, whole degrees, between the current ring's and the partner
// ring's torsion of their shared bond a-b.
int taoffset(const ringrec &cur, int a, int b, const ringrec &partner);

// The first member, in member order, other than b that is bonded to a;
// noringnbr when none.
int ringnbr(const ringrec &r, int a, int b);
// 1 when b fills a neighbour slot of a in curmol.
int isnbr(int a, int b);
// 1 when atom a is an invertible pyramidal centre (the caller tests the
// element).
int ispyrn(int a);
// 1 when every ring of the ring list has at most nine atoms.
int smallrs();
// 1 when atom a is a member of a ring of more than nine atoms.
int inbigr(int a);

// Ring-trace print of every record.
void prringst();

}  // namespace hx::ringconf
