// The molecule record, the atom record, their flag bits and the current
// molecule with the lists and coordinate arrays kept beside it.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace hx {

// Atom flag bits (alabel).
constexpr int aslash = 0x8;
constexpr int ainvis = 0x20;
constexpr int aring = 0x200;
constexpr int aarom = 0x400;
constexpr int ahcnt = 0x800;
constexpr int aanti = 0x1000;
constexpr int ahadd = 0x2000;
constexpr int aaromin = 0x4000;
constexpr int acolor = 0x78000;
constexpr int aapo = 0x700000;
constexpr int achgfe = 0x4000000;
constexpr int aaltgeo = 0x8000000;
constexpr int aradfe = 0x10000000;
constexpr int alabelctxmask = static_cast<int>(0xffff987fu);

// Bond flag bits (blabel), equal in the slots of both atoms.
constexpr int bdir = 0x7;
constexpr int bhashed = 0x2;
constexpr int bwedgehi = 0x20;
constexpr int bwedgelo = 0x40;
constexpr int barom = 0x80;
constexpr int beither = 0x100;  // MDL "either" double bond (stereo 3): configuration unknown
constexpr int bring = 0x200;
constexpr int banti = 0x400;
constexpr int bcis = 0x8000;
constexpr int btrans = 0x10000;
constexpr int bctxyz = 0x40000;
constexpr int bctring = 0x80000;
constexpr int brot = 0x100000;
constexpr int bamide = 0x200000;
constexpr int baromin = 0x2000000;
constexpr int bprs1 = 0x4000000;
constexpr int bprs2 = 0x8000000;
constexpr int bcut = 0x10000000;
constexpr int blabelctxmask = static_cast<int>(0xfdf27c7fu);

constexpr int maxnb = 6;           // neighbour slots per atom
constexpr int identlen = 80;       // room of mol::ident
constexpr int namelen = 1028;      // room of mol::name (at most 1024 characters)
constexpr double novalue = 999999.99999;  // missing coordinate or standard value

struct atom {
    int la;             // label: number in the input, later in the whole molecule
    int sy;             // element code 0..130 (-10 pseudo atom of fragment assembly)
    int ch;             // formal charge
    int ra;             // unpaired electrons
    int fe;             // free valence electrons
    int ha;             // implicit hydrogens
    int mark;           // scratch word of the running algorithm
    int alabel;         // atom flag word
    int sym;            // symmetry class
    int hash;           // atom invariant
    int st;             // stereo descriptor relative to lig
    int lig[maxnb];     // ligand order of st
    int nb[maxnb];      // neighbour slots, 0 = empty
    int bo[maxnb];      // bond order per slot
    int blabel[maxnb];  // bond flag word per slot
    char aname[8];      // atom name
    int intyp;          // input atom type code
    int inbtyp[maxnb];  // input bond type code per slot
    int isotope;        // mass number, 0 = natural
    int savela;         // copy of la kept by the DYANA writer
};

struct mol {
    int nfrag = 0;
    std::vector<int> ffirst;  // first atom of each fragment (index 0 = fragment 1)
    std::vector<int> flast;   // last atom of each fragment
    int nat = 0;
    std::vector<atom> atoms;  // atom i is atoms[i-1]; size() is the record's room
    char ident[identlen] = {};
    char name[namelen] = {};
    int implicih = 0;
    int intypset = 0;         // 0 none, 1 SYBYL codes, 2 geometry types, 3 MacroModel codes

    atom &at(int i) { return atoms[static_cast<size_t>(i - 1)]; }
    const atom &at(int i) const { return atoms[static_cast<size_t>(i - 1)]; }
    int room() const { return static_cast<int>(atoms.size()); }
};

struct bondrow {
    int a, b, bo;  // a < b
};

using vec2 = std::array<double, 2>;
using vec3 = std::array<double, 3>;

// The current molecule and what the frame keeps beside it.
inline mol *curmol = nullptr;
inline std::vector<bondrow> bonds;   // bond list of curmol
inline int nbond = 0;                // == bonds.size()
inline std::vector<int> rings;       // [1..nring] sizes, then the atoms ring by ring
inline int nring = 0;
inline std::vector<vec2> xy;         // 2D coordinates, empty when absent
inline std::vector<vec3> xyz;        // 3D coordinates, empty when absent
inline std::vector<mol *> fragmols;  // [0] whole molecule, [1..nfrag] fragments
inline int nfragmols = 0;
inline mol *inmol = nullptr;         // molecule as read (CTX reader)
inline char grtext[2][80] = {};      // two free text lines of the record
inline double energy = 0.0;          // energy of the record

// a is an atom number of the current molecule.
inline bool isatom(int a)
{
    return curmol != nullptr && a >= 1 && a <= curmol->nat;
}

// Slot of x that names atom b, -1 when none.
inline int slotof(const atom &x, int b)
{
    for (int j = 0; j < maxnb; ++j)
        if (x.nb[j] == b) return j;
    return -1;
}

}  // namespace hx

namespace hx::core {

mol *newmol(int n);
mol *initmol(mol *m);
void copymol(mol *dst, const mol *src);
mol *dupmol(const mol *m);
void appendmol(mol *dst, const mol *src);
void freemol(mol *m);
void freecur();
// The core's part of the per-record reset: the current molecule with its
// bond and ring lists, the coordinate arrays, the work arrays, the mark
// that the structure was changed, the free text lines and the energy. The
// layers above add their own parts (engine/runctl.h: resetrecord).
void resetmol();

}  // namespace hx::core

namespace hx {
// Frees the per-molecule work arrays (core/workarrays.h).
void freework();
}  // namespace hx
