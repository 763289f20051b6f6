// Ring templates: named torsion patterns of rings of 3 to 9 atoms with their
// cost, the hybridisation fingerprint (gamma) of the rings they fit, and
// their symmetry variants. Loaded once per process, from the built-in table
// or from rings.ctx, and shared by every later record.
#pragma once

#include <cstdio>

#include "data/ringtmpl.h"

namespace hx::ringconf {

constexpr int tmplidmax = 24;  // longest identifier

// One symmetry variant of a template: its torsions (first size entries used)
// and the hash of their codes. The variants of a template form a list in
// order of generation; each hash occurs once in it.
struct tahnode {
    int ta[maxtmplring];
    int hash;
    tahnode *next;
};

// A loaded template. stars counts the leading '*' of ident: a starred
// template is a distortion of its twin, the template whose identifier has
// one star less; hashes heads its variant list, the template itself first.
struct tmpl {
    int size;
    int ta[maxtmplring];
    int energy;
    int gamma;
    char ident[tmplidmax + 4];
    int stars;
    tmpl *twin;
    tahnode *hashes;
};

// The loaded templates, in table or file order.
extern tmpl *tmpls;
extern int ntmpl;

void cptmpl();                    // load the built-in templates
int rctxtmpl(const char *fname);  // load rings.ctx: number of templates, 0 on failure
void freetmpl();                  // release the loaded templates: none are loaded

void tmplhash(tmpl &t);   // variant list of a built-in template
void tmplhashf(tmpl &t);  // variant list of a template read from the file
void tmplstar();          // stars of every template
void tmpltwin();          // twin of every template

// Code of torsion t (whole degrees, -180..180) in a ring of n atoms.
int tacode(int t, int n);
// Hash of the cyclic code sequence k[0..n-1].
int tahash(const int *k, int n);
// On torsions ta and their codes k together: rotate by one place (the last
// entry to the front), reverse, negate the torsions and recompute the codes.
void tarot(int *ta, int *k, int n);
void tarev(int *ta, int *k, int n);
void taneg(int *ta, int *k, int n);

// Reads the version line that follows " /VERSION" in rings.ctx and prints it.
void rtmplver(const char *fname, FILE *fp);

}  // namespace hx::ringconf
