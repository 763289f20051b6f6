// The schedule of the pseudo force field: block-diagonal Newton and
// conjugate-gradient runs in turn, and the trace table of energies.
#include <cmath>
#include <vector>

#include "builder/pathtools.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/trace.h"
#include "perception/ringperception.h"
#include "rings/minimisers.h"
#include "rings/pseudoff_state.h"

namespace hx::ringconf {

using namespace pff;

namespace {

constexpr int manyterms = 150;       // above this many terms the tolerance is relaxed
constexpr double epsfew = 0.0001, epsmany = 0.001;
constexpr double enough = 1e-12;     // an energy this low needs no further run
constexpr double maxmove = 0.25;     // largest move of an atom per Newton step
constexpr int startnewton = 5, startcg = 5, newtonit = 50, cycleit = 30;
constexpr int countedcycles = 3, maxcycles = 6;
constexpr double shake = 0.1;
constexpr int torsionringmax = 9;

// The counts are read from st.en, not taken from the lists. rgeoener leaves them alone, so they
// hold from the set-up on.
int nterms()
{
    const rgeoenergy &e = st.en;
    return e.ndist + e.nplan + e.ntors + e.nvdw;
}

// Euclidean length of the gradient of the chosen groups. rgeograd uses the term values cached by
// the last energy evaluation, so rgeoener must have run at the present st.x first, as rgeoprt
// does.
double gnorm(int groups)
{
    std::vector<double> g(st.x.size(), 0.0);
    rgeograd(g, groups);
    double s = 0.0;
    for (double v : g) s += v * v;
    return std::sqrt(s);
}

// rgeohess reads what rgeogat stores for an atom (dV, d2, d14, cur), so for each atom the gradient
// has to be taken before the second derivatives.
double blkrun(int maxit, double eps)
{
    return blkdiag(
        st.n, st.x, [](std::span<const double> x) { return rgeoener(x); }, rgeogat, rgeohess, maxit, eps, maxmove);
}

int cgrun(int maxit, double eps)
{
    return fletcher(3 * st.n, st.x, [](std::span<double> g) { return rgeofg(g); }, maxit, eps);
}

void energynow(double e)
{
    if (trace.p) tprintf("      Energy now %10.4f\n", e);
}

}  // namespace

void rgeoprt()
{
    rgeoener(st.x);
    const rgeoenergy &e = st.en;
    tprintf("INFORMATION rgeo(): Pseudo Force Field Energies\n");
    tprintf("                           (energy, gnorm, count)\n");
    tprintf(" %9.4f %9.4f %4d   TOTAL ENERGY\n", e.total, gnorm(gall), nterms());
    tprintf(" %9.4f %9.4f %4d   COMPRESS + BENDING\n", e.dist, gnorm(gdist), e.ndist);
    tprintf(" %9.4f %9.4f %4d   PLANAR\n", e.plan, gnorm(gplan), e.nplan);
    tprintf(" %9.4f %9.4f %4d   TORSION 4-%d RINGS/CUMULENES\n", e.tors, gnorm(gtors), e.ntors, torsionringmax);
    tprintf(" %9.4f %9.4f %4d   VANDERWAALS\n", e.vdw, gnorm(gvdw), e.nvdw);
    tprintf("Optimization time: %d sec\n", perception::elapsec(1));
}

// Refines the coordinates of curmol in place. A nonzero flag adds a short Newton run at the start
// and a setvdw call after each late conjugate-gradient cycle.
void rgeo(int flag)
{
    // Reseeding on every call makes the random shakes below repeatable for the same seed.
    builder::fseed(builder::randseed);
    rgeoset(flag);
    if (st.n < 1) return;
    if (trace.p) {
        tprintf("\nINFORMATION rgeo(): Starting with %d interactions\n", nterms());
        tprintf("   Initial energy %10.4f\n", rgeoener(st.x));
        perception::elapsec(0);
        rgeoprt();
    }
    // 150 terms still get 0.0001; 151 get 0.001.
    const double eps = nterms() > manyterms ? epsmany : epsfew;

    if (flag) {
        if (trace.p) tprintf("   Starting the initial matrix optimization to avoid problems\n");
        blkrun(startnewton, eps);
        energynow(rgeoener(st.x));
    }
    double e = rgeoener(st.x);
    int result = 0;
    if (e > enough) {
        if (trace.p) tprintf("   Starting the initial Fletcher/Reeves optimization\n");
        cgrun(startcg, eps);
        e = rgeoener(st.x);
        energynow(e);
    }
    if (e > enough) {
        if (trace.p) tprintf("   Starting the block diagonal matrix optimization\n");
        result = blkrun(newtonit, eps);
        if (!result && trace.p) tprintf("WARNING rgeo(): Block diagonal optimization has not reached convergence\n");
        e = rgeoener(st.x);
    }
    // Also reached when the energy was low enough to skip the Newton run, as result is then still
    // 0; the loop test on e ends it at once.
    if (!result) {
        if (trace.p) tprintf("   Starting Fletcher/Reeves optimization to improve convergence\n");
        energynow(e);
        int counted = 0, run = 0;
        // Two limits: three counted cycles or six runs in all. Return codes uphill, maxit and then
        // three others end after five runs; if no run counts, the sixth is the last.
        while (counted < countedcycles && run < maxcycles && e > enough) {
            const int code = cgrun(cycleit, eps);
            ++run;
            e = rgeoener(st.x);
            if (trace.p) tprintf("         CYCLE %d (ret %d, energy %.6f)\n", counted, code, e);
            // Only these two codes shake the atoms. The uphill and maxit codes just use up a run.
            if (code == fr_runaway || code == fr_nocubic)
                for (double &c : st.x) c += (builder::frand() - 0.5) * shake;
            const bool counts = code != fr_uphill && code != fr_runaway && code != fr_nocubic && code != fr_maxit;
            if (flag) setvdw();
            if (counts) ++counted;
            // Evaluated again because the shake moves st.x and so outdates both e and the cached
            // term values.
            e = rgeoener(st.x);
        }
    }
    if (trace.p) rgeoprt();

    // Copy back before rgeofree. xyz is only ever enlarged here, so entries beyond the st.n atoms
    // stay as they are.
    const size_t n = static_cast<size_t>(st.n);
    if (xyz.size() < n) xyz.resize(n, vec3{0.0, 0.0, 0.0});
    for (size_t i = 0; i < n; ++i)
        for (size_t c = 0; c < 3; ++c) xyz[i][c] = st.x[3 * i + c];
    rgeofree();
}

}  // namespace hx::ringconf
