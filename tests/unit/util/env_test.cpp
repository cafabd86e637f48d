/*
 * Checks an environment wrapper that copies the real environment on first use and from then on
 * reads and writes only that copy. Two variables are planted during static initialisation so the
 * copy picks them up. The copy is shared by the whole process, so tests unset or restore what they
 * change in it.
 */
#include "util/env.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "recorders/log_capture.h"

namespace {

// Put into the real environment before main, so before the wrapper's first use.
const bool kSeeded =
    setenv("METANAV_ENV_TEST_SEED", "yes please", 1) == 0 && setenv("METANAV_ENV_TEST_EQ", "a=b=c", 1) == 0;

TEST(Env, CopyIsTakenFromTheRealEnvironmentOnFirstUse) {
    ASSERT_TRUE(kSeeded);
    EXPECT_EQ(EnvGet("METANAV_ENV_TEST_SEED"), "yes please");
    EXPECT_EQ(EnvGet("METANAV_ENV_TEST_EQ"), "a=b=c") << "only the first '=' ends the name";

    // Changes to the real environment after the copy was taken are not seen.
    ASSERT_EQ(setenv("METANAV_ENV_TEST_LATE", "1", 1), 0);
    // The reads above have already forced the copy, so this name exists only in the real
    // environment.
    EXPECT_FALSE(EnvIsSet("METANAV_ENV_TEST_LATE"));
    unsetenv("METANAV_ENV_TEST_LATE");
}

TEST(Env, WritesStayInTheCopy) {
    ASSERT_EQ(EnvSet("METANAV_ENV_TEST_SET", "value"), 0);
    EXPECT_EQ(EnvGet("METANAV_ENV_TEST_SET"), "value");
    EXPECT_EQ(std::getenv("METANAV_ENV_TEST_SET"), nullptr) << "the real environment is never written";

    ASSERT_EQ(EnvSet("METANAV_ENV_TEST_SET", ""), 0);
    EXPECT_EQ(EnvGet("METANAV_ENV_TEST_SET"), "") << "set to empty is still set";
    EXPECT_TRUE(EnvIsSet("METANAV_ENV_TEST_SET"));

    ASSERT_EQ(EnvUnset("METANAV_ENV_TEST_SET"), 0);
    // An unset name gives nullopt, distinct from the empty string seen above.
    EXPECT_EQ(EnvGet("METANAV_ENV_TEST_SET"), std::nullopt);
    EXPECT_EQ(EnvUnset("METANAV_ENV_TEST_SET"), 0) << "unsetting what is not set is no failure";

    ASSERT_EQ(EnvUnset("METANAV_ENV_TEST_SEED"), 0);
    EXPECT_FALSE(EnvIsSet("METANAV_ENV_TEST_SEED"));
    EXPECT_STREQ(std::getenv("METANAV_ENV_TEST_SEED"), "yes please");
    // Put back because the first test needs the seed if it runs later or is repeated.
    ASSERT_EQ(EnvSet("METANAV_ENV_TEST_SEED", "yes please"), 0);
}

// Being set does not depend on the value: "" and "no" count too, and spaces and '=' come back
// untouched.
TEST(Env, EveryValueCountsAsSetAndReadsBackWhole) {
    for (const char* value : {"", "y", "no", " y = 1 "}) {
        SCOPED_TRACE(value);
        ASSERT_EQ(EnvSet("METANAV_ENV_TEST_SWITCH", value), 0);
        EXPECT_TRUE(EnvIsSet("METANAV_ENV_TEST_SWITCH"));
        EXPECT_EQ(EnvGet("METANAV_ENV_TEST_SWITCH"), value);
    }
    ASSERT_EQ(EnvUnset("METANAV_ENV_TEST_SWITCH"), 0);
    EXPECT_FALSE(EnvIsSet("METANAV_ENV_TEST_SWITCH"));
}

TEST(Env, BadNamesRefusedAndLogged) {
    LogCapture cap;
    EXPECT_EQ(EnvSet(nullptr, "x"), -1);
    EXPECT_EQ(EnvSet("", "x"), -1);
    EXPECT_EQ(EnvSet("A=B", "x"), -1);
    // A null value is refused, not taken as empty or as a request to unset; the last check below
    // confirms nothing was stored.
    EXPECT_EQ(EnvSet("METANAV_ENV_TEST_NULL", nullptr), -1);
    EXPECT_EQ(EnvUnset(nullptr), -1);
    EXPECT_EQ(EnvUnset("A=B"), -1);
    EXPECT_TRUE(cap.contains("EnvSet: bad name or value (A=B)"));
    EXPECT_TRUE(cap.contains("EnvUnset: bad name (null)"));

    // Reading with a null name is answered as not set.
    EXPECT_EQ(EnvGet(nullptr), std::nullopt);
    EXPECT_FALSE(EnvIsSet(nullptr));
    EXPECT_FALSE(EnvIsSet("A"));  // "A=B" did not become A
    EXPECT_FALSE(EnvIsSet("METANAV_ENV_TEST_NULL"));
}

}  // namespace
