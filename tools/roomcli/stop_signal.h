#pragma once
// SIGTERM and SIGINT ask roomcli to leave its room cleanly instead of dying inside it.

namespace roomcli {

void installStopHandlers();
bool stopRequested();

}  // namespace roomcli
