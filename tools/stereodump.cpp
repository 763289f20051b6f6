// Prints the stereo that the perception half of the geometry set-up finds
// in every record of an SD text on standard input, for comparisons with
// other toolkits (bench/stereo2d_rdkit.py): per record "RECORD n atoms",
// then "ATOM i p" for every tetrahedral centre with its MDL parity p (1 or
// 2, relative to the atom numbers as the SD writer gives it) and "BOND a b
// C" or "T" for every bond with a cis or trans flag, relative to the
// lowest-numbered neighbour at each end. Atoms are numbered as in the input
// (the reader moves the atoms of crossed fragments into blocks). A record
// the reader cannot use gives "RECORD n 0". With -m the engine's messages
// go to standard error.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

#include "core/ctquery.h"
#include "core/fmtslots.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/optblocks.h"
#include "core/stdval.h"
#include "engine/mtext.h"
#include "formats/formats.h"
#include "formats/mdl.h"
#include "perception/prepare.h"

using namespace hx;

namespace {

int toerr(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    const int n = std::vfprintf(stderr, fmt, ap);
    va_end(ap);
    return n;
}

}  // namespace

int main(int argc, char **argv)
{
    const bool messages = argc > 1 && std::strcmp(argv[1], "-m") == 0;
    std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    engine::opentxt(input.data());
    bgets = engine::mbgets;
    bputs = engine::mbputs;
    eputs = engine::meputs;
    tprintf = messages ? toerr : core::nolog;
    genopt.tron = 0;
    cpstdval();
    rdmol = formats::rmdl;
    for (int rec = 1;; ++rec) {
        const int r = formats::rmdl(1, 0);
        if (r == 0) break;
        if (r == 1 || curmol == nullptr) {
            std::printf("RECORD %d 0\n", rec);
            continue;
        }
        perception::perceive(curmol);
        perception::prepperc(nullptr);
        std::printf("RECORD %d %d\n", rec, curmol->nat);
        auto in = [](int i) {
            const auto &l = formats::mdlrec.atline;
            return static_cast<size_t>(i) < l.size() ? l[static_cast<size_t>(i)] : i;
        };
        for (int i = 1; i <= curmol->nat; ++i)
            if (const int p = formats::mdlpar(i, curmol->at(i).st)) std::printf("ATOM %d %d\n", in(i), p);
        for (int k = 0; k < nbond; ++k) {
            const bondrow &b = bonds[static_cast<size_t>(k)];
            const int f = core::getbflg(b.a, b.b);
            if (f & (bcis | btrans)) std::printf("BOND %d %d %c\n", in(b.a), in(b.b), (f & bcis) ? 'C' : 'T');
        }
        freework();
    }
    engine::freetxt();
    return 0;
}
