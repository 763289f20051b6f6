// Small graph edits on the current molecule used by the fall-back ring
// search: bond list without freeing, bond and atom removal, block copies.
#include <cstring>

#include "core/memory.h"
#include "perception/ringperception.h"

namespace hx::perception {

void bondlist2()
{
    std::vector<bondrow> list;
    const mol *m = curmol;
    if (m != nullptr)
        for (int a = 1; a <= m->nat; ++a) {
            const atom &x = m->at(a);
            for (int s = 0; s < maxnb; ++s)
                if (x.nb[s] > a) list.push_back({a, x.nb[s], x.bo[s]});
        }
    // The caller has taken the previous list away; nothing is freed here.
    bonds = std::move(list);
    nbond = static_cast<int>(bonds.size());
}

void rmatom(int a)
{
    mol *m = curmol;
    if (m == nullptr || a < 1 || a > m->nat) return;
    for (int i = a; i < m->nat; ++i) m->at(i) = m->at(i + 1);
    std::memset(&m->at(m->nat), 0, sizeof(atom));
    --m->nat;
    for (int i = 1; i <= m->nat; ++i) {
        atom &x = m->at(i);
        for (int s = 0; s < maxnb; ++s) {
            if (x.nb[s] == a)
                x.nb[s] = 0;
            else if (x.nb[s] > a)
                --x.nb[s];
        }
    }
}

void delbond1(int a, int b)
{
    mol *m = curmol;
    if (m == nullptr || a < 1 || a > m->nat) return;
    atom &x = m->at(a);
    for (int s = 0; s < maxnb; ++s)
        if (x.nb[s] == b) {
            x.nb[s] = 0;
            x.bo[s] = 0;
            x.blabel[s] = 0;
            return;
        }
}

void delbond(int a, int b)
{
    delbond1(a, b);
    delbond1(b, a);
}

void *memdup(const void *src, size_t len)
{
    void *p = Malloc(len);
    if (len > 0) std::memcpy(p, src, len);
    return p;
}

}  // namespace hx::perception
