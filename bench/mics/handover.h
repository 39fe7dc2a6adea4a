#pragma once
// The hand-over run of bench_mics: public mics changing hands under watchers, through
// RoomServer and nginx-rtmp, with the members headless in this process.

namespace bench {

struct HandoverOptions {
  double minutes = 10;
  int watchers = 50;
  int mics = 3;
  int holdMs = 2000;
};

// Runs it and prints the figures; the exit code tells whether the run could be set up.
int runHandover(const HandoverOptions& options);

}  // namespace bench
