// MDL SD and RD files: the input lines of the current record as the reader
// stored them, and the parts of the reader and writer that work on them.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/linbuf.h"
#include "formats/fieldtext.h"

namespace hx::formats {

// One stored list: a run of lines of the input-record buffer recbuf, each
// line as read, its line end included.
struct mdllist {
    bool read = false;  // the list was read for this record
    int first = 0;      // its first line in recbuf
    int count = 0;
    std::string &line(int i) const { return recbuf[static_cast<size_t>(first + i)]; }
};

// The stored lines of the current record, valid until the next record is read.
struct mdlstore {
    mdllist header;    // name line, program line, comment line
    mdllist counts;    // the counts line
    mdllist atoms;     // the atom lines in input order
    mdllist bonds;     // the bond lines
    mdllist trailing;  // SD: up to "$$$$"; RD: up to "M  END"
    mdllist rdhead;    // RD: the lines that opened the record, up to "$MFMT"
    mdllist rddata;    // RD: the lines after the molfile
    int call = -1;               // engine call in which the record was read
    int natin = 0;               // atoms read
    int fixedcols = 0;           // every atom line has its coordinates in columns 1-30
    std::vector<int> atline;     // [1..nat]: line 1..natin of atom i in atoms
};
inline mdlstore mdlrec;

constexpr int mdlmaxpat = 50000;  // lines kept of a list read to a pattern
constexpr int mdlnerr = 26;       // rows of the reader's error table
constexpr int mdlnprop = 999;     // property-count field of the counts line

// Error table of the reader: counts for the whole process.
struct mdlerrrow {
    const char *text;
    unsigned long count;
    int firstonly;
};
extern mdlerrrow mdlerrtab[mdlnerr];
inline unsigned long mdlrecno = 0;   // records read by either reader (process)
inline unsigned long mdllineno = 0;  // input lines consumed in this engine call
inline int mdlerrany = 0;            // the reader met some error (process)
// 1 while the RD file head is still to be written: the first RD record of
// the process written afresh writes it, over all engine calls.
inline int mdlrdhead = 1;

// Whole-line record markers.
bool issdend(const std::string &line);   // "$$$$" alone (as the reader keeps a record's end)
bool ismend(const std::string &line);    // "M  END"
bool isrdstart(const std::string &line); // line that opens an RD record
bool isrdkey(const std::string &line);   // any RD file keyword line

// The end of an SD record, line by line. Text after "$$$$" does not keep the
// record open (a record that ran on would take every later record in as
// data lines); only inside a data item's value, from its ">" line to the
// blank line after it, is a line that begins with "$$$$" a value, and only
// "$$$$" alone ends the record there. One per record.
struct sdterm {
    bool invalue = false;
    bool ends(std::string_view line);
    // What ends would say of the line, without taking it in.
    bool wouldend(std::string_view line) const;
};

// Reader parts.
mdllist rmdllines(int n);  // n >= 0 lines; -1 trailing, -2 RD head, -3 RD data
int sdfskip(int keep);
int rdfhead();
int rdfnext(int keep);
int rmdlhead();
int mdlcounts();
int rmdlatom();
int rmdlbond();
void mdlprops();
void rmdlchg(const std::string &line);
void rmdliso(const std::string &line);
void rmdlrad(const std::string &line);
void mdlapol(const std::string &line);
int mdlfinish();
void apotorgrp();
void addrgrp(int atom, int n);
int mdlparity(int atom, int parity);
// The reference atoms of an MDL parity at atom: its one explicit hydrogen h
// (0 when none) and its two lowest-numbered other neighbours q < r; false
// when the atom carries none (two or more hydrogens, fewer than three ligands).
bool mdlparrefs(int atom, int &h, int &q, int &r);
void mdlcistr();
int cistrans(int a, int b);
void clrcistr();
std::string numfield(const std::string &text);
int mdlresult();
void rmdlerr(int no);
void rmdlsum();

// Sorts a few atom numbers ascending.
inline void sortsmall(int *v, int n)
{
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && v[j - 1] > v[j]; --j) std::swap(v[j - 1], v[j]);
}

// Writer parts.
void wmdlhead();
void mdlprog(char *buf, size_t size);
void mdlcnts();
void wmdlatom();
void wmdlbond();
void wmdlchg();
void wmdliso();
void wmdlrad();
void mdlapo();
void mdlend();
void wmdllines(const mdllist &list, int trailing);
void mdlhdr2();
void mdlcnt2();
void mdlcoor2();
void mdlbst2();
void mdlprep();
void mdlmodel();
void mdlterm();
int mdlpar(int atom, int s);

}  // namespace hx::formats
