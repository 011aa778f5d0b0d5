/*
 * Exercises a ParameterManager from both ends: changes go in through setValue or parameterChanged,
 * and processPendingChanges hands the queued IDs to a recording listener. Registration itself
 * queues all nine parameters, so tests that look at later reports drain once first. One test holds
 * a drain open on a second thread to pin down the locking, and another counts heap allocations.
 * The rest check ranges, limits, host notification and text conversion against the values that the
 * fixture registers.
 */
#include "ParameterManager.h"
#include "AllocationCounter.h"
#include "TemplateEffectAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// Kept in the fixture's registration order, because the first drain is compared with this list
// element by element.
const juce::StringArray allIDs{"powerId",
                               "mixId",
                               "speedId",
                               "depthId",
                               "freqLoId",
                               "freqHiId",
                               "freqModeId",
                               "driveId",
                               "muteSourceId"};

/** Records the IDs it is told about; optionally runs a hook inside the report (while the
    manager's lock is held). */
struct RecordingListener final : ParameterManager::CallbackListener
{
    void parameterUpdated (juce::String parameterID) override
    {
        {
            // The inner block releases this mutex before the hook runs. A hook that blocks would
            // otherwise keep other threads from looking at the list.
            const std::lock_guard<std::mutex> lock (mutex);
            reported.push_back (parameterID);
        }

        if (onReport)
            onReport (parameterID);
    }

    std::vector<juce::String> take()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // Moving hands over the vector's storage as well, so the next report has to allocate
        // again. The allocation test therefore reserves after its drain and empties the list with
        // clear() instead.
        auto result = std::move (reported);
        reported.clear();
        return result;
    }

    std::mutex mutex;
    std::vector<juce::String> reported;
    // Runs on whichever thread drains, after the ID has been recorded; when empty it is skipped.
    std::function<void (const juce::String&)> onReport;
};

/** The smallest processor a parameter tree can live on. */
struct HostProcessor final : juce::AudioProcessor
{
    // These overrides are inert: the tests need the processor only to own the parameters and to
    // pass their changes to host listeners.
    const juce::String getName() const override { return "test"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

/** A manager with a recording listener and the processor's nine records registered. */
class ManagerFixture : public ::testing::Test
{
protected:
    ManagerFixture()
    {
        const TemplateEffectAudioProcessor source; // for its nine records

        // The order here sets both the order of the first reports and the host's parameter
        // indices, so mixId gets index 1.
        for (const auto* spec : {&source.powerSpec,
                                 &source.mixSpec,
                                 &source.speedSpec,
                                 &source.depthSpec,
                                 &source.freqLoSpec,
                                 &source.freqHiSpec,
                                 &source.freqModeSpec,
                                 &source.driveSpec,
                                 &source.muteSourceSpec})
            manager.addParameter (*spec);
    }

    std::vector<juce::String> drain()
    {
        // Also returns an empty list if another thread holds the manager's lock, since the drain
        // then gives up at once.
        manager.processPendingChanges();
        return listener.take();
    }

    // The manager is handed the listener and the processor, so both are declared before it and
    // outlive it.
    RecordingListener listener;
    HostProcessor processor;
    ParameterManager manager{processor, &listener};
};

std::vector<juce::String> ids (std::initializer_list<const char*> list)
{
    return {list.begin(), list.end()};
}

//==============================================================================
TEST_F (ManagerFixture, FirstDrainReportsEveryParameterInRegistrationOrder)
{
    const std::vector<juce::String> expected (allIDs.begin(), allIDs.end());
    EXPECT_EQ (drain(), expected);
    EXPECT_TRUE (drain().empty()) << "the list is empty after a drain";
}

TEST_F (ManagerFixture, RepeatedChangesBetweenDrainsAreReportedOnceInFirstChangeOrder)
{
    // Clears the nine initial reports, which would otherwise hide what the three changes below
    // queue.
    drain();
    manager.setValue ("mixId", 10.0f);
    manager.setValue ("driveId", 60.0f);
    manager.setValue ("mixId", 30.0f);

    // mixId keeps the place of its first change, although its second came after driveId's.
    EXPECT_EQ (drain(), ids ({"mixId", "driveId"}));
    EXPECT_EQ (manager.getValue ("mixId"), 30.0f) << "the latest value is read at report time";
}

TEST_F (ManagerFixture,
        DrainWhileAnotherThreadHoldsTheLockDefersAndAChangeDuringADrainReachesTheNextOne)
{
    drain();
    manager.setValue ("mixId", 20.0f);

    std::mutex mutex;
    std::condition_variable signal;
    // Both flags are guarded by the local mutex and checked as wait predicates, so neither an
    // early notification nor a spurious wake-up can upset the sequence.
    bool insideDrain = false, mayFinish = false;

    // The drain on the other thread holds the manager's lock while it reports.
    listener.onReport = [&] (const juce::String&)
    {
        std::unique_lock<std::mutex> lock (mutex);
        insideDrain = true;
        signal.notify_all();
        // Waiting releases only the local mutex. The manager's lock stays held, because
        // processPendingChanges has not yet returned on this thread.
        signal.wait (lock, [&] { return mayFinish; });
    };

    std::thread drainer ([this] { manager.processPendingChanges(); });

    {
        // Once this wait ends, the drainer is certain to hold the manager's lock, so the next
        // drain here must meet it.
        std::unique_lock<std::mutex> lock (mutex);
        signal.wait (lock, [&] { return insideDrain; });
    }

    // A try-lock drain on this thread returns at once and reports nothing.
    manager.processPendingChanges();
    {
        const std::lock_guard<std::mutex> lock (listener.mutex);
        EXPECT_EQ (listener.reported.size(), 1u) << "only the other thread's report of mixId";
    }

    // A change on a third thread waits for the running drain and goes to the next one.
    std::atomic<bool> changed{false};
    std::thread changer (
        [&]
        {
            manager.setValue ("driveId", 90.0f);
            changed = true;
        });
    // Gives the changer time to reach the lock. If it starts late, changed is still false, so a
    // slow machine cannot fail the check.
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_FALSE (changed.load()) << "the change waits for the drain's lock";

    {
        const std::lock_guard<std::mutex> lock (mutex);
        mayFinish = true;
    }
    signal.notify_all();
    // Both threads must be finished before the list is taken: the first drain has then ended and
    // driveId is queued for the next.
    drainer.join();
    changer.join();

    EXPECT_EQ (listener.take(), ids ({"mixId"}));
    // The hook is still installed, but mayFinish is now true, so this drain passes straight
    // through it.
    EXPECT_EQ (drain(), ids ({"driveId"}));
}

TEST_F (ManagerFixture, DrainingAndQueueingAllocateNothing)
{
    drain();

    // Host automation arrives on the audio thread between blocks; the drain follows.
    // (The recording listener's own list is given its storage first.)
    listener.reported.reserve (64);

    for (int round = 0; round < 20; ++round)
    {
        // A new counter each round starts from zero, and repeating the round would expose a queue
        // that grows only now and then.
        const AllocationCounter counter;

        // The IDs are existing juce::String objects, whose copies share their text. Passing a
        // literal would build a new string and be counted.
        for (const auto& id : allIDs)
            manager.parameterChanged (id, 0.0f);

        manager.processPendingChanges();
        // Read before the other checks, so that nothing they allocate can enter the count.
        EXPECT_EQ (counter.getCount(), 0u) << "round " << round;
        EXPECT_EQ (listener.reported.size(), (size_t)allIDs.size());
        // Unlike take(), clear() keeps the reserved capacity, so the nine reports of the next
        // round fit without growth.
        listener.reported.clear();
    }
}

//==============================================================================
struct RangeCase
{
    const char* id;
    // An interval of 0 stands for a continuous range; length is maximum minus minimum, such as
    // 20000 - 20 = 19980.
    float minimum, maximum, interval, length;
    const char* label;
    float defaultValue;
};

TEST_F (ManagerFixture, RangesLabelsAndDefaults)
{
    const RangeCase cases[] = {
        {"powerId", 0, 1, 1, 1, "", 1},
        {"mixId", 0, 100, 1, 100, "%", 75},
        {"speedId", 0, 100, 1, 100, "%", 50},
        {"depthId", 0, 100, 1, 100, "%", 50},
        {"freqLoId", 20, 20000, 0, 19980, "hz", 80},
        {"freqHiId", 20, 20000, 0, 19980, "hz", 5000},
        {"freqModeId", 0, 1, 1, 1, "", 0},
        {"driveId", 0, 100, 1, 100, "%", 25},
        {"muteSourceId", 0, 1, 1, 1, "", 0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ (manager.getMinimum (c.id), c.minimum);
        EXPECT_EQ (manager.getMaximum (c.id), c.maximum);
        EXPECT_EQ (manager.getInterval (c.id), c.interval);
        EXPECT_EQ (manager.getRangeLength (c.id), c.length);
        EXPECT_EQ (manager.getLabel (c.id), c.label);
        // The tolerance scales with the default: 0.05 for 5000, and an exact match where the
        // default is 0.
        EXPECT_NEAR (manager.getDefaultValue (c.id), c.defaultValue, c.defaultValue * 1.0e-5f);
        EXPECT_NEAR (manager.getValue (c.id), c.defaultValue, c.defaultValue * 1.0e-5f);
    }

    // The middle of a logarithmic range is the geometric mean of its ends: sqrt (20 * 20000) =
    // 632.4555.
    EXPECT_NEAR (manager.getParameterRange ("freqLoId").convertTo0to1 (632.455532f), 0.5f, 1.0e-5f);
}

TEST_F (ManagerFixture, NormalisedValueFollowsTheLogarithmicRange)
{
    manager.setValue ("freqLoId", 632.455532f);
    EXPECT_NEAR (manager.getNormalisedValue ("freqLoId"), 0.5f, 1.0e-5f);
    EXPECT_NEAR (manager.getNormalisedValue ("mixId"), 0.75f, 1.0e-6f);
}

struct SetCase
{
    const char* id;
    float value;
    float expected;
};

TEST_F (ManagerFixture, SetValueLimitsAndSnapsInRealUnits)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const SetCase cases[] = {
        {"mixId", 150.0f, 100.0f},
        {"mixId", 42.4f, 42.0f},
        {"mixId", -5.0f, 0.0f},
        {"freqLoId", 0.0f, 20.0f},
        {"freqLoId", -100.0f, 20.0f},
        {"freqHiId", 1.0e9f, 20000.0f},
        {"powerId", 0.4f, 0.0f},
        {"powerId", 0.6f, 1.0f},
        {"driveId", nan, 25.0f},
        {"driveId", inf, 25.0f}, // non-finite: ignored
    };

    for (const auto& c : cases)
    {
        // Starting from the default keeps cases apart. Without it, -100 for freqLoId would find
        // the 20 left by the case before and pass even if ignored. It also supplies the 25 that
        // driveId must keep after nan and inf.
        manager.setValue (c.id, manager.getDefaultValue (c.id));
        manager.setValue (c.id, c.value);
        EXPECT_EQ (manager.getValue (c.id), c.expected) << c.id << " set to " << c.value;
    }
}

TEST_F (ManagerFixture, SetValueNotifiesTheHostWithTheNormalisedValue)
{
    struct HostListener final : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            changes.push_back ({index, value});
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        std::vector<std::pair<int, float>> changes;
    } host;

    // Added after registration and removed before host goes out of scope, so it sees just this one
    // change and the processor keeps no dangling pointer.
    processor.addListener (&host);
    manager.setValue ("mixId", 42.4f);
    processor.removeListener (&host);

    ASSERT_EQ (host.changes.size(), 1u);
    EXPECT_EQ (host.changes[0].first, 1);
    // The host receives 42.4 / 100 without snapping; the tolerance is tight enough to reject 0.42,
    // although getValue gives the snapped 42.
    EXPECT_NEAR (host.changes[0].second, 0.424f, 1.0e-6f);
}

TEST_F (ManagerFixture, UnknownIDsDoNothing)
{
    drain();
    manager.setValue ("noSuchId", 1.0f);
    manager.setValue ("MIXID", 1.0f); // lookups are case-sensitive

    EXPECT_EQ (manager.getValue ("noSuchId"), 0.0f);
    EXPECT_EQ (manager.getNormalisedValue ("noSuchId"), 0.0f);
    EXPECT_EQ (manager.getDefaultValue ("noSuchId"), 0.0f);
    EXPECT_EQ (manager.getLabel ("noSuchId"), "");
    // Unknown IDs answer as a continuous 0 to 1 range, hence a maximum and a length of 1 where the
    // other numbers are 0.
    EXPECT_EQ (manager.getMinimum ("noSuchId"), 0.0f);
    EXPECT_EQ (manager.getMaximum ("noSuchId"), 1.0f);
    EXPECT_EQ (manager.getInterval ("noSuchId"), 0.0f);
    EXPECT_EQ (manager.getRangeLength ("noSuchId"), 1.0f);
    EXPECT_TRUE (drain().empty());
    // Still the default, so the upper-case ID did not reach mixId.
    EXPECT_EQ (manager.getValue ("mixId"), 75.0f);
}

TEST_F (ManagerFixture, HostTextEntryIsLimitedToTheRange)
{
    auto* mix = manager.treeState.getParameter ("mixId");
    auto* low = manager.treeState.getParameter ("freqLoId");
    ASSERT_NE (mix, nullptr);
    ASSERT_NE (low, nullptr);

    // Text is read in real units and returned normalised: 150 is limited to 100 and gives 1, while
    // 42 gives 0.42. Text for a non-finite number gives the bottom of the range, even for "inf".
    EXPECT_EQ (mix->getValueForText ("150"), 1.0f);
    EXPECT_EQ (mix->getValueForText ("-3"), 0.0f);
    EXPECT_EQ (mix->getValueForText ("nan"), 0.0f);
    EXPECT_NEAR (mix->getValueForText ("42"), 0.42f, 1.0e-6f);
    EXPECT_EQ (low->getValueForText ("inf"), 0.0f);
    // The opposite direction takes a normalised value: 0.424 becomes 42.4, snaps to 42 and is
    // shown with two decimals.
    EXPECT_EQ (mix->getText (0.424f, 100), "42.00");
    EXPECT_EQ (low->getText (1.0f, 100), "20k");
}
} // namespace
