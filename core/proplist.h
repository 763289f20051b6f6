// The record's property list: named per-atom values read with the record
// (CTX ATOPROP blocks, SYBYL partial charges). The newest node is at the head.
#pragma once

#include <forward_list>
#include <vector>

namespace hx {

struct propnode {
    char pname[21] = "Unknown";  // first description line as read, line end included
    char punit[21] = "[?]";      // second description line
    char pdesc[82] = {};         // third description line
    int ptype = 0;               // 0 none (values skipped), 1 integer, 2 real
    char pkey[24] = {};          // key of the value block, e.g. "ACHARGE", "QSYBYL"
    int pcount = 0;              // number of values
    std::vector<int> pint;       // the values when ptype is 1
    std::vector<double> preal;   // the values when ptype is 2
};

// Readers put a new node at the head (proplist.emplace_front()); texts longer
// than a field are cut to the field's width less one. Freed by freexl whenever
// the structure changes.
inline std::forward_list<propnode> proplist;

}  // namespace hx
