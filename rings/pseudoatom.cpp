/*
 * Appends a pseudo atom to curmol, bonds it to its parent and lengthens a non-empty xyz to match;
 * a bad parent or full neighbour list is refused before anything changes.
 */
#include "rings/pseudoatom.h"

#include "core/ctedit.h"
#include "core/mol.h"

namespace hx::ringconf {

int addpseudo(int parent)
{
    if (curmol == nullptr || parent < 1 || parent > curmol->nat) return 0;
    bool room = false;
    for (int b : curmol->at(parent).nb) room = room || b == 0;
    if (!room) return 0;
    core::addatom(pseudoel);  // label 0
    const int q = curmol->nat;
    core::setbond(q, parent, 1);
    if (!xyz.empty()) xyz.resize(static_cast<size_t>(q), vec3{0.0, 0.0, 0.0});
    return q;
}

}  // namespace hx::ringconf
