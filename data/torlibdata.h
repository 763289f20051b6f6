// The built-in torsion-angle library rows, generated from data/torlib.txt.
#pragma once

namespace hx {

struct torlibsrc {
    const char *text[7];  // atom1 bond12 atom2 bond23 atom3 bond34 atom4
    const char *code;     // row identifier, or the rule name of a generic row
    short period;         // 360, 180 or 120
    short range;          // degrees covered by the histogram: 180, 90 or 60
    short hist[18];       // counts in 10-degree bins of the absolute torsion
};

extern const torlibsrc torlibrows[];
extern const int ntorlibrows;

}  // namespace hx
