// The checks of the modelling-format writers: a record whose numbers or
// coordinates overflow their columns would be read as other atoms or other
// places, and one without 3D coordinates has no model to write, so either is
// refused with a message instead.
#pragma once

#include "core/linbuf.h"

namespace hx::modelformats {

// True when curmol has at most maxatoms atoms and every 3D coordinate lies
// strictly between lo and hi (finite); else false after an ERROR message of
// the named writer ending "record not written".
bool columnsfit(const char *writer, int maxatoms, double lo, double hi);

// True when curmol has atoms and 3D coordinates for all of them. False
// without a word for a record without atoms (nothing to write), else false
// after an ERROR message of the named writer: these formats hold 3D models
// only, and a record without one counts as failed.
bool has3d(const char *writer);

// False after the ERROR message "<writer>(): <what>, record not written"
// (what formatted as by printf) that refuses the record.
bool refuse(const char *writer, const char *what, ...) HX_PRINTF(2, 3);

}  // namespace hx::modelformats
