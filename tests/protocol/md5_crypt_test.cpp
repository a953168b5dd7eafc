// MD5-crypt against results recorded from independent implementations and, natively, against the
// system's libcrypt live.
#include "protocol/md5_crypt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#ifndef _WIN32
#include <crypt.h>
#endif

namespace lumafort {
namespace {

constexpr char kCryptAlphabet[] =
    "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

struct Case {
    const char* password;
    const char* salt;
    const char* expected;
    bool libcryptAcceptsSalt;
};

// The expected texts were recorded from libcrypt's crypt() with the setting "$1$" followed by the
// salt as this client cuts it. libcrypt cuts differently in one place: it skips only the magic
// of the setting itself, so "$1$" + "$1$abc" would give it an empty salt; handing it the cut salt
// keeps it an independent oracle for the hash. It refuses salt bytes outside the crypt alphabet
// (its answer is "*0"); those two rows were recorded with "openssl passwd -1" instead.
const Case kCases[] = {
    {"", "", "$1$$qRPK7m23GJusamGpoGLby/", true},
    {"", "saltsalt", "$1$saltsalt$5Jhcit4zN9UlGiA0txPkO0", true},
    {"password", "", "$1$$I2o9Z7NcvQAKp7wyCTlia0", true},
    {"password", "saltsalt", "$1$saltsalt$qjXMvbEw8oaL.CzflDtaK/", true},
    {"password", "abcdefghijkl", "$1$abcdefgh$G//4keteveJp0qb8z2DxG/", true},
    {"password", "$1$abcdefghijk", "$1$abcdefgh$G//4keteveJp0qb8z2DxG/", true},
    {"password", "$1$abc$def", "$1$abc$BXBqpb9BZcZhXLgbee.0s/", true},
    {"password", "ab$cd", "$1$ab$oKsM6dtDD2L1bKowOBX.7.", true},
    {"password", "$abc", "$1$$I2o9Z7NcvQAKp7wyCTlia0", true},
    {"password", "$1$", "$1$$I2o9Z7NcvQAKp7wyCTlia0", true},
    {"password", "$1$saltsalt$qjXMvbEw8oaL.CzflDtaK/", "$1$saltsalt$qjXMvbEw8oaL.CzflDtaK/", true},
    {"abcdefghijklmno", "Zz9./", "$1$Zz9./$6Syzm5z.k.Y96tlA6Y4IR0", true},
    {"abcdefghijklmnop", "Zz9./", "$1$Zz9./$n28QcZFNQqhvYPLRqgqXp.", true},
    {"abcdefghijklmnopq", "Zz9./", "$1$Zz9./$PZSVrGeQbFbxKuNWdDEDu.", true},
    {"abcdefghijklmnopqrstuvwxyz012345", "Zz9./", "$1$Zz9./$WthUII63gcKA7BwUadcy//", true},
    {"abcdefghijklmnopqrstuvwxyz0123456", "Zz9./", "$1$Zz9./$1KvQZjXJO/B3EoqzuyYfX0", true},
    {"p\xe4ssw\xf6rd\xff\x80", "hi", "$1$hi$btpUe8wBAWCIdQetpiNAZ0", true},
    {"The quick brown fox jumps over the lazy dog, then naps for a while in the sun!!", "12345678",
     "$1$12345678$EErlgW0gxQxAECQeMkSKs.", true},
    {"password", "a b", "$1$a b$Nx/LXFkZz4gaoPMQWZDd50", false},
    {"password", "s\xe4lt", "$1$s\xe4lt$DFiZ5ceAHwTmizmCTZSRO/", false},
};

TEST(Md5Crypt, MatchesRecordedResults) {
    for (const Case& c : kCases) {
        EXPECT_STREQ(Md5Crypt(c.password, c.salt), c.expected)
            << "password '" << c.password << "' salt '" << c.salt << "'";
    }
}

#ifndef _WIN32
// crypt() given a whole result as its setting recomputes that result when the hash is right.
TEST(Md5Crypt, AgreesWithLibcrypt) {
    for (const Case& c : kCases) {
        if (!c.libcryptAcceptsSalt) {
            continue;
        }
        const std::string ours = Md5Crypt(c.password, c.salt);
        crypt_data data{};
        const char* theirs = crypt_r(c.password, ours.c_str(), &data);
        ASSERT_NE(theirs, nullptr);
        EXPECT_EQ(ours, theirs) << "password '" << c.password << "' salt '" << c.salt << "'";
    }
}
#endif

TEST(Md5CryptTo64, WritesSixBitsPerCharacterLowBitsFirst) {
    struct To64Case {
        std::uint32_t value;
        int count;
        const char* expected;
    };
    const To64Case cases[] = {
        {0, 4, "...."},
        {63, 2, "z."},
        {0xFFFFFF, 4, "zzzz"},
        {1 | 2 << 6 | 11 << 12 | 12 << 18, 4, "/09A"},
        {0xFFFFFFFF, 6, "zzzzz1"},
        {12345, 0, ""},
    };
    for (const To64Case& c : cases) {
        char text[8] = {};
        Md5CryptTo64(text, c.value, c.count);
        EXPECT_STREQ(text, c.expected) << c.value;
    }
}

TEST(Md5Crypt, ASecondCallOverwritesTheFirstResult) {
    const char* first = Md5Crypt("password", "saltsalt");
    const char* second = Md5Crypt("password", "ab$cd");
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "$1$ab$oKsM6dtDD2L1bKowOBX.7.");
}

TEST(Md5Crypt, ResultHasTheMagicTheCutSaltAndTwentyTwoAlphabetCharacters) {
    const std::string salt = "Ab./9zQxW1";
    for (std::size_t saltLength = 0; saltLength <= salt.size(); ++saltLength) {
        const std::size_t kept = std::min<std::size_t>(saltLength, 8);
        const std::string result = Md5Crypt("secret", salt.substr(0, saltLength).c_str());
        ASSERT_EQ(result.size(), 26 + kept);
        EXPECT_EQ(result.substr(0, 3 + kept), "$1$" + salt.substr(0, kept));
        EXPECT_EQ(result[3 + kept], '$');
        EXPECT_EQ(result.find_first_not_of(kCryptAlphabet, 4 + kept), std::string::npos) << result;
    }
}

// The response is computed by feeding one result into the next call; that must also hold when
// the caller passes the returned text itself rather than a copy.
TEST(Md5Crypt, PreviousResultMayBePassedStraightBack) {
    const std::string firstCopy = Md5Crypt("password", "saltsalt");
    const std::string expected = Md5Crypt(firstCopy.c_str(), "Zz9./");
    EXPECT_EQ(Md5Crypt(Md5Crypt("password", "saltsalt"), "Zz9./"), expected);
    EXPECT_EQ(Md5Crypt("password", Md5Crypt("password", "saltsalt")), firstCopy);
}

}  // namespace
}  // namespace lumafort
