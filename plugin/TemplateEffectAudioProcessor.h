#pragma once

#include "AudioDevEffect.h"
#include "ParameterManager.h"
#include "ParameterSpec.h"

#include <juce_audio_processors/juce_audio_processors.h>

//==============================================================================
/** The host-facing processor that the format clients create for each plug-in instance.

    It owns the effect, the parameter manager and the nine parameter records, turns each
    parameter change into a setting of the effect (at the start of prepareToPlay and of each
    block), saves and restores the parameter state, and creates the editor.

    The state blob: the magic "VC2!" (0x21324356 little-endian), the byte count n of the XML
    text (unsigned 32-bit little-endian), the XML on one line without a declaration (root
    "Wyvern_1", one "PARAM" child with "id" and "value" per parameter), then one zero byte.
*/
class TemplateEffectAudioProcessor : public juce::AudioProcessor,
                                     public ParameterManager::CallbackListener
{
public:
    TemplateEffectAudioProcessor();
    ~TemplateEffectAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    using juce::AudioProcessor::processBlock;
    /** Audio thread: applies the queued parameter changes, then runs the effect in place, with
        denormals flushed to zero for the duration of the call. Never allocates or waits. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    /** Writes the matching effect setting from the parameter's current value. */
    void parameterUpdated (juce::String parameterID) override;

    //==============================================================================
    AudioDevEffect effect;
    ParameterManager parameters;

    ParameterSpec powerSpec;
    ParameterSpec mixSpec;
    ParameterSpec speedSpec;
    ParameterSpec depthSpec;
    ParameterSpec freqLoSpec;
    ParameterSpec freqHiSpec;
    ParameterSpec freqModeSpec;
    ParameterSpec driveSpec;
    ParameterSpec muteSourceSpec;

    /** The parameter tree's type and the root tag of the saved state. */
    juce::String stateType;

private:
    /** The parameter's current value as the effect is given it: finite, inside the range, and
        exactly the registered default while the parameter stands at its default. */
    double effectValue (const ParameterSpec& spec);

    /** The parameter tree that a state blob restores, ready to be taken, or an invalid tree
        when the blob is refused. May throw (an allocation that fails). */
    juce::ValueTree readRestoredState (const void* data, int sizeInBytes);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TemplateEffectAudioProcessor)
};
