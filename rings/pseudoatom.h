// Pseudo atoms: temporary atoms that ring builders put on bridgeheads and
// branch points of a working copy, so that the pseudo force field keeps a
// configuration or opens room. They have the element code pseudoel, label
// 0 and one bond of order 1 to their parent, and stand after the other
// atoms. nconn does not count them; the force field gives them the terminal
// geometry type and takes their distances and angles from the coordinates.
#pragma once

namespace hx::ringconf {

constexpr int pseudoel = -10;

// Appends a pseudo atom bonded to atom parent of curmol; xyz, when present,
// gets a zero row for it (the placement is the caller's). The bond and ring
// lists are not rebuilt. Returns the new atom's position, 0 when parent is
// no atom of curmol or has no free neighbour slot.
int addpseudo(int parent);

}  // namespace hx::ringconf
