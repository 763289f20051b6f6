// Normalisation of SYBYL input: charged groups and delocalised bonds given
// through atom types and "ar" bonds become explicit formal charges, free
// electrons and bond orders, before the remaining aromatic bonds get Kekule
// orders. The MOL and MOL2 readers run the steps in their own orders.
#pragma once

namespace hx::formats {

void sybnarom();   // neutral nitrogens that must be N+ (three bonds and a double one, aromatic, four bonds)
int sybnchg(int a);  // a gets charge +1
int ispyrrn(int a);  // a is a pyrrole-type nitrogen of an aromatic five-ring
void sybonium();    // neutral oxygens and sulphurs whose bonds sum to three: O+ and S+
void sybnplus();   // azides, diazo groups, isonitriles: N+ and its anion
void sybccat();    // carbocations, amidinium and guanidinium groups
void sybcoo();     // carboxylates
void sybpo4();     // phosphates
void sybso4();     // sulfates, sulfonates
void sybooneg();   // terminal singly bonded oxygens (and S.3) that must be anions
void sybnneg();    // two-connected singly bonded nitrogens that must be anions
void sybsepar();   // positive centres of charge-separated groups (S(2+)(O-)(O-))
void sybions();    // lone metal and halogen atoms that are ions
void sybterm();    // terminal aromatic chains of three atoms
int sybplaus();    // 1 when every atom type fits its connections, 0 after a warning

}  // namespace hx::formats
