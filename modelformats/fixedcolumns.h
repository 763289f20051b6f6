// The check of the fixed-column writers: a record whose numbers or
// coordinates overflow their columns would be read as other atoms or other
// places, so it is refused with a message instead.
#pragma once

namespace hx::modelformats {

// True when curmol has at most maxatoms atoms and every 3D coordinate lies
// strictly between lo and hi (finite); else false after an ERROR message of
// the named writer ending "record not written".
bool columnsfit(const char *writer, int maxatoms, double lo, double hi);

}  // namespace hx::modelformats
