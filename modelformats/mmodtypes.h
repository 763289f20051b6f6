// MacroModel atom types of the Maestro and MacroModel formats: an atom's
// type from its element, hydrogens, charge and geometry for the writers, and
// back to element, charge and hydrogens for the reader.
#pragma once

namespace hx::modelformats {

// MacroModel type number of atom a of curmol; needs the geometry types of a
// typing set-up.
int mmodtyp(int a);

// Bonds, rings and hydrogens of curmol made current and the writers' typing
// set-up run, when curmol has 3D coordinates; false, with nothing done but
// the refusal of the named writer, when it has none.
bool typemodel(const char *writer);

}  // namespace hx::modelformats
