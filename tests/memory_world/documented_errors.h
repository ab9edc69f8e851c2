// The error numbers of docs/errors.tsv, the one list of them, for every
// test program that must know what the shell prints: each found by its
// key, never by the words of its meaning, so that rewording a meaning
// changes no verdict; and the number for each errno, from
// tests/errno_numbers.tsv, which the rows of injected faults read too.
#ifndef TARNWICK_TESTS_MEMORY_WORLD_DOCUMENTED_ERRORS_H
#define TARNWICK_TESTS_MEMORY_WORLD_DOCUMENTED_ERRORS_H

#include <cstdint>
#include <string>

// The number of the key; a key the list does not have stops the program,
// naming it.
std::uint32_t documented_error(const std::string& key);

// The number the stand-in must give for a call that failed with this errno.
std::uint32_t errno_number(int error);

#endif
