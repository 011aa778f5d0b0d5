#pragma once

#include <string>

#include <juce_audio_processors/juce_audio_processors.h>

#include "Background.h"
#include "PresetManager.h"
#include "QNTCompanyLogo.h"
#include "QNTFrequencyControl.h"
#include "QNTMuteToggleButton.h"
#include "QNTPluginName.h"
#include "QNTPresetButton.h"
#include "QNTPresetLabel.h"
#include "QNTRotaryControl.h"

class TemplateEffectAudioProcessor;

/** The plug-in's window: a fixed 344 x 340 editor that owns every control and the preset
    manager, colours and lays them out, wires the four preset buttons to the preset manager and
    runs a 20 ms timer that follows the Power parameter (dimming and disabling the parameter
    controls while it is off) and repaints the dials.

    The preset manager's file dialogs are asynchronous: a host may close the editor while one is
    open, and the label is updated in the dialog's completion callback only while the editor
    still exists. Message thread only.
*/
class TemplateEffectAudioProcessorEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    explicit TemplateEffectAudioProcessorEditor (TemplateEffectAudioProcessor& p);
    ~TemplateEffectAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    static constexpr int editorWidth = 344;
    static constexpr int editorHeight = 340;
    static constexpr int timerIntervalMs = 20;

    /** For tests only: an editor whose preset manager uses the given preset folder instead of
        the all-users one. */
    TemplateEffectAudioProcessorEditor (TemplateEffectAudioProcessor& p,
                                        const std::string& presetFolderForTesting);

private:
    friend struct EditorTestAccess;

    void showPreviousPreset();
    void showNextPreset();
    void loadPresetFromDialog();
    void savePresetFromDialog();
    void showCurrentPresetName();

    TemplateEffectAudioProcessor& audioProcessor;
    Background background;
    QNTCompanyLogo companyLogo;
    QNTPluginName pluginName;
    PresetManager presetManager;
    QNTPresetButton previousPresetButton;
    QNTPresetButton nextPresetButton;
    QNTPresetButton loadPresetButton;
    QNTPresetButton savePresetButton;
    QNTPresetLabel presetLabel;
    QNTRotaryControl mixControl;
    QNTRotaryControl speedControl;
    QNTRotaryControl depthControl;
    QNTFrequencyControl frequencyControl;
    QNTRotaryControl driveControl;
    QNTMuteToggleButton muteSourceButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TemplateEffectAudioProcessorEditor)
};
