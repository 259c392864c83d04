// The close sequence on its own: which way asks, which saves unasked, that the close runs once, and an
// outside request that arrives while the question is up.
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/CloseSequence.h"

namespace {

using TWay = app::TCloseSequence::TWay;
using TState = app::TCloseSequence::TState;

// Records every hook in order; the question answers from `answer`, and may run `duringQuestion`
// while it is up, as a signal read by the question's own loop would.
struct TRecordedClose {
    std::vector<std::string> Log;
    bool Answer = true;
    std::function<void()> DuringQuestion;
    app::TCloseSequence Sequence{{
        [this] {
            Log.push_back("ask");
            if (DuringQuestion)
                DuringQuestion();
            return Answer;
        },
        [this] { Log.push_back("save unasked"); },
        [this] { Log.push_back(Sequence.FromOutside() ? "close outside" : "close"); },
        [this] { Log.push_back("end loops"); },
    }};
};

struct TWayCase {
    const char* Name;
    TWay Way;
    bool Answer;
    bool MayClose;
    std::vector<std::string> Log;
    TState After;
};

class CloseWay : public ::testing::TestWithParam<TWayCase> {};

TEST_P(CloseWay, RunsItsStepsOnceAndNothingOnASecondRequest) {
    TRecordedClose close;
    close.Answer = GetParam().Answer;
    EXPECT_EQ(close.Sequence.Request(GetParam().Way), GetParam().MayClose);
    EXPECT_EQ(close.Log, GetParam().Log);
    EXPECT_EQ(close.Sequence.State(), GetParam().After);
    if (GetParam().After != TState::Closed)
        return;
    // Any later way finds the window closed: it may close, and nothing runs again.
    for (TWay again : {TWay::Window, TWay::Signal, TWay::SessionEnd, TWay::AboutToQuit, TWay::Destroy})
        EXPECT_TRUE(close.Sequence.Request(again));
    EXPECT_EQ(close.Log, GetParam().Log);
}

const std::vector<std::string> Outside = {"save unasked", "close outside", "end loops"};

INSTANTIATE_TEST_SUITE_P(
    Ways, CloseWay,
    ::testing::Values(
        TWayCase{
            "windowAnsweredYes", TWay::Window, true, true, {"ask", "close", "end loops"}, TState::Closed},
        TWayCase{"windowRefused", TWay::Window, false, false, {"ask"}, TState::Open},
        TWayCase{"signal", TWay::Signal, false, true, Outside, TState::Closed},
        TWayCase{"sessionEnd", TWay::SessionEnd, false, true, Outside, TState::Closed},
        TWayCase{"aboutToQuit", TWay::AboutToQuit, false, true, Outside, TState::Closed},
        // A window being destroyed has no loops left to end.
        TWayCase{"destroy", TWay::Destroy, false, true, {"save unasked", "close outside"}, TState::Closed}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(CloseSequence, ARefusedQuestionAsksAgainAtTheNextRequest) {
    TRecordedClose close;
    close.Answer = false;
    EXPECT_FALSE(close.Sequence.Request(TWay::Window));
    close.Answer = true;
    EXPECT_TRUE(close.Sequence.Request(TWay::Window));
    EXPECT_EQ(close.Log, (std::vector<std::string>{"ask", "ask", "close", "end loops"}));
}

struct TDuringQuestion {
    const char* Name;
    TWay Way;
    bool Answer;
};

class OutsideDuringQuestion : public ::testing::TestWithParam<TDuringQuestion> {};

TEST_P(OutsideDuringQuestion, ClosesOnceUnaskedWhateverTheQuestionAnswers) {
    TRecordedClose close;
    close.Answer = GetParam().Answer; // what the question's box gives back once its loop has ended
    bool inner = false;
    close.DuringQuestion = [&] {
        EXPECT_EQ(close.Sequence.State(), TState::Asking);
        EXPECT_FALSE(close.Sequence.Request(TWay::Window)) << "a second click waits for the question";
        inner = close.Sequence.Request(GetParam().Way);
    };
    EXPECT_TRUE(close.Sequence.Request(TWay::Window));
    EXPECT_TRUE(inner);
    EXPECT_EQ(close.Log, (std::vector<std::string>{"ask", "save unasked", "close outside", "end loops"}));
    EXPECT_TRUE(close.Sequence.Closed());
    EXPECT_TRUE(close.Sequence.FromOutside());
}

INSTANTIATE_TEST_SUITE_P(Ways, OutsideDuringQuestion,
                         ::testing::Values(TDuringQuestion{"signalThenCancel", TWay::Signal, false},
                                           TDuringQuestion{"signalThenYes", TWay::Signal, true},
                                           TDuringQuestion{"sessionEnd", TWay::SessionEnd, false},
                                           TDuringQuestion{"aboutToQuit", TWay::AboutToQuit, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
