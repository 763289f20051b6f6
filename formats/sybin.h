// What the SYBYL MOL and MOL2 readers share: line texts, the scan of free-
// format items, record markers and the partial charges kept with a record.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace hx::formats {

// Length of a line without its line end ("\n" or "\r\n").
size_t sybbody(const std::string &l);
// 1 when the line holds nothing but white space.
bool sybblank(const std::string &l);
// 1 when s upper-cased equals upper (which is given in upper case).
bool sybupeq(std::string_view s, std::string_view upper);
// The integer at the start of a text as atoi reads it (0 when none), held
// to the int range; wide, when given, tells whether the number lies beyond
// it.
int sybatoi(std::string_view s, bool *wide = nullptr);
// A finite real number that fills the text from its start; false when none.
bool sybreal(std::string_view s, double &v);

// A MOL2 record line "@<TRIPOS>name", the marker case-blind, on a line of
// its own (trailing blanks allowed).
bool istripos(const std::string &l, std::string_view name);

// Free-format items of a line as a formatted scan takes them: white space
// skipped before each item, a number read as far as it goes.
struct sybscan {
    const char *p, *end;
    explicit sybscan(const std::string &l) : p(l.data()), end(l.data() + l.size()) {}
    // An int item; false when there is none or no int holds it.
    bool integer(int &v);
    // 1: an int item; 0: none; -1: a number that no int holds (passed over).
    int item(int &v);
    // 1: a real item, a finite number; 0: none; -1: a number that is none
    // ("nan", "inf") or that no double holds (passed over).
    int number(double &v);
    bool word(std::string_view &w);
};

// What perceive does for curmol (bond list, implicit hydrogens, free
// electrons), keeping its ring list and ring flags: the normalisation
// changes bond orders, charges and aromatic flags, never which atoms are
// bonded, so the rings found before it stay those of the molecule.
void sybperceive();
// The atoms of curmol whose formal charge the input states (the MOL2 record
// UNITY_ATOM_ATTR), 1 at the atom number; empty when it states none. The
// normalisation leaves these charges as they are and fits the bonds and
// charges of the groups it sets up around them.
extern std::vector<char> sybgiven;
bool sybfixed(int a);

// Phosphorus with four connections and four bonds: a phosphonium cation.
void sybpchg();
// The partial charges of the record moved with its atoms after reordcoo put
// the atoms of each fragment together (each atom's label holds its old place).
void sybreorderq();

}  // namespace hx::formats
