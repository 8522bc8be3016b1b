#include <gtest/gtest.h>

#include "app/login/PinHash.h"

using Larkspur::Login::PinHash;

namespace {

// The limits a real PIN is hashed with are written into the hash; older hashes keep verifying.
TEST(PinHashTest, RealLimitsAreArgon2idWith19MiBAndTwoPassesAndFastHashesStillVerify) {
    PinHash::UseFastLimits(true);
    const std::string fastHash = PinHash::Hash("abc1");
    PinHash::UseFastLimits(false);
    const std::string hash = PinHash::Hash("abc1");
    EXPECT_NE(hash.find("$argon2id$"), std::string::npos);
    EXPECT_NE(hash.find("m=19456,t=2"), std::string::npos) << hash;
    EXPECT_TRUE(PinHash::Matches(hash, "abc1"));
    EXPECT_FALSE(PinHash::Matches(hash, "abc2"));
    EXPECT_TRUE(PinHash::Matches(fastHash, "abc1"));
}

}  // namespace
