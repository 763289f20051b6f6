// The program word and where the program runs: its name, the directory of
// its executable and the platform words of the program stamp.
#pragma once

#include <string>

namespace hx::core {

inline char progname[256] = {};
inline char progdir[1024] = {};
inline const char *osword = "WinNT";
inline const char *machword = "IBM/PC";

// Program name from the program word (base name up to its first '.'), the
// executable's directory, and the trace streams set to standard error.
void initprog(const char *progword);
// Base name up to its first '.' and the directory part of path.
void splitfn(std::string &name, std::string &dir, const char *path);

}  // namespace hx::core
