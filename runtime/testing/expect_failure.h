/*
 * Runs a statement inside a try block and records a mismatch as a non-fatal test failure, so the
 * test goes on.
 */
#pragma once

// For tests: checks that a statement raises the given exception class with exactly the
// given message.

#include <gtest/gtest.h>

#include <string>

// Classes derived from ExceptionClass match too; any other exception passes through to the caller.
// The do-while makes a use one statement, also under an unbraced if.
#define EXPECT_THROW_MSG(statement, ExceptionClass, expectedMessage)                        \
  do {                                                                                      \
    try {                                                                                   \
      statement;                                                                            \
      ADD_FAILURE() << "no exception from " #statement;                                     \
    } catch (const ExceptionClass& raised) {                                                \
      EXPECT_EQ(std::string(raised.message()), std::string(expectedMessage)) << #statement; \
    }                                                                                       \
  } while (false)
