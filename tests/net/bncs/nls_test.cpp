#include "net/bncs/nls.h"

#include <openssl/bn.h>

#include <gtest/gtest.h>

using namespace bncs;

namespace {

std::span<const std::uint8_t, 32> first32(const Bytes& b, std::size_t at = 0) {
    return std::span<const std::uint8_t, 32>(b.data() + at, 32);
}

const Value32 kN = [] {
    // N as 32 little-endian bytes.
    const char* hex = "F8FF1A8B619918032186B68CA092B5557E976C78C73212D91216F6658523C787";
    Value32 v{};
    for (int i = 0; i < 32; ++i)
        v[std::size_t(31 - i)] = std::uint8_t(std::stoul(std::string(hex + 2 * i, 2), nullptr, 16));
    return v;
}();

} // namespace

TEST(Nls, AccountCreationAndLogonAgreeWithTheServerSide) {
    auto creator = nls_init("Player", "Secret");
    ASSERT_TRUE(creator);
    const Bytes create = nls_account_create(*creator);
    ASSERT_EQ(create.size(), 32 + 32 + 6 + 1u);
    EXPECT_EQ(std::string(create.begin() + 64, create.end()), std::string("PLAYER\0", 7));
    const Value32 v = nls_make_verifier("player", "SECRET", first32(create));
    EXPECT_TRUE(std::equal(v.begin(), v.end(), create.begin() + 32)) << "names are upper-cased";

    // A later logon with the stored salt and verifier.
    auto server = NlsServer::create("PLAYER", first32(create), first32(create, 32));
    ASSERT_TRUE(server);
    auto client = nls_init("player", "secret");
    ASSERT_TRUE(client);
    const Value32 B = server->B();
    const auto M1 = nls_get_M1(*client, B, server->salt());
    ASSERT_TRUE(M1);
    const auto M2 = server->verifyM1(nls_get_A(*client), *M1);
    ASSERT_TRUE(M2);
    EXPECT_TRUE(nls_check_M2(*client, *M2));

    auto wrong = nls_init("player", "guess");
    ASSERT_TRUE(wrong);
    const auto badM1 = nls_get_M1(*wrong, B, server->salt());
    ASSERT_TRUE(badM1);
    EXPECT_FALSE(server->verifyM1(nls_get_A(*wrong), *badM1));
}

TEST(Nls, EachLogonDrawsANewPrivateValue) {
    auto one = nls_init("a", "b");
    auto two = nls_init("a", "b");
    ASSERT_TRUE(one && two);
    EXPECT_NE(nls_get_A(*one), nls_get_A(*two));
}

TEST(Nls, ServerValuesThatAreMultiplesOfNAreRefused) {
    auto client = nls_init("user", "pass");
    ASSERT_TRUE(client);
    const Value32 salt{};
    const Value32 zero{};
    for (const Value32& B : {zero, kN}) {
        EXPECT_FALSE(nls_get_M1(*client, B, salt));
        EXPECT_FALSE(client->sessionSecret(B, salt));
    }
    std::array<std::uint8_t, 20> anyM2{};
    EXPECT_FALSE(nls_check_M2(*client, anyM2)) << "no proof is expected before a good M1";

    const Value32 v = nls_make_verifier("user", "pass", salt);
    auto server = NlsServer::create("user", salt, v);
    ASSERT_TRUE(server);
    const std::array<std::uint8_t, 20> anyM1{};
    for (const Value32& A : {zero, kN})
        EXPECT_FALSE(server->verifyM1(A, anyM1)) << "A = 0 would log on without the password";
}

TEST(Nls, ValuesWithLeadingZeroBytesKeepTheirFullWidth) {
    // a = 0 gives A = 1: 31 zero bytes after the first.
    const Value32 a{};
    auto client = NlsClient::createWithPrivateKey("u", "p", a);
    ASSERT_TRUE(client);
    Value32 one{};
    one[0] = 1;
    EXPECT_EQ(client->A(), one);
    EXPECT_EQ(client->accountLogon().size(), 32 + 2u);
}
