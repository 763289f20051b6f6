// What the tests of the modelling formats share: a 3D record, and the check
// of written models by the peers (tests/modelformats/model_peers.py).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/support/pyscript.h"

namespace hxtest {

// Ethanol in 3D with its hydrogens as an SD record of that name.
std::string ethanol3d(const std::string &name);

// Ethanol in MOL2 with the atom names given (C1 C2 O3 H4 .. H9 by default).
std::string ethanolnamed(std::vector<std::string> names);

// Ethanol in MOL with blanks in its name columns.
std::string ethanolunnamed();

// One MOL2 record "waters" of n water molecules in 3D on a grid 3 A apart,
// 20 by 20 in a layer.
std::string watergrid(int n);

// The statistics line of a message text ("<n> record(s) read, <k> converted").
std::string counts(const std::string &msg);

// Holds models written in format (pdb, mae, mmod) against the SD records of
// the same models; returns the checker's report and its exit status.
// Runs a checker script (a path below the source tree's top, with its first
// arguments) on an SD text and a text of models written in one format, both
// given to it as files (models.sdf, models.<ext>); returns its report and
// exit status.
std::string checkwith(const std::string &script, const std::string &ext, const std::string &sd,
                      const std::string &models, int &status);

// Runs a checker script (a path below the source tree's top) with a folder
// of the files given (name, text) as its argument; returns its report and
// exit status.
std::string checkfolder(const std::string &script, const std::vector<std::pair<std::string, std::string>> &files,
                        int &status);

std::string peercheck(const std::string &format, const std::string &sd, const std::string &models, int &status);

}  // namespace hxtest
