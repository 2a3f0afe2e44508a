#pragma once
// SIGINT and SIGTERM as a clean stop: the handler only records the signal; the frame loops look at it
// between frames, so the current frame ends, the trace and the output are complete and flushed, and
// the program exits 128 + the signal's number.
namespace bb {

void catchStopSignals();
// The signal that asked for a stop, 0 while none did.
int stopSignal();
// Says on stderr which signal stopped the run and returns the exit code for it.
int reportStop();

}  // namespace bb
