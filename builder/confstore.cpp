/*
 * Keeps distinct conformations in a linked list sorted by rising energy. pconf3d compares the
 * working coordinates with each stored set and drops them only if both the rms and every single
 * atom deviation are small enough; otherwise it stores them.
 */
#include "builder/confstore.h"

#include <cstddef>
#include <span>
#include <utility>

#include "core/linbuf.h"
#include "core/optblocks.h"
#include "core/superpose.h"
#include "core/trace.h"
#include "core/vecmath.h"

namespace hx::builder {

namespace {

constexpr double fitlimit = 0.0174532925199433;  // rotation sweeps stop below one degree
constexpr double maxdev = 0.5;                   // largest atom deviation of a duplicate

}  // namespace

int pconfdev(const std::vector<vec3> &a, const std::vector<vec3> &b)
{
    if (a.size() != b.size()) return 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (dist3(a[i], b[i]) > maxdev) return 0;
    return 1;
}

int pconf3d(double energy)
{
    const int n = static_cast<int>(xyz.size());
    for (pconf *c = pconflist; c != nullptr; c = c->next) {
        const double x = rmsfit(n, xyz, static_cast<int>(c->xyz.size()), c->xyz, fitlimit);
        if (x < drvopt.rms && pconfdev(xyz, c->xyz)) {
            if (trace.r) tprintf("INFORMATION pconf3d(): Duplicate conformation dropped (RMS %.3f).\n", x);
            return 0;
        }
    }
    pconf *node = new pconf;
    // The coordinates are moved, so xyz is empty after a store but not after a dropped duplicate.
    node->xyz = std::move(xyz);
    xyz.clear();
    node->energy = energy;
    // Following the links rather than the nodes makes the list head no special case. Equal
    // energies go behind the existing ones.
    pconf **at = &pconflist;
    while (*at != nullptr && (*at)->energy <= energy) at = &(*at)->next;
    node->next = *at;
    *at = node;
    return 1;
}

void freepconf(pconf *&list)
{
    while (list != nullptr) {
        pconf *next = list->next;
        delete list;
        list = next;
    }
}

void freeconf()
{
    confxyz.clear();
    confxyz.shrink_to_fit();
    nconf = 0;
}

}  // namespace hx::builder
