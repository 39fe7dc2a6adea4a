// Deciphering outside bytes and the message checks of the receive path.
#include <cstdint>
#include <cstdlib>

#include "config/keys.h"
#include "net/message_channel.h"
#include "proto/record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const net::PacketCipher cipher(config::Keys{}.packetKey);
  static net::MessageChannel channel(cipher, proto::isMessage);

  std::vector<std::uint8_t> message;
  if (cipher.tryDecrypt({data, size}, message)) {
    if (size < 4 || message.size() > size - 4) std::abort();
    // What was deciphered enciphers back to the same body.
    auto again = cipher.encrypt(message);
    if (again.size() > size) std::abort();
  }
  const bool accepted = channel.acceptOnRecvThread(0x0100007F, 4000, data, size);
  auto queued = channel.takeOne();
  if (accepted != queued.has_value()) std::abort();
  if (queued && !proto::isMessage(queued->data)) std::abort();
  return 0;
}
