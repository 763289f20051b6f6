// Kekule bond orders for aromatic systems given as aromatic bonds, and the
// charge-separated form of nitro groups that the readers set up first.
#pragma once

#include <vector>

namespace hx::perception {

// One bond set to order 2, kept so that a failed trial can be taken back.
struct covent {
    int a, b;
};
using covlist = std::vector<covent>;  // newest entry last

// 1 when every aromatic system of curmol got a Kekule structure, 0 when at
// least one failed (its message printed). given, when not null, is 1 at the
// number of each atom whose formal charge the input states: the N-oxide and
// amide rewrites leave those charges as they are.
int covabo(const std::vector<char> *given = nullptr);

// Search steps (atoms looked at) that one system may take before it is
// solved by maximum matchings instead; far above what real molecules need.
extern long covlimit;
// Most search steps that any system of the last covabo call took.
extern long covpeak;

// Rewrites every nitro group of curmol as N+(=O)O-; not one that would
// change a charge that given (as for covabo) marks as stated.
void nitrofix(const std::vector<char> *given = nullptr);

// Steps of covabo; they share the per-call working data of covabo.
void covsyst();
int covsolve(int s);
void covneed(int s);
void covnoxid(int n);
void covamide(int n);
void covforce(covlist &list, int s);
int covmatch(int top, int s);
int covcheck(int a, int s);
void covsetdb(int a, int b, covlist &list);
void covundo(covlist &list);
void covfree(covlist &list);

}  // namespace hx::perception
