// Maximum matchings by augmenting paths against an exhaustive count on small
// graphs, and the blossom case that a plain alternating search misses.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "perception/matching.h"

namespace {

using hx::perception::adjlist;
using hx::perception::augment;

// Size of a maximum matching, by trying every edge at the lowest free vertex.
int bestsize(const std::vector<std::vector<char>> &adj, std::vector<char> &used)
{
    const int n = static_cast<int>(adj.size());
    int v = 0;
    while (v < n && used[static_cast<size_t>(v)]) ++v;
    if (v == n) return 0;
    used[static_cast<size_t>(v)] = 1;
    int best = bestsize(adj, used);  // v stays unmatched
    for (int x = v + 1; x < n; ++x)
        if (adj[static_cast<size_t>(v)][static_cast<size_t>(x)] && !used[static_cast<size_t>(x)]) {
            used[static_cast<size_t>(x)] = 1;
            best = std::max(best, 1 + bestsize(adj, used));
            used[static_cast<size_t>(x)] = 0;
        }
    used[static_cast<size_t>(v)] = 0;
    return best;
}

// Starts from the matching that taking edges in the order given leaves,
// augments from every vertex still free once, and checks that mate is a
// matching of g; returns its size.
int growall(const adjlist &g, const std::vector<std::pair<int, int>> &order, std::vector<int> &mate)
{
    mate.assign(g.size(), -1);
    for (const auto &[a, b] : order)
        if (mate[static_cast<size_t>(a)] < 0 && mate[static_cast<size_t>(b)] < 0) {
            mate[static_cast<size_t>(a)] = b;
            mate[static_cast<size_t>(b)] = a;
        }
    for (size_t v = 0; v < g.size(); ++v)
        if (mate[v] < 0) augment(g, mate, static_cast<int>(v));
    int pairs = 0;
    for (size_t v = 0; v < g.size(); ++v) {
        const int m = mate[v];
        if (m < 0) continue;
        EXPECT_EQ(mate[static_cast<size_t>(m)], static_cast<int>(v));
        EXPECT_NE(std::find(g[v].begin(), g[v].end(), m), g[v].end()) << v << "-" << m << " is no edge";
        if (m > static_cast<int>(v)) ++pairs;
    }
    return pairs;
}

TEST(Matching, AugmentingFromEveryVertexGivesAMaximumMatching)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 2000; ++round) {
        const int n = 2 + static_cast<int>(rng() % 11);
        const unsigned density = 15 + rng() % 50;  // percent
        std::vector<std::vector<char>> adj(static_cast<size_t>(n), std::vector<char>(static_cast<size_t>(n), 0));
        adjlist g(static_cast<size_t>(n));
        std::vector<std::pair<int, int>> edges;
        for (int a = 0; a < n; ++a)
            for (int b = a + 1; b < n; ++b)
                if (rng() % 100 < density) {
                    adj[static_cast<size_t>(a)][static_cast<size_t>(b)] = 1;
                    adj[static_cast<size_t>(b)][static_cast<size_t>(a)] = 1;
                    g[static_cast<size_t>(a)].push_back(b);
                    g[static_cast<size_t>(b)].push_back(a);
                    edges.emplace_back(a, b);
                }
        // A first matching from the edges in scrambled order, which leaves
        // augmenting paths that run through odd cycles.
        for (size_t i = edges.size(); i > 1; --i) std::swap(edges[i - 1], edges[rng() % i]);
        std::vector<char> used(static_cast<size_t>(n), 0);
        std::vector<int> mate;
        EXPECT_EQ(growall(g, edges, mate), bestsize(adj, used)) << "round " << round;
    }
}

TEST(Matching, PathThroughAnOddCycleIsFound)
{
    // Stem 6-0=1 into the pentagon 1-2=3-4=5-1, and 7 hanging at 2. The one
    // augmenting path 6-0=1-5=4-3=2-7 leaves 2 by an unmatched edge although
    // the tree first reaches 2 as an inner vertex: only the shrunk blossom
    // lets the search go on from it.
    adjlist g(8);
    auto edge = [&](int a, int b) {
        g[static_cast<size_t>(a)].push_back(b);
        g[static_cast<size_t>(b)].push_back(a);
    };
    edge(6, 0);
    edge(0, 1);
    edge(1, 2);
    edge(2, 3);
    edge(3, 4);
    edge(4, 5);
    edge(5, 1);
    edge(2, 7);
    std::vector<int> mate = {1, 0, 3, 2, 5, 4, -1, -1};
    EXPECT_FALSE(augment(g, mate, 1)) << "a matched vertex is no root";
    ASSERT_TRUE(augment(g, mate, 6));
    const std::vector<int> want = {6, 5, 7, 4, 3, 1, 0, 2};
    EXPECT_EQ(mate, want);
}

TEST(Matching, UnmatchableRootChangesNothing)
{
    // A triangle matched 0=1 with 2 free: no augmenting path from 2.
    adjlist g = {{1, 2}, {0, 2}, {0, 1}};
    std::vector<int> mate = {1, 0, -1};
    EXPECT_FALSE(augment(g, mate, 2));
    const std::vector<int> want = {1, 0, -1};
    EXPECT_EQ(mate, want);
}

}  // namespace
