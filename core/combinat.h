// Iterators over combinations, permutations and counter states.
#pragma once

#include <span>

namespace hx {

// Iterators; 0 after the last state.
int nextcomb(int k, int n, std::span<int> v);    // v[1..k]: k-combination of 1..n
int nextperm(int n, std::span<int> v);           // v[1..n]: lexicographic permutations
int nextodo(int k, int start, int max, std::span<int> v);  // v[0..k-1]: odometer

}  // namespace hx
