// SMILES parser: turns one SMILES into the current molecule, and the parts it
// is made of. The record reader rsmiles is declared in formats/formats.h.
#pragma once

#include <string_view>
#include <vector>

namespace hx::formats {

// Bond type codes of the parser; 4 to 7 make a single bond.
constexpr int smnobond = 0;  // "."
constexpr int smsingle = 1;  // "-"
constexpr int smdouble = 2;  // "="
constexpr int smtriple = 3;  // "#"
constexpr int smarom = 4;    // ":"
constexpr int smnone = 5;    // no symbol written
constexpr int smup = 6;      // "/"
constexpr int smdown = 7;    // "\"

// Token kinds, for the rules on ring labels.
constexpr int smknone = 0, smkatom = 1, smkbond = 2, smkring = 3, smkbranch = 4, smkcurly = 5;

// Chirality classes; -1 stands for the plain "@" and "@@" marks.
constexpr int smclplain = -1, smclal = 2, smclth = 4, smcltb = 5, smcloh = 6, smclsp = 7, smclqp = 8;

// The organic subset: symbol, element code and the valences tried in order.
struct smiorganic_t {
    char sym[3];
    int code;
    int vals[3];
    int nval;
};
constexpr smiorganic_t smiorganic[] = {
    {"Cl", 17, {1}, 1}, {"Br", 35, {1}, 1}, {"B", 5, {3}, 1},     {"C", 6, {4}, 1},
    {"N", 7, {3}, 1},   {"O", 8, {2}, 1},   {"P", 15, {3, 5}, 2}, {"S", 16, {2, 4, 6}, 3},
    {"F", 9, {1}, 1},   {"I", 53, {1}, 1},
};

// Deepest branch nesting accepted; deeper input is refused as error 3.
constexpr int smimaxdepth = 256;

// An open ring label: the atom that opened it, the label number, the bond
// type written at the opening (smnone when none) and the label's column.
struct smiring_t {
    int atom, label, type, col;
};

// A chirality mark of a bracket atom.
struct smichir_t {
    int atom, cls, num;
};

// State of the SMILES being parsed.
struct smistate {
    std::string_view whole;        // the whole SMILES
    std::vector<int> colt;         // column of each atom's symbol, index = atom number (0 unused)
    std::vector<int> parmatch;     // position of the ")" matching each "(", -1 when none
    int depth = 0;                 // branch depth
    int arom = 0;                  // aromatic atoms present
    int ezwarned = 0;              // warning 8 given in this SMILES
    std::vector<smiring_t> open;   // open ring labels in the order they were opened
    std::vector<smichir_t> chir;   // chirality records, oldest first
};

inline smistate smi;

// 2: curmol replaced by the parsed SMILES; 1: failure (message printed).
int smilesct(std::string_view text);

// Grammar. Each routine that reads a token returns the characters it consumed,
// 0 when the position holds no such token, -1 after printing an error.
int smiparse(std::string_view text, int prev);
int smiatom(std::string_view text, int pos, int prev, int type, int bracket);
int smibrack(std::string_view text, int pos, int prev, int type);
int smicharge(std::string_view text, int pos, int a);
int smihcnt(std::string_view text, int pos, int a);
int smichiral(std::string_view text, int pos, int end, int a);
int smibond(char c);  // bond type of a bond symbol, -1 for other characters
int smiring(std::string_view text, int pos, int a, int type, int kind);
int smiopen(int a, int label, int type, int col);
int smiclose(int label, smiring_t &rec);
int smiringbd(const smiring_t &rec, int a, int type, int atclose);
int smibranch(std::string_view text, int pos, int prev);
int smicurly(std::string_view text, int pos, int a);
int smiexph(int a);

// Post-processing of the parsed connection table.
int smipost(std::string_view text);
void smiapo();
int smistereo();
int smiez();
void smiimph();
void smin5();
void smiarchk();
void smiclean();
int isallene(int a);
int nhydro(int a);

// Messages: the text, the (sub)string and a caret under the column.
void smierr(std::string_view text, int col, int n);
void smiwarn(std::string_view text, int col, int n);

// Lists and tables of the parse.
void smipushst(int a, int cls, int num);
void smifreest();
void smifree();

// Message texts by number.
extern const char *const smierrtext[23];
extern const char *const smiwarntext[10];

}  // namespace hx::formats
