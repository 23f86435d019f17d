// A stable sort of a C array through a compare function, as the record
// grid sorts its rows. Any thread.
#pragma once

// Sorts count elements of size bytes at base: ascending order of compare
// (which gives <0, 0 or >0 for two element pointers) with ascending
// non-zero, descending with zero. Elements that compare equal keep their
// order. Fewer than two elements are left alone. Takes (count + 2) links
// and a copy of the array for the call; raises std::bad_alloc when there
// is no room for them.
void ListMergeSort(void* base, unsigned count, unsigned size, int (*compare)(const void*, const void*),
                   int ascending);
