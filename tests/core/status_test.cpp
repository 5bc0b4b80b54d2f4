/*
 * Checks that a status is either success with an empty reason or a failure with readable text, and
 * that added context changes failures alone.
 */
#include "core/status.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(Status, OkAndErrorCarryWhatTheyShould) {
    Status ok;
    EXPECT_TRUE(ok.ok());
    EXPECT_EQ(ok.reason(), "");
    EXPECT_TRUE(Status::Ok().ok());

    Status bad = Status::Error("No space left on device");
    EXPECT_FALSE(bad.ok());
    EXPECT_EQ(bad.reason(), "No space left on device");

    // An error never reaches the user as an empty text.
    EXPECT_FALSE(Status::Error("").ok());
    EXPECT_EQ(Status::Error("").reason(), "failed");
}

TEST(Status, ContextIsPrefixedToFailuresOnly) {
    EXPECT_EQ(Status::Error("No space left on device").withContext("Could not save the stock data").reason(),
              "Could not save the stock data: No space left on device");
    EXPECT_TRUE(Status::Ok().withContext("Could not save").ok());
    // An empty context adds no separator either, so the reason stays "x" and does not become ":
    // x".
    EXPECT_EQ(Status::Error("x").withContext("").reason(), "x");
}

} // namespace
} // namespace vt
