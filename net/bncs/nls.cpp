#include "net/bncs/nls.h"

#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace bncs {

namespace {

struct BnDeleter {
    void operator()(BIGNUM* bn) const { BN_clear_free(bn); }
};
struct CtxDeleter {
    void operator()(BN_CTX* ctx) const { BN_CTX_free(ctx); }
};
using Bn = std::unique_ptr<BIGNUM, BnDeleter>;
using Ctx = std::unique_ptr<BN_CTX, CtxDeleter>;

Bn newBn() {
    Bn bn(BN_new());
    if (!bn) throw std::bad_alloc();
    return bn;
}

Ctx newCtx() {
    Ctx ctx(BN_CTX_new());
    if (!ctx) throw std::bad_alloc();
    return ctx;
}

Bn fromLe(std::span<const std::uint8_t> bytes) {
    Bn bn(BN_lebin2bn(bytes.data(), int(bytes.size()), nullptr));
    if (!bn) throw std::bad_alloc();
    return bn;
}

// Always the full 32 bytes: a value with leading zero bytes is zero-padded, never
// written short.
Value32 toLe32(const BIGNUM* bn) {
    Value32 out{};
    BN_bn2lebinpad(bn, out.data(), int(out.size()));
    return out;
}

const BIGNUM* modulusN() {
    static const Bn n = [] {
        BIGNUM* bn = nullptr;
        BN_hex2bn(&bn, "F8FF1A8B619918032186B68CA092B5557E976C78C73212D91216F6658523C787");
        return Bn(bn);
    }();
    return n.get();
}

constexpr std::uint8_t kGenerator = 0x2F;

const BIGNUM* generator() {
    static const Bn g = [] {
        Bn bn = newBn();
        BN_set_word(bn.get(), kGenerator);
        return bn;
    }();
    return g.get();
}

std::string upperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

// u: the first four bytes of SHA1(B), read big-endian.
Bn scramblerU(std::span<const std::uint8_t, 32> B) {
    const Digest h = sha1(B);
    Bn u = newBn();
    const std::uint32_t value =
        std::uint32_t(h[0]) << 24 | std::uint32_t(h[1]) << 16 | std::uint32_t(h[2]) << 8 | h[3];
    BN_set_word(u.get(), value);
    return u;
}

// K interleaves the hashes of S's even-index and odd-index bytes.
SessionKey interleavedKey(const Value32& s) {
    std::uint8_t even[16], odd[16];
    for (int i = 0; i < 16; ++i) {
        even[i] = s[std::size_t(2 * i)];
        odd[i] = s[std::size_t(2 * i + 1)];
    }
    const Digest he = sha1(even), ho = sha1(odd);
    SessionKey k{};
    for (int i = 0; i < 20; ++i) {
        k[std::size_t(2 * i)] = he[std::size_t(i)];
        k[std::size_t(2 * i + 1)] = ho[std::size_t(i)];
    }
    return k;
}

Digest proofM1(std::string_view username, std::span<const std::uint8_t> salt,
               std::span<const std::uint8_t> A, std::span<const std::uint8_t> B,
               const SessionKey& K) {
    Bytes input;
    append(input, nlsConstantI());
    append(input, sha1(username));
    append(input, salt);
    append(input, A);
    append(input, B);
    append(input, K);
    return sha1(input);
}

Digest proofM2(std::span<const std::uint8_t> A, const Digest& M1, const SessionKey& K) {
    Bytes input;
    append(input, A);
    append(input, M1);
    append(input, K);
    return sha1(input);
}

Digest userPassHash(const std::string& username, std::string_view password) {
    std::string text = username + ':' + upperAscii(password);
    const Digest h = sha1(text);
    OPENSSL_cleanse(text.data(), text.size());
    return h;
}

Digest computeX(const Digest& userPass, std::span<const std::uint8_t, 32> salt) {
    Bytes input(salt.begin(), salt.end());
    append(input, userPass);
    return sha1(input);
}

Value32 computeVerifier(const Digest& x) {
    Ctx ctx = newCtx();
    Bn v = newBn();
    BN_mod_exp(v.get(), generator(), fromLe(x).get(), modulusN(), ctx.get());
    return toLe32(v.get());
}

// A uniformly random value in [0, N), as a private exponent.
Bn randomBelowN() {
    Bn r = newBn();
    if (BN_priv_rand_range(r.get(), modulusN()) != 1) return nullptr;
    return r;
}

} // namespace

Digest nlsConstantI() {
    const std::uint8_t g = kGenerator;
    const Digest hg = sha1(std::span(&g, 1));
    const Digest hn = sha1(toLe32(modulusN()));
    Digest i{};
    for (std::size_t k = 0; k < i.size(); ++k)
        i[k] = hg[k] ^ hn[k];
    return i;
}

// Client ------------------------------------------------------------------------------

struct NlsClient::Numbers {
    Bn a;
    Value32 A{};
};

NlsClient::NlsClient(std::string username, const Digest& userPass, std::unique_ptr<Numbers> numbers)
    : m_username(std::move(username)), m_userPassHash(userPass), m_numbers(std::move(numbers)) {}

NlsClient::~NlsClient() {
    OPENSSL_cleanse(m_userPassHash.data(), m_userPassHash.size());
}

std::unique_ptr<NlsClient> NlsClient::create(std::string_view username, std::string_view password) {
    Bn a = randomBelowN();
    if (!a) return nullptr;
    Value32 aBytes = toLe32(a.get());
    auto client = createWithPrivateKey(username, password, aBytes);
    OPENSSL_cleanse(aBytes.data(), aBytes.size());
    return client;
}

std::unique_ptr<NlsClient> NlsClient::createWithPrivateKey(std::string_view username,
                                                           std::string_view password,
                                                           std::span<const std::uint8_t> a) {
    auto numbers = std::make_unique<Numbers>();
    numbers->a = fromLe(a);
    Ctx ctx = newCtx();
    Bn A = newBn();
    BN_mod_exp(A.get(), generator(), numbers->a.get(), modulusN(), ctx.get());
    numbers->A = toLe32(A.get());
    std::string user = upperAscii(username);
    const Digest up = userPassHash(user, password);
    return std::unique_ptr<NlsClient>(new NlsClient(std::move(user), up, std::move(numbers)));
}

Value32 NlsClient::A() const {
    return m_numbers->A;
}

Digest NlsClient::privateX(std::span<const std::uint8_t, 32> salt) const {
    return computeX(m_userPassHash, salt);
}

Value32 NlsClient::verifier(std::span<const std::uint8_t, 32> salt) const {
    return computeVerifier(privateX(salt));
}

Bytes NlsClient::accountLogon() const {
    Bytes out(m_numbers->A.begin(), m_numbers->A.end());
    out.insert(out.end(), m_username.begin(), m_username.end());
    out.push_back(0);
    return out;
}

Bytes NlsClient::accountCreate() const {
    Value32 salt{};
    if (RAND_bytes(salt.data(), int(salt.size())) != 1) return {};
    Bytes out(salt.begin(), salt.end());
    append(out, verifier(salt));
    out.insert(out.end(), m_username.begin(), m_username.end());
    out.push_back(0);
    return out;
}

std::optional<Value32> NlsClient::sessionSecret(std::span<const std::uint8_t, 32> B,
                                                std::span<const std::uint8_t, 32> salt) const {
    Ctx ctx = newCtx();
    const Bn b = fromLe(B);
    Bn reduced = newBn();
    BN_nnmod(reduced.get(), b.get(), modulusN(), ctx.get());
    if (BN_is_zero(reduced.get())) return std::nullopt;

    const Bn x = fromLe(privateX(salt));
    const Bn v = fromLe(verifier(salt));
    const Bn u = scramblerU(B);

    Bn base = newBn();
    BN_mod_sub(base.get(), b.get(), v.get(), modulusN(), ctx.get());
    Bn exponent = newBn();
    BN_mul(exponent.get(), u.get(), x.get(), ctx.get());
    BN_add(exponent.get(), exponent.get(), m_numbers->a.get());
    Bn s = newBn();
    BN_mod_exp(s.get(), base.get(), exponent.get(), modulusN(), ctx.get());
    return toLe32(s.get());
}

std::optional<SessionKey> NlsClient::sessionKey(std::span<const std::uint8_t, 32> B,
                                                std::span<const std::uint8_t, 32> salt) const {
    const auto s = sessionSecret(B, salt);
    if (!s) return std::nullopt;
    return interleavedKey(*s);
}

std::optional<Digest> NlsClient::M1(std::span<const std::uint8_t, 32> B,
                                    std::span<const std::uint8_t, 32> salt) {
    m_expectedM2.reset();
    const auto k = sessionKey(B, salt);
    if (!k) return std::nullopt;
    const Digest m1 = proofM1(m_username, salt, m_numbers->A, B, *k);
    m_expectedM2 = proofM2(m_numbers->A, m1, *k);
    return m1;
}

bool NlsClient::checkM2(std::span<const std::uint8_t, 20> M2) const {
    return m_expectedM2 && CRYPTO_memcmp(m_expectedM2->data(), M2.data(), M2.size()) == 0;
}

// Server ------------------------------------------------------------------------------

struct NlsServer::Numbers {
    Bn b;
    Bn v;
    Value32 B{};
};

NlsServer::NlsServer(std::string username, const Value32& salt, std::unique_ptr<Numbers> numbers)
    : m_username(std::move(username)), m_salt(salt), m_numbers(std::move(numbers)) {}

NlsServer::~NlsServer() = default;

std::unique_ptr<NlsServer> NlsServer::create(std::string_view username,
                                             std::span<const std::uint8_t, 32> salt,
                                             std::span<const std::uint8_t, 32> verifier) {
    Bn b = randomBelowN();
    if (!b) return nullptr;
    Value32 bBytes = toLe32(b.get());
    auto server = createWithPrivateKey(username, salt, verifier, bBytes);
    OPENSSL_cleanse(bBytes.data(), bBytes.size());
    return server;
}

std::unique_ptr<NlsServer>
NlsServer::createWithPrivateKey(std::string_view username, std::span<const std::uint8_t, 32> salt,
                                std::span<const std::uint8_t, 32> verifier,
                                std::span<const std::uint8_t> b) {
    auto numbers = std::make_unique<Numbers>();
    numbers->b = fromLe(b);
    numbers->v = fromLe(verifier);
    Ctx ctx = newCtx();
    Bn gb = newBn();
    BN_mod_exp(gb.get(), generator(), numbers->b.get(), modulusN(), ctx.get());
    Bn B = newBn();
    BN_mod_add(B.get(), numbers->v.get(), gb.get(), modulusN(), ctx.get());
    numbers->B = toLe32(B.get());
    Value32 s{};
    std::copy(salt.begin(), salt.end(), s.begin());
    return std::unique_ptr<NlsServer>(new NlsServer(upperAscii(username), s, std::move(numbers)));
}

Value32 NlsServer::B() const {
    return m_numbers->B;
}

std::optional<Value32> NlsServer::sessionSecret(std::span<const std::uint8_t, 32> A) const {
    Ctx ctx = newCtx();
    const Bn a = fromLe(A);
    Bn reduced = newBn();
    BN_nnmod(reduced.get(), a.get(), modulusN(), ctx.get());
    if (BN_is_zero(reduced.get())) return std::nullopt;
    const Bn u = scramblerU(m_numbers->B);
    Bn vu = newBn();
    BN_mod_exp(vu.get(), m_numbers->v.get(), u.get(), modulusN(), ctx.get());
    Bn base = newBn();
    BN_mod_mul(base.get(), reduced.get(), vu.get(), modulusN(), ctx.get());
    Bn s = newBn();
    BN_mod_exp(s.get(), base.get(), m_numbers->b.get(), modulusN(), ctx.get());
    return toLe32(s.get());
}

std::optional<Digest> NlsServer::verifyM1(std::span<const std::uint8_t, 32> A,
                                          std::span<const std::uint8_t, 20> M1) const {
    const auto s = sessionSecret(A);
    if (!s) return std::nullopt;
    const SessionKey k = interleavedKey(*s);
    const Digest expected = proofM1(m_username, m_salt, A, m_numbers->B, k);
    if (CRYPTO_memcmp(expected.data(), M1.data(), M1.size()) != 0) return std::nullopt;
    return proofM2(A, expected, k);
}

// Classic calls -------------------------------------------------------------------------

Value32 nls_make_verifier(std::string_view username, std::string_view password,
                          std::span<const std::uint8_t, 32> salt) {
    return computeVerifier(computeX(userPassHash(upperAscii(username), password), salt));
}

std::unique_ptr<NlsClient> nls_init(std::string_view username, std::string_view password) {
    return NlsClient::create(username, password);
}

Value32 nls_get_A(const NlsClient& nls) {
    return nls.A();
}

Value32 nls_get_v(const NlsClient& nls, std::span<const std::uint8_t, 32> salt) {
    return nls.verifier(salt);
}

Bytes nls_account_logon(const NlsClient& nls) {
    return nls.accountLogon();
}

Bytes nls_account_create(const NlsClient& nls) {
    return nls.accountCreate();
}

std::optional<Digest> nls_get_M1(NlsClient& nls, std::span<const std::uint8_t, 32> B,
                                 std::span<const std::uint8_t, 32> salt) {
    return nls.M1(B, salt);
}

bool nls_check_M2(const NlsClient& nls, std::span<const std::uint8_t, 20> M2) {
    return nls.checkM2(M2);
}

} // namespace bncs
