// Support for formats whose reader or writer is not built yet: they are
// registered and documented like every other, but refuse their records.
#pragma once

namespace hx::formats {

// 1 when the named format's reader (input 1) or writer (input 0) is not built yet.
int fmtpending(const char *name, int input);

// Stand-in reader: consumes the rest of the input as one unusable record.
int pendingread();

// Stand-in writer, put in the writer slot by the set-up of a format whose
// writer is not built yet: refuses every model (the set-up has said why).
void pendingwrite(int flag);

}  // namespace hx::formats
