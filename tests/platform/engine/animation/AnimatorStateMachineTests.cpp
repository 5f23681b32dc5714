/*
 * Drives the animator state machine directly, without an engine: a controller describes states and
 * transitions by name, triggers are set by hash, and Update advances time and returns the exits
 * that happened during the call. Setting a trigger only records it; the next Update takes the
 * transition and consumes the trigger. Time left over when a state finishes flows into the
 * following state, so one Update can pass through several states. The controller's own validation
 * is checked separately.
 */
#include "platform/engine/animation/AnimatorHash.h"
#include "platform/engine/animation/AnimatorStateMachine.h"

#include <gtest/gtest.h>

using namespace Platform::Runtime;

namespace {

// The shape of a popup: idle until "close", then a closing animation that leaves the machine.
std::shared_ptr<AnimatorController> PopupController() {
    auto c = std::make_shared<AnimatorController>();
    c->Name = "Popup";
    c->DefaultState = "Idle";
    c->States = {{"Idle", 1.0f, 1.0f, true}, {"Closing", 0.5f, 1.0f, false}};
    // An empty trigger name makes the second transition depend on time alone: it is taken once
    // Closing has played through. "Exit" is not a declared state; it is the target that reports an
    // exit and re-enters the default state.
    c->Transitions = {{"Idle", "Closing", "close", 1.0f}, {"Closing", "Exit", "", 1.0f}};
    return c;
}

} // namespace

TEST(AnimatorHash, IsCrc32OfTheName) {
    // This input is the customary CRC-32 check string. Its checksum 0xCBF43926 exceeds the signed
    // 32-bit range, so it appears here as a negative number.
    EXPECT_EQ(AnimatorHash("123456789"), -873187034);
    EXPECT_EQ(AnimatorHash("close"), 318865860);
    EXPECT_EQ(AnimatorHash("Base Layer"), 756556552);
    EXPECT_EQ(AnimatorHash(""), 0);
}

TEST(AnimatorStateMachine, TriggerLeadsThroughClosingToOneExit) {
    AnimatorStateMachine machine(PopupController());
    EXPECT_EQ(machine.CurrentState().Name, "Idle");
    EXPECT_TRUE(machine.Update(2.5f).empty()); // a looping state plays on
    EXPECT_FLOAT_EQ(machine.CurrentState().NormalizedTime, 2.5f);

    machine.SetTrigger(AnimatorHash("close"));
    // The trigger is consumed here and Closing starts at 0; the 0.1 s of this update is not
    // carried into it.
    EXPECT_TRUE(machine.Update(0.1f).empty());
    EXPECT_EQ(machine.CurrentState().Name, "Closing");
    EXPECT_FLOAT_EQ(machine.CurrentState().NormalizedTime, 0.0f);
    EXPECT_FALSE(machine.IsTriggerSet(AnimatorHash("close")));

    EXPECT_TRUE(machine.Update(0.3f).empty());
    EXPECT_FLOAT_EQ(machine.CurrentState().NormalizedTime, 0.6f);
    // Closing lasts 0.5 s and 0.3 + 0.3 = 0.6 s have been played, so the exit falls inside this
    // update with 0.1 s left over.
    const auto exits = machine.Update(0.3f);
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].FromState, "Closing");
    EXPECT_EQ(exits[0].FromStateHash, AnimatorHash("Closing"));
    EXPECT_EQ(exits[0].StateMachinePathHash, AnimatorHash("Base Layer"));
    // Back at the entry state with the 0.1 s played past the exit point.
    EXPECT_EQ(machine.CurrentState().Name, "Idle");
    EXPECT_NEAR(machine.CurrentState().NormalizedTime, 0.1f, 1e-5f);
    EXPECT_TRUE(machine.Update(1.0f).empty());
}

TEST(AnimatorStateMachine, UnusedTriggerWaitsAndAnyStateWins) {
    auto c = PopupController();
    c->States.push_back({"Hit", 0.2f, 1.0f, false});
    c->Transitions.push_back({AnimatorController::AnyState, "Hit", "hit", 1.0f});
    c->Transitions.push_back({"Hit", "Idle", "", 1.0f});
    AnimatorStateMachine machine(c);

    machine.SetTrigger(AnimatorHash("close"));
    machine.SetTrigger(AnimatorHash("hit"));
    // An update of zero seconds still evaluates triggers, which lets the test look at transition
    // priority without any time passing.
    machine.Update(0.0f);
    EXPECT_EQ(machine.CurrentState().Name, "Hit"); // the any-state transition is looked at first...
    EXPECT_TRUE(machine.IsTriggerSet(AnimatorHash("close")));
    // Hit lasts 0.2 s, so this one update finishes it, returns to Idle and at once follows the
    // waiting "close" trigger.
    machine.Update(0.2f);
    EXPECT_EQ(machine.CurrentState().Name, "Closing"); // ...and "close" is used once back in Idle
    machine.ResetTrigger(AnimatorHash("close"));
    machine.SetTrigger(AnimatorHash("unknown"));
    machine.Reset();
    EXPECT_FALSE(machine.IsTriggerSet(AnimatorHash("unknown")));
    EXPECT_EQ(machine.CurrentState().Name, "Idle");
}

TEST(AnimatorStateMachine, CycleOfEmptyStatesEndsWithinAnUpdate) {
    // No default state is named, so the machine enters the first state in the list. Both states
    // have zero length and untriggered transitions, a loop that could spin forever without using
    // up any time.
    auto c = std::make_shared<AnimatorController>();
    c->States = {{"A", 0.0f}, {"B", 0.0f}};
    c->Transitions = {{"A", "B", "", 1.0f}, {"B", "Exit", "", 1.0f}};
    AnimatorStateMachine machine(c);
    const auto exits = machine.Update(0.016f);
    EXPECT_EQ(exits.size(), 1u); // A -> B -> exit -> A, then the bound stops it
    // A zero-length state counts as fully played, so its normalized time is 1 rather than the
    // result of a division by zero.
    EXPECT_EQ(machine.CurrentState().NormalizedTime, 1.0f);
}

TEST(AnimatorStateMachine, EmptyOrBrokenControllersDoNothing) {
    AnimatorStateMachine none;
    EXPECT_TRUE(none.Update(1.0f).empty());
    EXPECT_FALSE(none.HasState());

    auto c = PopupController();
    // The trigger matches this transition, but its target does not exist, so the machine stays
    // where it is instead of entering an invalid state.
    c->Transitions[0].To = "Nowhere";
    AnimatorStateMachine broken(c);
    broken.SetTrigger(AnimatorHash("close"));
    broken.Update(0.1f);
    EXPECT_EQ(broken.CurrentState().Name, "Idle");
}

TEST(AnimatorController, ValidateNamesEachProblem) {
    EXPECT_TRUE(PopupController()->Validate().empty());
    AnimatorController c = *PopupController();
    c.DefaultState = "Missing";
    // This one state causes two problems, a repeated name and a negative length, so five edits
    // give six messages. They are expected in a fixed order: states, default state, then
    // transitions.
    c.States.push_back({"Idle", -1.0f});
    c.Transitions.push_back({"Ghost", "Idle", "x"});
    c.Transitions.push_back({"Idle", "Ghost", "x"});
    c.Transitions.push_back({AnimatorController::AnyState, "Idle", ""});
    const auto problems = c.Validate();
    const std::vector<std::string> expected = {"defined twice",           "invalid length",
                                               "default state 'Missing'", "starts from an unknown",
                                               "leads to an unknown",     "needs a trigger"};
    // The sizes have to match before the loop below indexes both lists.
    ASSERT_EQ(problems.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NE(problems[i].find(expected[i]), std::string::npos) << problems[i];
    }
    // A controller without states is itself reported, with a single problem.
    EXPECT_EQ(AnimatorController().Validate().size(), 1u);
}
