// The HMO trace dump: a CTX record of the current molecule with its HMO bond
// densities as a BONPROP block, written to the trace file.
#include <algorithm>
#include <unordered_map>

#include "core/mol.h"
#include "core/trace.h"
#include "core/tracefile.h"
#include "core/workarrays.h"
#include "formats/ctxwrite.h"

namespace hx::formats {

void wctxhmo()
{
    if (!trace.x || !trace.f || core::trcfp == nullptr || curmol == nullptr) return;
    const trcout redirect;
    wctxid();
    wctxname();
    wctxmol();
    wctxatom();
    wctxbond();
    bprintf(" /%-8s %5d%5d\n", "BONPROP", 4, 4);
    bputs("HMOBOORD\n[e]\nHMO bond electron density\nR\n");
    const int nb2 = 2 * static_cast<int>(bonds.size());
    bprintf(" /%-8s %5d%5d\n", "HMOBOORD", nb2, nb2);
    // Bond-list position of every pair, the first row when a pair repeats.
    std::unordered_map<long long, size_t> row;
    const long long stride = static_cast<long long>(curmol->nat) + 1;
    for (size_t k = bonds.size(); k-- > 0;) row[bonds[k].a * stride + bonds[k].b] = k;
    for (int a = 1; a <= curmol->nat; ++a)
        for (int b : curmol->at(a).nb) {
            if (b == 0) continue;
            const auto it = row.find(std::min(a, b) * stride + std::max(a, b));
            bprintf("%.4f\n", it != row.end() && it->second < hmobo.size() ? hmobo[it->second] : 0.0);
        }
    bprintf(" /%-8s %5d%5d\n", "END", 0, 0);
}

}  // namespace hx::formats
