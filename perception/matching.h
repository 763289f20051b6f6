// Maximum matchings in general graphs (Edmonds' augmenting paths with
// blossom contraction), for assignments that a search cannot finish in time.
#pragma once

#include <vector>

namespace hx::perception {

// Undirected graph on vertices 0..n-1; each edge is listed at both ends, in
// the order it is to be tried.
using adjlist = std::vector<std::vector<int>>;

// Finds an augmenting path from the unmatched vertex root and flips it, so
// that root and one more vertex become matched; mate[v] is v's partner or
// -1. Returns false, changing nothing, when no augmenting path starts at
// root: then no later augmentation can match root either.
bool augment(const adjlist &g, std::vector<int> &mate, int root);

}  // namespace hx::perception
