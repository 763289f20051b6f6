// The checks of the modelling-format writers: a record whose numbers or
// coordinates overflow their columns would be read as other atoms or other
// places, one whose coordinates are no numbers, or too large to be measured,
// would give values that are none, and one without 3D coordinates has no
// model to write, so each is refused with a message instead.
#pragma once

#include "core/linbuf.h"

namespace hx::modelformats {

// True when curmol has at most maxatoms atoms and every 3D coordinate lies
// strictly between lo and hi (finite); else false after an ERROR message of
// the named writer ending "record not written".
bool columnsfit(const char *writer, int maxatoms, double lo, double hi);

// True when every 3D coordinate of curmol is a finite number; else false
// after an ERROR message of the named writer. For the writers of free
// fields, which write any finite coordinate whole.
bool coordsfinite(const char *writer);

// True when every 3D coordinate of curmol is finite and within
// +-maxmeasured; else false after an ERROR message of the named writer.
// For the writers of restraints, which write the lengths, angles, torsions
// and chiral volumes measured on the model: beyond the bound the products
// of coordinate differences overflow, and the measures become infinite, not
// numbers, or (a torsion's plane normal lost) plainly wrong.
bool measurable(const char *writer);
// The square of a torsion's plane normal is a fourth power of coordinate
// differences: for differences up to twice this it stays within doubles.
constexpr double maxmeasured = 1e75;

// True when curmol has atoms and 3D coordinates for all of them. False
// without a word for a record without atoms (nothing to write), else false
// after an ERROR message of the named writer: these formats hold 3D models
// only, and a record without one counts as failed.
bool has3d(const char *writer);

// False after the ERROR message "<writer>(): <what>, record not written"
// (what formatted as by printf) that refuses the record.
bool refuse(const char *writer, const char *what, ...) HX_PRINTF(2, 3);

}  // namespace hx::modelformats
