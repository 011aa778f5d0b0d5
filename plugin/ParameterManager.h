#pragma once

#include "ParameterSpec.h"

#include <juce_audio_processors/juce_audio_processors.h>

//==============================================================================
/** The plug-in's facade over the framework's parameter tree.

    It creates the host-visible parameters from ParameterSpec records, collects the IDs of the
    parameters that changed, and reports them to its owner only when asked
    (processPendingChanges), so that the effect's settings change only at the start of
    prepareToPlay and of each block. For the editor and the preset manager it answers
    questions about a parameter by ID and sets values with host notification.

    Threads: parameterChanged runs on whatever thread changed a value and waits for the
    manager's lock, holding it only to search and append. processPendingChanges runs on the
    audio thread (and in prepareToPlay), never waits for the lock and never allocates. The
    getters and setValue take no lock.
*/
class ParameterManager : public juce::AudioProcessorValueTreeState::Listener
{
public:
    /** Told about each changed parameter ID, on the thread that calls processPendingChanges. */
    class CallbackListener
    {
    public:
        virtual ~CallbackListener() = default;

        /** The parameter's value changed since the last report; read it with getValue. */
        virtual void parameterUpdated (juce::String parameterID) = 0;
    };

    /** The listener must outlive the manager. */
    ParameterManager (juce::AudioProcessor& processor, CallbackListener* listener);
    ~ParameterManager() override;

    //==============================================================================
    /** Registers one parameter (only in the owner's constructor, before any other thread can
        reach the manager). Records without text functions get defaultValueToText and
        defaultTextToValue in the registered copy. The ID is queued for the first report. */
    void addParameter (ParameterSpec spec);

    /** The framework's listener call: queues the ID once; the value is read at report time. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Reports every queued ID to the listener, in the order of first change, and empties the
        queue (keeping its storage). When another thread holds the lock, returns at once and
        the IDs wait for the next call. */
    void processPendingChanges();

    //==============================================================================
    // Lookups by exact, case-sensitive ID. An unknown ID gives 0 (the label an empty text,
    // the range the framework's default range) and setValue does nothing.

    /** The current value in real units. */
    float getValue (juce::String parameterID);
    /** The current value in the range's normalised form, 0..1. */
    float getNormalisedValue (juce::String parameterID);
    /** Sets the value (in real units, limited to the range) and notifies the host and the
        parameter's listeners; non-finite values are ignored. No change gesture is sent. */
    void setValue (juce::String parameterID, float value);

    float getMinimum (juce::String parameterID);
    float getMaximum (juce::String parameterID);
    float getInterval (juce::String parameterID);
    float getRangeLength (juce::String parameterID);
    juce::String getLabel (juce::String parameterID);
    /** The default in real units, through the range's normalised form and back. */
    float getDefaultValue (juce::String parameterID);
    juce::NormalisableRange<float> getParameterRange (juce::String parameterID);

    //==============================================================================
    /** The parameter tree; the processor saves and restores its state through it. */
    juce::AudioProcessorValueTreeState treeState;

private:
    juce::StringArray pendingIDs;
    juce::CriticalSection pendingLock;
    CallbackListener* listener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterManager)
};
