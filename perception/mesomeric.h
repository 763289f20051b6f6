// Mesomeric charge normalisation: the pi state (0, 1 or 2 pi electrons) of
// every pi-system atom in a resonance form with the least formal charge.
// Works on a copy of the current molecule; its only result is picontr
// (core/workarrays.h).
#pragma once

namespace hx::perception {

// Pushes lone pairs along alternating paths of each pi system while that
// lowers the total charge (or moves a positive charge onto the lone-pair
// atom at equal charge), then sets one picontr flag per pi-system atom.
// Needs npi and pinum.
void meso();

// Sum of the bond orders of atom a to real neighbours (codes 0..130) plus
// its implicit hydrogens.
int valsumh(int a);

}  // namespace hx::perception
