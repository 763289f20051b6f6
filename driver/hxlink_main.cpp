// The hxlink command: the host-link driver, which a host program starts as a
// child process to run the engine over its standard streams.
//
//     hxlink -l <count> <infile>    records of infile to the host
//     hxlink -s <count> <outfile>   records from the host to outfile
#include "core/memory.h"
#include "driver/hostlink.h"
#include "driver/stdstreams.h"

int main(int argc, char **argv)
{
    // The driver's own texts run out of memory as the engine's do: said and
    // ended, never taken for the end of the input.
    hx::installnewhandler();
    // A closed standard stream must not be taken by the file the driver
    // writes or by the engine's trace file.
    if (!hx::driver::guardstd()) hx::driver::hlerror();
    hx::driver::hlargs a;
    if (!hx::driver::hlparse(argc, argv, a)) hx::driver::hlerror();
    return a.mode == 'l' ? hx::driver::hlimport(a.file, a.limit) : hx::driver::hlexport(a.file);
}
