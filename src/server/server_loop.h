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
#include <future>
#include <memory>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

#include "net/message_channel.h"
#include "net/packet_cipher.h"
#include "server/control_socket.h"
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
  Pbkdf2Hasher hasher_;
  PasswordPool passwords_;
  Dispatcher dispatcher_;
  std::vector<std::unique_ptr<Listener>> listeners_;
  std::unique_ptr<ControlSocket> control_;
  std::unique_ptr<MediaGate> mediaGate_;
  std::atomic<bool> stopping_{false};
};

}  // namespace server
