// SYBYL atom types: the type table that the MOL and MOL2 readers and writers
// and the geometry types of typed input share.
#pragma once

namespace hx::formats {

struct sybtype {
    const char *key;   // table key
    int code;          // type code; 100..109 are classes, not real types
    const char *name;  // MOL2 name
    int element;       // element code
    int charged;       // 1 for a charged type
    int geom;          // geometry type of input atoms of this type, 0 none
};

constexpr int nsybtab = 47;
extern const sybtype sybtab[nsybtab];

}  // namespace hx::formats
