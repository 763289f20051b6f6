// Normalisation of SYBYL input: charged groups and delocalised bonds given
// through atom types and "ar" bonds become explicit formal charges, free
// electrons and bond orders, before the remaining aromatic bonds get Kekule
// orders. The MOL and MOL2 readers run the steps in their own orders.
#pragma once

#include <vector>

namespace hx::formats {

void sybnarom();   // neutral nitrogens that must be N+ (three bonds and a double one, aromatic, four bonds)
int sybnchg(int a);  // a gets charge +1
int ispyrrn(int a);  // a is a pyrrole-type nitrogen of an aromatic five-ring
void sybonium();    // neutral oxygens and sulphurs whose bonds sum to three: O+ and S+
void sybnplus();   // azides, diazo groups, isonitriles: N+ and its anion
void sybccat();    // carbocations, amidinium and guanidinium groups
void sybcoo();     // carboxylates
void sybpo4();     // phosphates
void sybo2pair();  // the ar oxygen pair of a P or S of three bonds: phosphites, bisulfite
void sybso4();     // sulfates, sulfonates
void sybooneg();   // terminal singly bonded oxygens (and S.3) that must be anions
void sybnneg();    // two-connected singly bonded nitrogens that must be anions
void sybsepar();   // positive centres of charge-separated groups (S(2+)(O-)(O-))
void sybate();     // ate anions: centres with more single bonds than their valence (PF6-, AlCl4-)
void sybions();    // lone metal and halogen atoms, cyanide and azide ends that are ions
void sybterm();    // terminal aromatic chains of three atoms
int sybplaus();    // 1 when every atom type fits its connections, 0 after a warning

// The steps as a reader runs them on a record read whole, after its ring
// perception: those before the Kekule orders of the aromatic bonds
// (sybgroups, with the charges the input states) and those after
// (sybcharges), for the MOL2 reader (mol2) or the MOL reader.
void sybgroups(bool mol2, const std::vector<char> *stated);
void sybcharges(bool mol2);
// The input bonds of each atom, by atom number, taken before the steps:
// sybarbond for an atom with an ar bond, sybsinglebond for a terminal atom
// on a single bond. The anions of the groups ar bonds describe (O.co2) come
// from the types, and an oxygen the input bonds doubly (a nitro group
// N(=O)=O) held no hydrogen.
constexpr char sybarbond = 1, sybsinglebond = 2;
std::vector<char> sybbondmarks();
// A record without hydrogen atoms, or one that gives some and leaves the
// others out (atoms take implicit ones), is read as if it gave every
// hydrogen as an atom, as the types ask: after the steps, a warning of the
// reader who when that made anions of atoms that a hydrogen would have kept
// neutral (terminal oxygens and sulphurs the input bonds singly,
// two-connected nitrogens, outside the ar groups and the charges the input
// states): an alcohol given without its hydrogens is read as the alkoxide.
void sybnohwarn(const char *who, const std::vector<char> &marks);

}  // namespace hx::formats
