// The internal-coordinate tables and their hand-over to freework.
#include "builder/ictables.h"

#include "core/workarrays.h"

namespace hx {

std::vector<blrow> bltab;
int nbl = 0;
std::vector<barow> batab;
int nba = 0;
std::vector<tarow> tatab;
int nta = 0;
unsigned tatabgen = 0;

void freeictab()
{
    // The counts go with their tables, so that no loop over a count reads
    // a freed table.
    bltab.clear();
    nbl = 0;
    batab.clear();
    nba = 0;
    tatab.clear();
    nta = 0;
    ++tatabgen;
}

namespace {

// Every user of the tables links this file, and so hands freework its part.
[[maybe_unused]] const bool handed = (freeichook = freeictab, true);

}  // namespace

}  // namespace hx
