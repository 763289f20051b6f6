// CTX reader: what it keeps of the record it read for the layers above it,
// the predefined internal coordinates of the record's INTCOORD block, and
// the pass-through's failure record.
#pragma once

#include <vector>

namespace hx::formats {

// Predefined internal coordinates of an INTCOORD block, angles in radians.
// They belong to the record that gave them: the reader empties them when it
// starts a record and the record loop when the record is done; every
// geometry set-up of the record applies them.
struct predblrow {
    int a, b;
    float dist;
};
struct predbarow {
    int a, centre, c;
    float angle;
};
struct predtarow {
    int a, b, c, d;
    float torsion;
};
inline std::vector<predblrow> predbl;  // each size is the row count
inline std::vector<predbarow> predba;
inline std::vector<predtarow> predta;

void freepredef();

// The record loop is done with the record: its INTCOORD values and the
// marks below end with it.
void ctxrecend();

// 1 when the reader passed the current record's block of that name (STEREO,
// HIGEOM, HISTORY) on to the output, or holds it for the output (HISTORY of
// a record written afresh), so that the writer does not write it a second
// time.
int ctxechoed(const char *block);

// CTX to CTX without pass-through: the record's renewed HISTORY block, which
// the reader holds until the writer writes the record, to the output (once).
// A record that is not written drops it.
void ctxhistout();

// Failure record under pass-through: the lines the reader did not pass on
// (the 3D coordinates as read, the rest of a refused record), then END.
void wctxfail();

}  // namespace hx::formats
