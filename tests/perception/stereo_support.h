// Small SD drawings and 3D records read by the SD reader and perceived as
// the geometry set-up does it, for the tests of the stereo perception from
// coordinates; the messages are kept in said.
#pragma once

#include <string>
#include <vector>

#include "core/fmtslots.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/stdval.h"
#include "formats/formats.h"
#include "perception/prepare.h"
#include "tests/formats/mdl_support.h"
#include "tests/support/said.h"

namespace hxtest {

struct drawatom {
    const char *sym;
    double x, y, z = 0.0;
    int parity = 0;  // MDL parity column
};
struct drawbond {
    int a, b, order, stereo = 0;  // MDL bond stereo: 1 wedge, 6 hash (narrow end at a)
};

inline std::string drawing(const std::vector<drawatom> &atoms, const std::vector<drawbond> &bonds, const char *dim)
{
    std::vector<std::string> al, bl;
    for (const drawatom &a : atoms) al.push_back(atomline(a.x, a.y, a.z, a.sym, 0, 0, a.parity));
    for (const drawbond &b : bonds) bl.push_back(bondline(b.a, b.b, b.order, b.stereo));
    return sdrec("drawn", al, bl, "", "", dim);
}

// Reads the record and runs the perception half of the geometry set-up on
// it; said holds its messages. false when the reader refused the record.
inline bool perceived(const std::string &record)
{
    static bool loaded = false;
    if (!loaded) {
        hx::cpstdval();
        loaded = true;
    }
    static std::string kept;
    kept = record;
    direct d(kept);
    hx::rdmol = hx::formats::rmdl;
    const int r = hx::formats::rmdl(1, 0);
    hx::rdmol = nullptr;
    if (r != 2 && r != 3) return false;
    said.clear();
    hx::tprintf = keepsaid;
    hx::perception::perceive(hx::curmol);
    hx::perception::prepperc(nullptr);
    return true;
}

// Descriptor of atom a after perceived.
inline int st(int a)
{
    return hx::curmol->at(a).st;
}

}  // namespace hxtest
