// Molecules for direct calls, made by the engine's own readers from a text.
#pragma once

#include <string>

namespace hxtest {

// Makes curmol from one SMILES text through the SMILES reader (bond list,
// rings, hydrogens and free electrons as the reader leaves them). Returns
// the reader's result: 2 for a connection table.
int smilesmol(const std::string &smiles);

}  // namespace hxtest
