/*
 * Issues and redeems single-use form tokens under one mutex. tokens_ maps each token to its grant,
 * issue time and order, and byOrder_ maps that order back to the token, so the first entry of
 * byOrder_ is always the oldest token still held. Both issue and take first drop expired tokens
 * from the oldest end; issue then evicts the oldest until a new one fits.
 */
#include "server/hall/form_tokens.h"

#include <array>
#include <cctype>

#include "base/hex.h"
#include "server/hall/password_hash.h"

namespace server {

FormTokens::FormTokens(std::uint32_t lifetimeMs, std::size_t capacity)
    : lifetimeMs_(lifetimeMs), capacity_(capacity == 0 ? 1 : capacity) {}

std::string FormTokens::issue(const FormGrant& grant, base::TickMs now) {
  std::array<std::uint8_t, 16> raw{};
  randomBytes(raw.data(), raw.size());
  std::string token = base::bytesToHex(std::string(raw.begin(), raw.end()));
  for (char& c : token) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::lock_guard guard(lock_);
  dropExpired(now);
  while (tokens_.size() >= capacity_) {
    auto oldest = byOrder_.begin();
    tokens_.erase(oldest->second);
    byOrder_.erase(oldest);
  }
  const std::uint64_t order = next_++;
  tokens_[token] = Entry{grant, now, order};
  byOrder_[order] = token;
  return token;
}

std::optional<FormGrant> FormTokens::take(const std::string& token, base::TickMs now) {
  std::lock_guard guard(lock_);
  dropExpired(now);
  auto it = tokens_.find(token);
  if (it == tokens_.end()) return std::nullopt;
  FormGrant grant = std::move(it->second.grant);
  byOrder_.erase(it->second.order);
  tokens_.erase(it);
  return grant;
}

std::size_t FormTokens::size() const {
  std::lock_guard guard(lock_);
  return tokens_.size();
}

void FormTokens::dropExpired(base::TickMs now) {
  while (!byOrder_.empty()) {
    auto oldest = tokens_.find(byOrder_.begin()->second);
    // The scan stops at the first token still younger than the lifetime; a token exactly
    // lifetimeMs old counts as expired.
    if (base::elapsedMs(now, oldest->second.issued) < lifetimeMs_) break;
    tokens_.erase(oldest);
    byOrder_.erase(byOrder_.begin());
  }
}

}  // namespace server
