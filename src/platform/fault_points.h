// Points at which a test can make a run fail or stop: every file operation of the DOS file
// system calls fault_point() first. In a build with the TORVA_FAULT_POINTS option, the
// environment chooses what happens at the Nth call of the process:
//   TORVA_FAULT_AT=N       the call to act on (1 is the first file operation)
//   TORVA_FAULT_CODE=C     the DOS code that operation fails with (default 5), or "kill": the
//                          process stops there with SIGKILL, as at a power cut
//   TORVA_FAULT_TALLY=F    the number of file operations the process made is written to F when
//                          it ends normally, so that a test knows how far to walk
//   TORVA_SLOW_BLOCK_MS=N  each block of a long step that reports its progress (a
//                          conversion's block of records, a copy's block of bytes, a file put
//                          in place) waits N ms first, as on a slow disk, so that a test
//                          sees the progress line
// In every other build fault_point() and slow_block() do nothing.
#pragma once

namespace torva::platform {

// 0 to go on; otherwise the DOS code the file operation is to fail with.
int fault_point();

// The wait of TORVA_SLOW_BLOCK_MS, before one block of a long step.
void slow_block();

// Whether this build honours the variables above.
bool fault_points_enabled();

} // namespace torva::platform
