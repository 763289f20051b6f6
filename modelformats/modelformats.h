// Entry points of the readers and writers for modelling programs.
#pragma once

namespace hx::modelformats {

int rmmod(int process, int ctxpass);  // MacroModel
int rmae(int process, int ctxpass);   // Maestro

void wpdb(int flag);
// Three-character record label of the Ludi variant of the PDB writer for the
// r-th record of a call, in a buffer that the next call overwrites.
const char *ludilab(unsigned long r);
void wmmod(int flag);
void wmae(int flag);
void wxtop(int flag);
void wxpar(int flag);
void wodb(int flag);
void wdic2(int flag);  // CIF monomer library
void wdic(int flag);   // PROTIN dictionary
void wdyana(int flag);

}  // namespace hx::modelformats
