// The checks of the modelling-format writers: a record whose numbers or
// coordinates overflow their columns would be read as other atoms or other
// places, and one without 3D coordinates has no model to write, so either is
// refused with a message instead.
#pragma once

namespace hx::modelformats {

// True when curmol has at most maxatoms atoms and every 3D coordinate lies
// strictly between lo and hi (finite); else false after an ERROR message of
// the named writer ending "record not written".
bool columnsfit(const char *writer, int maxatoms, double lo, double hi);

// True when curmol has 3D coordinates; else false after an ERROR message of
// the named writer: these formats hold 3D models only.
bool has3d(const char *writer);

}  // namespace hx::modelformats
