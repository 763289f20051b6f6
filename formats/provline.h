// Where the current record came from: set by the SD, RD, MOL, MOL2 and SMILES
// readers, written by the CTX writer as the second HISTORY line while it is
// not empty. The CTX reader leaves it alone.
#pragma once

namespace hx {

constexpr int provlinelen = 256;  // at most 255 characters
inline char provline[provlinelen] = {};

}  // namespace hx
