// The test program's entry: every test starts and ends with the game's globals as a fresh program has them.
#include <gtest/gtest.h>

#include "support/Globals.h"

namespace {

class TGlobalsReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { ResetGameGlobals(); }
    // Runs after the fixture is gone, so nothing points into a freed world any more.
    void OnTestEnd(const ::testing::TestInfo&) override { ResetGameGlobals(); }
};

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TGlobalsReset);
    return RUN_ALL_TESTS();
}
