// What a process holds at a quiet moment, for the long-day benchmark: resident memory
// split into its kinds, the allocator's view of its heap, and the live QObjects and
// widgets. Silent unless VEROLT_MEMORY_CENSUS is set in the environment, so a test can
// call it at the end of every run and cost nothing in the suite. With the value
// "classes" it also lists, per class, how many more or fewer objects live than at the
// previous report: a class whose count climbs with every day is a leak. With "trim" it
// hands the heap's free memory back to the system before measuring, to tell what
// fragmentation holds from what is still in use.
#pragma once

#include <QString>

namespace MemoryCensus {

// Prints one line "census <label> key=value ..." on standard output (and the class
// changes after it); does nothing unless the environment asks for it.
void report(const QString &label);

} // namespace MemoryCensus
