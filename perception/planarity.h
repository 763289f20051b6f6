// Planarity corrections of nitrogen, phosphorus and amide bonds, and
// geometry types taken from the input's atom types. Work on curmol and the
// work arrays geotyp, bondtyp and hmobo (core/workarrays.h); per-atom
// arrays are indexed by the atom's label.
#pragma once

namespace hx::perception {

// Planarity classes of nclass.
constexpr int plamidn = 1;      // N of an amide
constexpr int plsulfn = 2;      // N of a sulfonamide, planar
constexpr int plamidc = 5;      // carbonyl C of an amide
constexpr int planilpl = 6;     // aniline-type N, planar
constexpr int planilpy = 7;     // aniline-type N, pyramidal
constexpr int plsulfnpy = 8;    // N of a sulfonamide under sanpyr
constexpr int plphos = 9;       // trivalent P with a lone pair
constexpr int plbridgn = 10;    // trigonal single-bonded N at a bridgehead

// Trigonal N and P that must be pyramidal become tetrahedral and the reverse;
// amide C-N bonds get bamide and at least conjugated bond type and order 0.5.
void corrplan();

// Planarity class of atom a (0 none).
int nclass(int a);

// Geometry types from the input atom types, by the molecule's type scheme
// intypset: 1 SYBYL type codes, 2 stored geometry types.
void cpgeom();
void cpgeomsyb();
void cpgeomt();

}  // namespace hx::perception
