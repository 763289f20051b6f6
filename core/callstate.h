// State of the engine call that the layers below the record loop read: the
// call count, the version data and the per-call switches of the record loop
// and the writers.
#pragma once

namespace hx {

inline int ncalls = 0;  // engine calls since the process started

// Version data.
inline float version = 0.0f;
inline int build = 0;
inline char versdate[16] = {};
inline char verstext[48] = {};

// Per-call switches.
inline int origbuf = 1;
inline int failbuf = 0;
inline int mdlname = 0;
inline int mdlpass = 1;
inline int sybtermon = 0, wenergy = 0, flexxsyb = 0;
inline int modified = 0;        // structure no longer matches the buffered input lines
inline char progline[96] = {};  // program line of the SD and RD writers
inline unsigned long ludirec = 0;  // records read in this call, for the PDB writer's record labels
inline unsigned long cifentry = 0; // CIF entries written in this call, for block names unique in its output

}  // namespace hx
