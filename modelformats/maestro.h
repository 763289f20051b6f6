// What the Maestro writer and reader share: the column keys of the atom and
// bond blocks, and the file head written once per process.
#pragma once

namespace hx::modelformats {

// 1 while the Maestro file head is still to be written: the first Maestro
// record of the process writes it, over all engine calls.
inline int maehead = 1;

// Column keys of the atom block in the order written; the first is the
// comment line naming the index column.
inline constexpr const char *maeatomkeys[] = {
    "# First column is atom index #", "i_m_mmod_type",   "r_m_x_coord",          "r_m_y_coord",
    "r_m_z_coord",                    "i_m_residue_number", "s_m_insertion_code", "s_m_mmod_res",
    "s_m_chain_name",                 "i_m_color",       "r_m_charge1",          "r_m_charge2",
    "s_m_pdb_residue_name",           "s_m_pdb_atom_name", "s_m_grow_name",      "i_m_atomic_number",
    "i_m_formal_charge",              "s_m_atom_name",
};
// Column keys of the bond block, the same way.
inline constexpr const char *maebondkeys[] = {"# First column is bond index #", "i_m_from", "i_m_to", "i_m_order"};

}  // namespace hx::modelformats
