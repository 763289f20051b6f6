// Joining the built fragments of a big ring system into one skeleton: each
// fragment of the joining chain is put onto the atoms it shares with the
// fragments placed before it, over two shared atoms (turned about their
// axis away from the rest, small fragments held by distance restraints) or
// over one (a spiro junction, the two ring planes at right angles).
#pragma once

namespace hx::ringconf {

// Weight of the restraints the joins write.
constexpr double joinrstrk = 50.34;

// With the skeleton as curmol and fraglist built: a new xyz for the
// skeleton; mark is 1 on every atom that a fragment placed, 0 on the
// others. The restraints of the joins go to rstrtab with atom labels.
void joinfrags();
// After joinfrags: the label of the first skeleton atom that no fragment
// placed (the fragment holding it was left out of the joining chain), 0
// when every atom has its position.
int unjoined();

}  // namespace hx::ringconf
