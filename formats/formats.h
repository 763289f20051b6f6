// Entry points of the core readers and writers, installed in the reader and
// writer slots by the format set-ups.
#pragma once

namespace hx::formats {

int rmdl(int process, int ctxpass);    // MDL SD file
int rrdf(int process, int ctxpass);    // MDL RD file
int rsmiles(int process, int ctxpass); // SMILES
int rsyb2(int process, int ctxpass);   // SYBYL MOL2
int rsyb(int process, int ctxpass);    // SYBYL MOL
int rctx3d(int process, int ctxpass);  // CTX

void wmdl(int flag);   // MDL SD file
void wrdf(int flag);   // MDL RD file
void wsyb(int flag);   // SYBYL MOL
void wsyb2(int flag);  // SYBYL MOL2
void wctx(int flag);   // CTX

}  // namespace hx::formats
