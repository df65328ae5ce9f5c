#pragma once
// The ways a program is asked to end from outside: SIGTERM (the session ending, kill),
// SIGINT (Ctrl+C) and SIGHUP (the terminal gone). Whatever is typing keys must stop and
// let go of them before the process ends, or the X server keeps them held.

// Installs handlers for SIGTERM, SIGINT and SIGHUP. Each stops the key sequences of every
// thread at once (they let go of their keys at their next event), records the signal
// and, when `notifyFd` is a descriptor, writes one byte to it so that an event loop can
// react. Calls from several places replace the descriptor.
void CatchEndSignals(int notifyFd = -1);

// The last end signal received since CatchEndSignals, 0 for none.
int EndSignalReceived();

// Waits until the sequence being typed has let go of its keys (a few seconds at most)
// and ends the process as `signal` would have, by its default action.
[[noreturn]] void EndAsSignalled(int signal);
