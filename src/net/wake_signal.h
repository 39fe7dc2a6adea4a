#pragma once
// A readable file descriptor that tells the owner's thread something is waiting for it: an
// eventfd any thread may raise and the owner clears before it looks. The programs watch it
// with a QSocketNotifier, roomcli with poll(), so a received message is handled when it
// arrives rather than on the next timer tick.

namespace net {

class WakeSignal {
 public:
  WakeSignal();
  ~WakeSignal();
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;

  // Readable while raised; -1 when the system gave no eventfd (the owner then polls on its
  // timer, as before).
  int fd() const { return fd_; }
  // Any thread; raising a raised signal changes nothing.
  void raise() const;
  // The owner, before it takes what is waiting: anything raised afterwards wakes it again.
  void clear() const;
  // Whether the signal is raised now (without clearing it).
  bool raised() const;

 private:
  int fd_ = -1;
};

}  // namespace net
