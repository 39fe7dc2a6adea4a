/*
 * Records SIGTERM or SIGINT in a flag that the handler only sets and stopRequested only reads, so
 * the program can poll for a clean stop.
 */
#include "stop_signal.h"

#include <csignal>

namespace roomcli {

namespace {

volatile std::sig_atomic_t stop = 0;

extern "C" void onStopSignal(int) { stop = 1; }

}  // namespace

void installStopHandlers() {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

bool stopRequested() { return stop != 0; }

}  // namespace roomcli
