/*
 * Creates, clears, copies, joins and frees molecule records, and resets the current molecule with
 * the arrays kept beside it. Creation goes through initmol, duplication through newmol and
 * copymol, and appending to an empty record is a plain copy. Between records, resetmol first lets
 * freecur drop curmol with its ring and bond lists, then clears coordinates, work arrays, texts
 * and energy.
 */
#include "core/mol.h"

#include <algorithm>
#include <cstring>

#include "core/callstate.h"
#include "core/workarrays.h"

namespace hx::core {

mol *newmol(int n)
{
    if (n < 0) n = 0;
    mol *m = new mol;
    m->atoms.resize(static_cast<size_t>(n) + 1);
    // initmol clears as many atoms as nat says and then sets nat to 0, so the caller receives an
    // empty record with room for n + 1 atoms and has to set nat itself.
    m->nat = n;
    initmol(m);
    return m;
}

mol *initmol(mol *m)
{
    int n = m->nat;
    // nat may exceed the room; the cap keeps the memset inside the vector.
    if (n > m->room()) n = m->room();
    if (n > 0) std::memset(m->atoms.data(), 0, sizeof(atom) * static_cast<size_t>(n));
    m->ident[0] = '\0';
    m->name[0] = '\0';
    m->nat = 0;
    m->nfrag = 0;
    m->implicih = 0;
    m->intypset = 0;
    m->ffirst.clear();
    m->flast.clear();
    return m;
}

void copymol(mol *dst, const mol *src)
{
    if (dst == src) return;
    // A record too small for the copy grows rather than overrunning.
    if (dst->room() < src->nat) dst->atoms.resize(static_cast<size_t>(src->nat) + 1);
    dst->nat = src->nat;
    dst->implicih = src->implicih;
    std::memcpy(dst->ident, src->ident, sizeof dst->ident);
    std::memcpy(dst->name, src->name, sizeof dst->name);
    dst->nfrag = src->nfrag;
    dst->intypset = src->intypset;
    if (src->nat > 0)
        std::memcpy(dst->atoms.data(), src->atoms.data(), sizeof(atom) * static_cast<size_t>(src->nat));
    if (src->nfrag > 0) {
        dst->ffirst = src->ffirst;
        dst->flast = src->flast;
    } else {
        dst->ffirst.clear();
        dst->flast.clear();
    }
}

mol *dupmol(const mol *m)
{
    mol *d = newmol(m->nat);
    copymol(d, m);
    return d;
}

void appendmol(mol *dst, const mol *src)
{
    if (dst->nat == 0) {
        copymol(dst, src);
        return;
    }
    const int k = dst->nat;
    if (dst->room() < k + src->nat) dst->atoms.resize(static_cast<size_t>(k + src->nat) + 1);
    for (int i = 0; i < src->nat; ++i) {
        atom a = src->atoms[static_cast<size_t>(i)];
        for (int j = 0; j < maxnb; ++j) {
            // Atom numbers move up by the atoms already in dst: with k = 10, neighbour 3 becomes
            // 13. A 0 marks an empty slot and has to stay 0.
            if (a.nb[j] != 0) a.nb[j] += k;
            // The ligand order has meaning only beside a stereo descriptor, so it is left alone
            // when st is 0.
            if (a.st != 0 && a.lig[j] != 0) a.lig[j] += k;
        }
        dst->atoms[static_cast<size_t>(k + i)] = a;
    }
    dst->nat = k + src->nat;
    // The bounds grow in place: appending fragment after fragment stays
    // linear in the number of fragments.
    dst->ffirst.resize(static_cast<size_t>(std::max(dst->nfrag, 0)));
    dst->flast.resize(static_cast<size_t>(std::max(dst->nfrag, 0)));
    for (int f = 0; f < src->nfrag; ++f) {
        // The resize above leaves exactly nfrag bounds, so the new ones follow directly. With k =
        // 10, a fragment of atoms 1..4 becomes 11..14.
        dst->ffirst.push_back(src->ffirst[static_cast<size_t>(f)] + k);
        dst->flast.push_back(src->flast[static_cast<size_t>(f)] + k);
    }
    dst->nfrag += src->nfrag;
}

void freemol(mol *m)
{
    delete m;
}

void freecur()
{
    freemol(curmol);
    // With curmol null, isatom answers false for every number and a second freecur deletes
    // nothing.
    curmol = nullptr;
    rings.clear();
    nring = 0;
    bonds.clear();
    nbond = 0;
}

void resetmol()
{
    freecur();
    xy.clear();
    xyz.clear();
    freework();
    modified = 0;
    // A reader that has no such texts, or a record written without its
    // conformations, must not carry those of the record before.
    grtext[0][0] = grtext[1][0] = '\0';
    energy = 0.0;
}

}  // namespace hx::core

namespace hx {

void freework()
{
    geotyp.clear();
    crad.clear();
    npi.clear();
    picontr.clear();
    pinum.clear();
    blfirst.clear();
    bafirst.clear();
    // The hook is optional and is called only when one has been set.
    if (freeichook != nullptr) freeichook();
    stertab.clear();
    stertri.clear();
    bondtyp.clear();
    hmobo.clear();
    hashcp.clear();
    taaux.clear();
    tdist.clear();
}

}  // namespace hx
