/*
 * Runs the built-in test scale through the engine and checks its eight notes, 1500 ticks apart,
 * and its closing message.
 */
#include <gtest/gtest.h>

#include "PlaybackFixtures.h"
#include "playback/TestScale.h"

using namespace keyloom;
using namespace keyloom::test;

TEST(TestScale, PlaysCMajorUpOneOctaveThenEnds) {
    TickEngine engine(TestScaleInput());
    std::vector<std::string> notes;
    std::string last;
    for (const std::string& m : Messages(engine)) {
        const std::string bytes = m.substr(m.find(' ') + 1);
        // In "90 3C 5A" the velocity starts at offset 6; a velocity of 00 is a note off and is
        // left out.
        if (bytes.rfind("90 ", 0) == 0 && bytes.substr(6) != "00") notes.push_back(m);
        last = bytes;
    }
    EXPECT_EQ(notes, (std::vector<std::string>{"0 90 3C 5A", "1500 90 3E 5A", "3000 90 40 5A", "4500 90 41 5A",
                                               "6000 90 43 5A", "7500 90 45 5A", "9000 90 47 5A",
                                               "10500 90 48 5A"}));
    EXPECT_EQ(last, "B0 78 00");
}
