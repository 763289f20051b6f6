// Program word, online help, manual page, version line and trace file.
#pragma once

#include <cstdio>
#include <string>

namespace hx::engine {

struct progdesc;
struct fmtdef;

inline char progname[256] = {};
inline char progdir[1024] = {};
inline const char *osword = "WinNT";
inline const char *machword = "IBM/PC";
inline FILE *trcfp = nullptr;  // the stream ioopen opened: trace file or stderr

void initprog(const char *progword);
void splitfn(std::string &name, std::string &dir, const char *path);
int ioopen();
std::string fmtlist(const fmtdef *registry);
int help(progdesc *pd, char which);
void manpage(progdesc *pd);

}  // namespace hx::engine
