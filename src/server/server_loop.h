#pragma once
// The network shell around the dispatcher: one MessageChannel per listening port (the hall
// port and the three room ports), a pump thread per channel that only moves deciphered
// messages into one queue, and the loop on the caller's thread that dispatches them,
// sends the answers from the port the peer talked to, and drives the transport's 500 ms
// step and the dispatcher's time-outs. Operator commands come in on the control socket's
// thread and are carried out on the loop's thread like any message.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

#include "net/message_channel.h"
#include "net/packet_cipher.h"
#include "server/control_socket.h"
#include "server/hall/profile_page.h"
#include "server/mic/media_gate.h"
#include "server/dispatcher.h"
#include "server/inbound_queue.h"
#include "server/hall/password_pool.h"

namespace server {

class ServerLoop {
 public:
  ServerLoop(const ServerConfig& config, Store& store, ServerLog& log,
             const net::PacketCipher& cipher);
  ~ServerLoop();
  ServerLoop(const ServerLoop&) = delete;
  ServerLoop& operator=(const ServerLoop&) = delete;

  // Binds every port and the operator's control socket when the configuration names one
  // (a socket that cannot be made is logged, not fatal); throws std::runtime_error (or the socket's exception) on failure.
  void start();
  // Runs on the caller's thread until `stop` turns true.
  void run(const std::atomic<bool>& stop);

  const Dispatcher& dispatcher() const { return dispatcher_; }
  // The personal-details page's port once started; 0 when the configuration names none.
  std::uint16_t profilePort() const { return profilePort_; }

 private:
  struct Listener {
    std::uint16_t port = 0;
    std::unique_ptr<net::MessageChannel> channel;
    std::thread pump;
  };
  struct ControlJob {
    ControlCommand command;
    std::promise<std::string> answer;
  };
  // Work another thread hands the loop (the personal-details page's reads and saves).
  struct LoopJob {
    std::function<void(Out&)> work;
    std::promise<void> done;
  };
  class PageAccounts;
  // Runs `work` on the loop's thread and waits for it; throws std::runtime_error when the
  // loop does not get to it in 5 s or is stopping, or what `work` threw.
  void runOnLoop(std::function<void(Out&)> work);
  void pump(Listener& listener);
  // On the control socket's thread: hands the command to the loop and waits for its answer.
  std::string runControl(const ControlCommand& command);
  // On the loop's thread.
  std::string carryOut(const ControlCommand& command);
  void sendAll(const std::vector<Datagram>& out);
  void shutdown();

  const ServerConfig& config_;
  Store& store_;
  ServerLog& log_;
  const net::PacketCipher& cipher_;
  // Guarded by lock_: what the pumps and the password workers hand the loop.
  std::mutex lock_;
  std::condition_variable arrived_;
  InboundQueue inbound_;
  bool passwordsDone_ = false;
  std::deque<std::shared_ptr<ControlJob>> controls_;
  std::deque<std::shared_ptr<LoopJob>> jobs_;
  Pbkdf2Hasher hasher_;
  PasswordPool passwords_;
  Dispatcher dispatcher_;
  std::vector<std::unique_ptr<Listener>> listeners_;
  std::unique_ptr<ControlSocket> control_;
  std::unique_ptr<MediaGate> mediaGate_;
  std::unique_ptr<PageAccounts> pageAccounts_;
  std::unique_ptr<ProfilePage> profilePage_;
  std::uint16_t profilePort_ = 0;
  std::atomic<bool> stopping_{false};
};

}  // namespace server
