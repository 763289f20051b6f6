// Small molecules for direct calls, made bond by bond from a SMILES-like
// text and perceived as a reader leaves them: bond list, rings, implicit
// hydrogens and free electrons.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/ctedit.h"
#include "core/elements.h"
#include "core/mol.h"
#include "perception/ringperception.h"

namespace hxtest {

// A SMILES-like skeleton: upper-case element symbols (Cl, Br two letters),
// explicit H atoms as "H", bond symbols '=' and '#', ring digits, branches,
// '.' between fragments. With implicit set, hydrogens come from the
// valences and count through implicih.
inline void skelmol(const std::string &smi, bool implicit = true)
{
    struct bond {
        int a, b, o;
    };
    std::vector<int> elem;
    std::vector<bond> bl;
    std::map<int, std::pair<int, int>> open;
    std::vector<int> stack;
    int prev = 0, order = 1;
    for (size_t i = 0; i < smi.size(); ++i) {
        const char c = smi[i];
        if (std::isupper(static_cast<unsigned char>(c))) {
            std::string sym(1, c);
            if (i + 1 < smi.size() && ((c == 'C' && smi[i + 1] == 'l') || (c == 'B' && smi[i + 1] == 'r'))) sym += smi[++i];
            elem.push_back(hx::core::elemno(sym.c_str()));
            const int a = static_cast<int>(elem.size());
            if (prev) bl.push_back({prev, a, order});
            prev = a;
            order = 1;
        } else if (c == '=') {
            order = 2;
        } else if (c == '#') {
            order = 3;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            const int d = c - '0';
            if (auto it = open.find(d); it != open.end()) {
                bl.push_back({it->second.first, prev, std::max(order, it->second.second)});
                open.erase(it);
            } else {
                open[d] = {prev, order};
            }
            order = 1;
        } else if (c == '(') {
            stack.push_back(prev);
        } else if (c == ')') {
            prev = stack.back();
            stack.pop_back();
        } else if (c == '.') {
            prev = 0;
        }
    }
    hx::core::freecur();
    const int n = static_cast<int>(elem.size());
    hx::curmol = hx::core::newmol(n);
    hx::curmol->nat = n;
    for (int i = 1; i <= n; ++i) hx::curmol->at(i).sy = elem[static_cast<size_t>(i - 1)];
    for (const bond &b : bl) ASSERT_EQ(hx::core::setbond(b.a, b.b, b.o), 1);
    hx::curmol->nfrag = hx::core::labfrag();
    for (int f = 1; f <= hx::curmol->nfrag; ++f) {
        int lo = 0, hi = 0;
        for (int i = 1; i <= n; ++i)
            if (hx::curmol->at(i).mark == f) {
                if (!lo) lo = i;
                hi = i;
            }
        hx::curmol->ffirst.push_back(lo);
        hx::curmol->flast.push_back(hi);
    }
    hx::core::bondlist();
    hx::perception::ringset(1);
    hx::curmol->implicih = implicit ? 1 : 0;
    if (implicit) hx::core::implhall();
    hx::core::fefromchg();
}

}  // namespace hxtest
