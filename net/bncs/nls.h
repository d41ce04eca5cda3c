#pragma once

#include "net/bncs/bytes.h"
#include "net/bncs/sha1.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The NLS account logon of Warcraft III (an SRP variant): N and g are fixed, every
// 32-byte value (A, B, v, S, salt) crosses the wire as a little-endian number, and the
// user name and password are upper-cased (ASCII only) before they are hashed.
namespace bncs {

using Value32 = std::array<std::uint8_t, 32>;
using SessionKey = std::array<std::uint8_t, 40>;

// The client's side of one logon: a random private value a, its public value A, and the
// proofs. Release is the destructor (the classic nls_free).
class NlsClient {
public:
    // Nothing when no random private value can be drawn.
    static std::unique_ptr<NlsClient> create(std::string_view username, std::string_view password);
    // With a chosen private value a (32 bytes, little-endian), for known-answer checks.
    static std::unique_ptr<NlsClient> createWithPrivateKey(std::string_view username,
                                                           std::string_view password,
                                                           std::span<const std::uint8_t> a);
    ~NlsClient();
    NlsClient(const NlsClient&) = delete;
    NlsClient& operator=(const NlsClient&) = delete;

    const std::string& username() const { return m_username; }
    Value32 A() const;
    // x = SHA1(salt | SHA1(USER ":" PASSWORD)), 20 bytes read as a little-endian number.
    Digest privateX(std::span<const std::uint8_t, 32> salt) const;
    // v = g^x mod N: what the server keeps instead of the password.
    Value32 verifier(std::span<const std::uint8_t, 32> salt) const;

    // Body of SID_AUTH_ACCOUNTLOGON: A, the upper-cased user name, 0x00.
    Bytes accountLogon() const;
    // Body of SID_AUTH_ACCOUNTCREATE: a new random salt, the verifier for it, the
    // upper-cased user name, 0x00. Empty when no random salt can be drawn.
    Bytes accountCreate() const;

    // The shared secret S and session key K for the server's B. Nothing when B is a
    // multiple of N: such a B would make the secret independent of the password.
    std::optional<Value32> sessionSecret(std::span<const std::uint8_t, 32> B,
                                         std::span<const std::uint8_t, 32> salt) const;
    std::optional<SessionKey> sessionKey(std::span<const std::uint8_t, 32> B,
                                         std::span<const std::uint8_t, 32> salt) const;
    // The client proof M1 for the server's B and salt; remembers the server proof M2
    // that checkM2 then expects. Nothing when B is refused (see sessionSecret).
    std::optional<Digest> M1(std::span<const std::uint8_t, 32> B,
                             std::span<const std::uint8_t, 32> salt);
    // Whether the server's proof matches the one expected after M1(); false before.
    bool checkM2(std::span<const std::uint8_t, 20> M2) const;

private:
    struct Numbers;
    NlsClient(std::string username, const Digest& userPassHash, std::unique_ptr<Numbers> numbers);

    std::string m_username;
    Digest m_userPassHash; // SHA1(USER ":" PASSWORD); the password itself is not kept
    std::unique_ptr<Numbers> m_numbers;
    std::optional<Digest> m_expectedM2;
};

// The server's side of one logon, as a test server needs it.
class NlsServer {
public:
    // Nothing when no random private value can be drawn.
    static std::unique_ptr<NlsServer> create(std::string_view username,
                                             std::span<const std::uint8_t, 32> salt,
                                             std::span<const std::uint8_t, 32> verifier);
    // With a chosen private value b (32 bytes, little-endian), for known-answer checks.
    static std::unique_ptr<NlsServer>
    createWithPrivateKey(std::string_view username, std::span<const std::uint8_t, 32> salt,
                         std::span<const std::uint8_t, 32> verifier,
                         std::span<const std::uint8_t> b);
    ~NlsServer();
    NlsServer(const NlsServer&) = delete;
    NlsServer& operator=(const NlsServer&) = delete;

    // B = (v + g^b) mod N.
    Value32 B() const;
    const Value32& salt() const { return m_salt; }
    // S = (A * v^u)^b mod N; nothing when A is a multiple of N (which would let a client
    // log on without the password).
    std::optional<Value32> sessionSecret(std::span<const std::uint8_t, 32> A) const;
    // Checks the client's A and proof M1; gives the server proof M2 when they match.
    std::optional<Digest> verifyM1(std::span<const std::uint8_t, 32> A,
                                   std::span<const std::uint8_t, 20> M1) const;

private:
    struct Numbers;
    NlsServer(std::string username, const Value32& salt, std::unique_ptr<Numbers> numbers);

    std::string m_username;
    Value32 m_salt;
    std::unique_ptr<Numbers> m_numbers;
};

// The verifier a server stores for an account, for a chosen salt.
Value32 nls_make_verifier(std::string_view username, std::string_view password,
                          std::span<const std::uint8_t, 32> salt);

// The classic calls, with RAII in place of nls_free.
std::unique_ptr<NlsClient> nls_init(std::string_view username, std::string_view password);
Value32 nls_get_A(const NlsClient& nls);
Value32 nls_get_v(const NlsClient& nls, std::span<const std::uint8_t, 32> salt);
Bytes nls_account_logon(const NlsClient& nls);
Bytes nls_account_create(const NlsClient& nls);
std::optional<Digest> nls_get_M1(NlsClient& nls, std::span<const std::uint8_t, 32> B,
                                 std::span<const std::uint8_t, 32> salt);
bool nls_check_M2(const NlsClient& nls, std::span<const std::uint8_t, 20> M2);

// I = SHA1(g) xor SHA1(N), the constant that opens M1.
Digest nlsConstantI();

} // namespace bncs
