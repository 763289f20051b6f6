// CTX writer: the block writers of the current record, the block header line,
// the program stamp line and the date texts that several writers print.
#pragma once

#include "core/linbuf.h"

namespace hx::formats {

constexpr int histlinelen = 160;
constexpr int datetimelen = 24;
constexpr int shortdatelen = 12;

// Program stamp line (room for histlinelen characters).
void histline(char *buf);
// "dd. mm. yyyy hh:mm" of the local time now.
void datetime(char *buf);
// "yy-mm-dd" of the local date.
void shortdate(char *buf);

// Block header " /NAME        n1   n2".
void wctxhdr(const char *block, int n1, int n2);

// One block of the current record each, written when its condition holds.
void wctxhist();   // HISTORY with a fresh stamp line only
void wctxid();     // IDENT
void wctxname();   // NAME
void wctxmol();    // MOLECULS
void wctxatom();   // ATOMS
void wctxbond();   // BONDS
void wctxalab();   // ALABEL
void wctxanam();   // ANAME
void wctxblab();   // BLABEL
void wctxiso();    // ISOTOPE
void wctxprop();   // ATOPROP with the formal charges
void wctxster();   // STEREO
void wctxhgeo();   // HIGEOM
void wctxcoo();    // 3DCOORD
void wctxgrt(const char *line1, const char *line2);  // GRTEXT

// CTX record of curmol with the HMO bond densities (BONPROP) to the trace
// file, when the trace switches x and f are on.
void wctxhmo();

// While alive, output lines go to the trace file (CTX dumps of the trace).
class trcout {
public:
    trcout() : saved_(bputs) { bputs = ftputs; }
    ~trcout() { bputs = saved_; }
    trcout(const trcout &) = delete;
    trcout &operator=(const trcout &) = delete;

private:
    bputs_t saved_;
};

}  // namespace hx::formats
