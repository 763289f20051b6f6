// The torsion-angle library and the torsion records of the current molecule:
// typed four-atom patterns, their matching against the library rows (exact,
// then stepwise widened, then generic rules by hybridisation) and one record
// per rotatable acyclic bond with the potential built from the matched rows
// (builder/torpot.h).
#pragma once

#include <string>
#include <vector>

#include "data/torlibdata.h"

namespace hx::builder {

constexpr int maxsubst = 6;    // substituents listed per central atom
constexpr int maxpair = 9;     // torsions per bond
constexpr int maxmin = 36;     // preferred angles per bond
constexpr int npieces = 36;    // 10-degree pieces of a potential

// One atom of a torsion pattern: its type code and, for the two central
// atoms, the types and bond codes of their other neighbours.
struct tordesc {
    short type = 0;
    short nnb = 0;
    short nbtype[maxsubst] = {};
    short nbbond[maxsubst] = {};
    bool operator==(const tordesc &) const = default;
};

// Pattern of a torsion a-b-c-d, always in canonical order (torcanon).
struct torpat {
    tordesc at[4];  // a, b, c, d
    short b12 = 0, b23 = 0, b34 = 0;
    bool operator==(const torpat &) const = default;
};

// A library row: the built-in texts and counts with the coded pattern.
struct tlibrow {
    const torlibsrc *src;  // texts, code, period, range and histogram
    torpat patt;
    int nbins() const { return src->range / 10; }
};

// An index row: every library row whose pattern has this key, in library order.
struct tlibidxrow {
    std::string key;
    std::vector<int> row;
};

extern int ntlib;  // library rows
const std::vector<tlibrow> &tlib();
const std::vector<tlibidxrow> &tlibidx();

// The torsion record of one selected bond.
struct torrec {
    int a = 0, b = 0;        // the bond, a < b
    int refa = 0, refd = 0;  // outer atoms of the reference torsion
    int npair = 0;
    int pa[maxpair] = {}, pd[maxpair] = {};  // torsion pa-a-b-pd
    torpat patt[maxpair];
    int found = 0;  // the potential has a preferred angle
    const tlibrow *row[maxpair] = {};
    int mcode[maxpair] = {};  // how the row was found: widening step, +10/+100 reductions, 1000 generic
    // torsion(pa-a-b-pd) = torsion(refa-a-b-refd) - domega, degrees
    double domega[maxpair] = {};
    int nmin = 0;
    int minang[maxmin] = {};  // preferred angles, degrees in the reference frame, 0 <= angle < period
    int minval[maxmin] = {};  // potential there, rounded down; sorted ascending
    double coef[npieces][6] = {};
    int rigid = 0;    // rigid generic rule: the potential counts ten times
    int period = 360;
};

// The records of curmol in bond-list order, from the last goodtor.
const std::vector<torrec> &torchain();

// Builds a record for every selected bond of curmol (the previous records
// are released first); returns their number. Reads geotyp, hashcp and the
// stereo tables of the geometry set-up.
int goodtor();
void freetor();  // releases the records
// The records held apart while another molecule is set up in between.
struct torheld {
    std::vector<torrec> chain;
    std::vector<int> order;
};
// Exchanges the current records with the held ones.
void swaptor(torheld &held);

// Record of the bond a-b (either order); null when none or without a
// preferred angle.
const torrec *getpair(int a, int b);
// The last library row whose code is name (the generic rules by name).
const tlibrow *torrule(const char *name);
// Pattern as text: type keys, substituents in parentheses, bond names.
const char *torpstr(const torpat &p);

// Pattern coding, shared with the tool that derives the library.
int tortype(int atom, const std::vector<int> &atyp, bool central);
torpat torpatt(int a, int b, int c, int d, const std::vector<int> &atyp, const std::vector<int> &btyp);
void torcanon(torpat &p);
std::string torkey(const torpat &p);
// Widens the flagged positions (bit 0 a, 1 d, 2 b, 3 c); false when refused.
bool torwiden(torpat &p, int flags);
void torred1(torpat &p);
void torred2(torpat &p);
int torscore(const torpat &query, const torpat &lib);
// Library texts of a pattern (seven words: atom, bond, atom, bond, atom, bond, atom).
std::string tortext(const torpat &p);
// Types all atoms and bonds as the library patterns need (typing switches,
// nitro groups, amide bonds as single).
void tortypes(std::vector<int> &atyp, std::vector<int> &btyp);
// Widening steps in search order: the position sets of pass A.
extern const int torsteps[16];

}  // namespace hx::builder
