// Every case of the known-answer file, computed with the original hashing library; the
// file may be replaced by a larger one of the same layout.
#include "testdata.h"

#include "net/bncs/cdkey.h"
#include "net/bncs/checkrevision.h"
#include "net/bncs/exeinfo.h"
#include "net/bncs/nls.h"
#include "net/bncs/passwordhash.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <span>

using namespace bncs;

namespace {

std::string bytesOf(const JsonValue& c, const char* hexKey, const char* textKey) {
    if (c.has(hexKey)) {
        const auto b = fromHex(c[hexKey].str());
        return std::string(b.begin(), b.end());
    }
    return c[textKey].str();
}

std::span<const std::uint8_t, 32> span32(const std::vector<std::uint8_t>& v) {
    EXPECT_EQ(v.size(), 32u);
    return std::span<const std::uint8_t, 32>(v.data(), 32);
}

// The characters outside the 26-character key alphabet: keys holding them are refused
// here, while the original library decodes them anyway.
bool outsideWar3Alphabet(const std::string& key) {
    for (char c : key)
        if (std::string_view("246789BCDEFGHJKMNPRTVWXYZ").find(char(std::toupper(c))) ==
            std::string_view::npos)
            return true;
    return false;
}

} // namespace

TEST(KnownAnswers, HashPassword) {
    for (const auto& c : knownAnswers()["hashPassword"].items()) {
        const std::string password = bytesOf(c, "password_hex", "password");
        SCOPED_TRACE(password);
        EXPECT_EQ(toHex(hashPassword(password)), c["hash"].str());
    }
}

TEST(KnownAnswers, DoubleHashPassword) {
    for (const auto& c : knownAnswers()["doubleHashPassword"].items()) {
        const std::string password = bytesOf(c, "password_hex", "password");
        SCOPED_TRACE(password);
        if (c.has("passwordHash")) {
            EXPECT_EQ(toHex(hashPassword(password)), c["passwordHash"].str());
        }
        EXPECT_EQ(
            toHex(doubleHashPassword(password, std::uint32_t(c["clientToken"].unsignedValue()),
                                     std::uint32_t(c["serverToken"].unsignedValue()))),
            c["hash"].str());
    }
}

TEST(KnownAnswers, CdKeys) {
    int checked = 0;
    for (const auto& [group, list] : knownAnswers()["cdkeys"].members()) {
        if (list.kind() != JsonValue::Kind::Array) continue;
        for (const auto& c : list.items()) {
            if (!c.has("key")) continue;
            const std::string key = c["key"].str();
            SCOPED_TRACE(group + ": " + key);
            auto decoder = kd_create(key);
            const bool rejectedByLibrary =
                group == "rejected" || (c.has("kd_create") && c["kd_create"].integer() == -1);
            const bool rejectedHere = key.size() == 26 && outsideWar3Alphabet(key);
            if (rejectedByLibrary || rejectedHere) {
                EXPECT_FALSE(decoder && kd_isValid(*decoder) == 1);
                ++checked;
                continue;
            }
            ASSERT_TRUE(decoder.has_value());
            EXPECT_EQ(kd_isValid(*decoder), 1);
            if (c.has("product")) {
                EXPECT_EQ(kd_product(*decoder), std::uint32_t(c["product"].unsignedValue()));
            }
            if (c.has("product_hex")) {
                EXPECT_EQ(kd_product(*decoder), std::uint32_t(c["product_hex"].unsignedValue()));
            }
            if (c.has("val1")) {
                EXPECT_EQ(kd_val1(*decoder), std::uint32_t(c["val1"].unsignedValue()));
            }
            if (c.has("kd_val2")) {
                EXPECT_EQ(kd_val2(*decoder), std::uint32_t(c["kd_val2"].unsignedValue()));
            }
            if (c.has("kd_val2Length")) {
                EXPECT_EQ(kd_val2Length(*decoder), c["kd_val2Length"].integer());
            }
            if (c.has("longVal2_hex")) {
                EXPECT_EQ(toHex(kd_longVal2(*decoder)), c["longVal2_hex"].str());
            }
            if (c.has("hashes")) {
                for (const auto& h : c["hashes"].items()) {
                    const std::size_t length =
                        kd_calculateHash(*decoder, std::uint32_t(h["clientToken"].unsignedValue()),
                                         std::uint32_t(h["serverToken"].unsignedValue()));
                    EXPECT_EQ(std::int64_t(length), h["kd_calculateHash"].integer());
                    EXPECT_EQ(toHex(kd_getHash(*decoder)), h["hash"].str());
                }
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 0) << "no key cases found in the data file";
}

TEST(KnownAnswers, NlsConstants) {
    const auto& k = knownAnswers()["nls"]["constants"];
    EXPECT_EQ(toHex(nlsConstantI()), k["I_raw"].str());
}

TEST(KnownAnswers, NlsLogon) {
    for (const auto& c : knownAnswers()["nls"]["logon"].items()) {
        const std::string user = c["username"].str(), pass = c["password"].str();
        SCOPED_TRACE(c["label"].str());
        const auto a = bigHexToLe(c["a_hex"].str(), 32);
        const auto salt = fromHex(c["salt"].str());
        const auto B = fromHex(c["B"].str());

        auto client = NlsClient::createWithPrivateKey(user, pass, a);
        ASSERT_TRUE(client);
        EXPECT_EQ(toHex(nls_get_A(*client)), c["A"].str());
        EXPECT_EQ(toHex(client->privateX(span32(salt))), c["x_le20"].str());
        EXPECT_EQ(toHex(nls_get_v(*client, span32(salt))), c["v"].str());
        EXPECT_EQ(toHex(nls_make_verifier(user, pass, span32(salt))), c["v"].str());
        EXPECT_EQ(toHex(nls_account_logon(*client)), c["account_logon"].str());

        const auto S = client->sessionSecret(span32(B), span32(salt));
        ASSERT_TRUE(S);
        EXPECT_EQ(toHex(*S), c["S"].str());
        EXPECT_EQ(toHex(*client->sessionKey(span32(B), span32(salt))), c["K"].str());

        const auto M1 = nls_get_M1(*client, span32(B), span32(salt));
        ASSERT_TRUE(M1);
        EXPECT_EQ(toHex(*M1), c["M1"].str());
        const auto M2 = fromHex(c["M2"].str());
        EXPECT_TRUE(nls_check_M2(*client, std::span<const std::uint8_t, 20>(M2.data(), 20)));
        auto wrong = M2;
        wrong[19] ^= 1;
        EXPECT_FALSE(nls_check_M2(*client, std::span<const std::uint8_t, 20>(wrong.data(), 20)));

        // The server side with the server's private value of the case.
        const auto b = bigHexToLe(c["b_server_hex"].str(), 32);
        const auto v = fromHex(c["v"].str());
        auto server = NlsServer::createWithPrivateKey(user, span32(salt), span32(v), b);
        ASSERT_TRUE(server);
        EXPECT_EQ(toHex(server->B()), c["B"].str());
        const auto A = fromHex(c["A"].str());
        EXPECT_EQ(toHex(*server->sessionSecret(span32(A))), c["S"].str());
        const auto serverM2 =
            server->verifyM1(span32(A), std::span<const std::uint8_t, 20>(M1->data(), 20));
        ASSERT_TRUE(serverM2);
        EXPECT_EQ(toHex(*serverM2), c["M2"].str());
    }
}

TEST(KnownAnswers, ExtractMpqNumber) {
    for (const auto& c : knownAnswers()["extractMPQNumber"].items()) {
        SCOPED_TRACE(c["name"].str());
        EXPECT_EQ(extractMPQNumber(c["name"].str()), c["result"].integer());
    }
}

TEST(KnownAnswers, CheckRevision) {
    const auto& cr = knownAnswers()["checkRevision"];
    for (const auto& f : cr["files"].items()) {
        const std::string bytes = readWholeFile(bncsDataPath(f["file"].str()));
        EXPECT_EQ(std::int64_t(bytes.size()), f["size"].integer()) << f["file"].str();
        EXPECT_EQ(toHex(sha1(bytes)), f["sha1"].str()) << f["file"].str();
    }
    auto filesOf = [](const JsonValue& c) {
        std::string list = c.has("files") ? c["files"].str() : "file1.bin,file2.bin,file3.bin";
        std::vector<std::string> paths;
        std::size_t start = 0;
        while (start <= list.size()) {
            std::size_t end = list.find(',', start);
            if (end == std::string::npos) end = list.size();
            paths.push_back(bncsDataPath("crev/" + list.substr(start, end - start)));
            start = end + 1;
        }
        return paths;
    };
    for (const char* group : {"cases", "errors"}) {
        if (!cr.has(group)) continue;
        for (const auto& c : cr[group].items()) {
            SCOPED_TRACE(c["formula"].str() + " mpq " + std::to_string(c["mpq"].integer()));
            std::string error;
            const auto result =
                checkRevision(c["formula"].str(), filesOf(c), int(c["mpq"].integer()), &error);
            if (c["return"].integer() == 0) {
                EXPECT_FALSE(result);
                EXPECT_FALSE(error.empty());
            } else {
                ASSERT_TRUE(result) << error;
                EXPECT_EQ(*result, std::uint32_t(c["checksum"].unsignedValue()));
            }
        }
    }
}

TEST(KnownAnswers, ExeInfo) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bncs-exeinfo-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const auto& c : knownAnswers()["getExeInfo"]["cases"].items()) {
        SCOPED_TRACE(c["label"].str());
        // A copy, so its modification time can be set as the case needs.
        const std::filesystem::path source = bncsDataPath(c["file"].str());
        const std::filesystem::path copy = dir / source.filename();
        std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing);
        const struct timespec times[2] = {{time_t(c["mtime_unix_utc"].integer()), 0},
                                          {time_t(c["mtime_unix_utc"].integer()), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, copy.c_str(), times, 0), 0);

        const auto info = getExeInfo(copy.string(), ExePlatform(c["platform"].integer()));
        ASSERT_TRUE(info);
        const std::int64_t fullLength = c["return"].integer();
        if (fullLength == 0) {
            EXPECT_FALSE(info->hasVersion);
            continue;
        }
        EXPECT_EQ(std::int64_t(info->text.size()), fullLength);
        const std::size_t shown = std::size_t(c["exe_info_size"].integer()) - 1;
        EXPECT_EQ(info->text.substr(0, shown), c["exe_info"].str());
        if (c.has("version")) {
            EXPECT_TRUE(info->hasVersion);
            EXPECT_EQ(info->version, std::uint32_t(c["version"].unsignedValue()));
        }
    }
    std::filesystem::remove_all(dir);
}
