// A client stand-in for the launcher tests: starts both players (the argv echo helper in their
// place), prints their process ids, then ends normally ("quit") or is killed outright ("crash").
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "gifts/gift_show_launcher.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::string helper = argv[1];
  std::string mode = argv[2];
  {
    gifts::GiftShowLauncher launcher({helper, helper}, [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    gifts::GiftShowFacts facts;
    facts.senderName = "a";
    facts.receiverName = "b";
    facts.count = 520;
    facts.inCatalogue = true;
    facts.giftPicturePath = "/nowhere/rose.png";
    facts.effectFilePath = "/nowhere/rose.json";
    launcher.onGiftShown(facts, true);
    while (launcher.effectSlot().handled() < 1 || launcher.cardSlot().handled() < 1)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::printf("%d %d\n", launcher.effectSlot().runningPid(), launcher.cardSlot().runningPid());
    std::fflush(stdout);
    if (mode == "crash") raise(SIGKILL);
  }
  return 0;
}
