#include "TemplateEffectAudioProcessorEditor.h"

#include "TemplateEffectAudioProcessor.h"
#include "UntrustedBytes.h"

namespace
{
// The editor's palette, copied into the components while the constructor runs.
const juce::Colour paletteColours[] = {
    juce::Colour (0xff121a1f), // 0: panel fill
    juce::Colour (0xff87f6d6), // 1: lines, logo, second name word, side dials, mute switch
    juce::Colour (0xff83f0a1), // 2: first name word, preset buttons, mix knob
    juce::Colour (0xff374042), // 3: dial bodies
    juce::Colour (0xff878a8d), // 4: captions, value texts, scale labels
};

juce::Colour palette (int index)
{
    return paletteColours[index];
}

/** Writes the six dial colours: entries 0 and 1 from the given palette entry, then 3, 4, 4, 4. */
template <typename Dial>
void setDialColours (Dial& dial, int mainEntry)
{
    const int entries[6] = {mainEntry, mainEntry, 3, 4, 4, 4};
    for (int i = 0; i < 6; ++i)
        dial.colours[i] = palette (entries[i]);
}

void setKnobLook (QNTRotaryControl& knob, const juce::String& caption, int mainEntry)
{
    knob.setLabel (caption);
    knob.setScaleLabels ("0", "25", "50", "75", "100");
    knob.bipolar = 0;
    setDialColours (knob, mainEntry);
}
} // namespace

TemplateEffectAudioProcessorEditor::TemplateEffectAudioProcessorEditor (
    TemplateEffectAudioProcessor& p)
    : TemplateEffectAudioProcessorEditor (p, std::string())
{
}

TemplateEffectAudioProcessorEditor::TemplateEffectAudioProcessorEditor (
    TemplateEffectAudioProcessor& p, const std::string& presetFolderForTesting)
    : juce::AudioProcessorEditor (p), audioProcessor (p),
      pluginName (&p.parameters, p.powerSpec.paramID),
      presetManager (&p.parameters, "Orvanta Dravel", "QNT", "qnt2", presetFolderForTesting),
      mixControl (&p.parameters, p.mixSpec.paramID),
      speedControl (&p.parameters, p.speedSpec.paramID),
      depthControl (&p.parameters, p.depthSpec.paramID),
      frequencyControl (&p.parameters, p.freqLoSpec, p.freqHiSpec, p.freqModeSpec),
      driveControl (&p.parameters, p.driveSpec.paramID),
      muteSourceButton (&p.parameters, p.muteSourceSpec.paramID)
{
    // Each addAndMakeVisible puts the child on top: the order below is the stacking order.
    background.colours[0] = palette (0);
    background.colours[1] = palette (1);
    addAndMakeVisible (background);

    companyLogo.colour = palette (1);
    addAndMakeVisible (companyLogo);

    pluginName.setText (0, "ORVANTA");
    pluginName.setText (1, "DRAVEL");
    pluginName.colours[0] = palette (2);
    pluginName.colours[1] = palette (1);
    addAndMakeVisible (pluginName);

    addAndMakeVisible (presetLabel);

    struct ButtonSetup
    {
        QNTPresetButton& button;
        int kind;
        void (TemplateEffectAudioProcessorEditor::*action)();
    };
    const ButtonSetup buttons[] = {
        {previousPresetButton,
         QNTPresetButton::previous,
         &TemplateEffectAudioProcessorEditor::showPreviousPreset},
        {nextPresetButton,
         QNTPresetButton::next,
         &TemplateEffectAudioProcessorEditor::showNextPreset},
        {loadPresetButton,
         QNTPresetButton::load,
         &TemplateEffectAudioProcessorEditor::loadPresetFromDialog},
        {savePresetButton,
         QNTPresetButton::save,
         &TemplateEffectAudioProcessorEditor::savePresetFromDialog},
    };
    for (const auto& b : buttons)
    {
        b.button.kind = b.kind;
        addAndMakeVisible (b.button);
        b.button.onClick = [this, action = b.action] { (this->*action)(); };
        b.button.colour = palette (2);
    }

    setKnobLook (mixControl, "MIX", 2);
    addAndMakeVisible (mixControl);
    setKnobLook (speedControl, "SPEED", 1);
    addAndMakeVisible (speedControl);
    setKnobLook (depthControl, "DEPTH", 1);
    addAndMakeVisible (depthControl);

    // Only the two ends of the frequency scale are labelled; its "HPF" and "LPF" are its own.
    frequencyControl.setScaleLabels ("20", "", "", "", "20k");
    setDialColours (frequencyControl, 1);
    addAndMakeVisible (frequencyControl);

    setKnobLook (driveControl, "DRIVE", 1);
    addAndMakeVisible (driveControl);

    muteSourceButton.colour = palette (1);
    addAndMakeVisible (muteSourceButton);

    setSize (editorWidth, editorHeight);

    // The enabled look must match Power before the first paint.
    timerCallback();
    startTimer (timerIntervalMs);
}

TemplateEffectAudioProcessorEditor::~TemplateEffectAudioProcessorEditor()
{
    stopTimer();
}

void TemplateEffectAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffffffff));
}

void TemplateEffectAudioProcessorEditor::resized()
{
    background.setBounds (getLocalBounds());
    pluginName.setBounds (10, 2, 122, 37);
    companyLogo.setBounds (10, 35, 100, 30);
    previousPresetButton.setBounds (140, 11, 8, 15);
    nextPresetButton.setBounds (307, 11, 8, 15);
    loadPresetButton.setBounds (275, 12, 18, 15);
    savePresetButton.setBounds (322, 10, 16, 16);
    presetLabel.setBounds (155, 10, 145, 17);
    mixControl.setVariantBounds (97, 33, 1, -10);
    speedControl.setVariantBounds (1, 84, 0, 0);
    depthControl.setVariantBounds (225, 84, 0, 0);
    frequencyControl.setDefaultBounds();
    driveControl.setVariantBounds (181, 181, 0, 0);
    muteSourceButton.setBounds (139, 299, 66, 18);
}

void TemplateEffectAudioProcessorEditor::timerCallback()
{
    // 0.5 itself counts as on.
    const bool on =
        ! (audioProcessor.parameters.getValue (audioProcessor.powerSpec.paramID) < 0.5f);

    background.enabled = on;
    background.repaint();

    mixControl.setEnabledDimmed (on);
    speedControl.setEnabledDimmed (on);
    depthControl.setEnabledDimmed (on);
    frequencyControl.setEnabledDimmed (on);
    driveControl.setEnabledDimmed (on);
    muteSourceButton.setEnabledDimmed (on);

    pluginName.updateFromParameter();

    // The dials read their parameters while painting: this is how they follow automation,
    // presets and restored states.
    mixControl.repaint();
    speedControl.repaint();
    depthControl.repaint();
    frequencyControl.repaint();
    driveControl.repaint();

    muteSourceButton.updateFromParameter();
}

void TemplateEffectAudioProcessorEditor::showCurrentPresetName()
{
    // The name comes from a file name in the shared folder: through the strict check.
    presetLabel.setText (UntrustedBytes::toDisplayString (presetManager.getCurrentPresetName()));
}

void TemplateEffectAudioProcessorEditor::showPreviousPreset()
{
    presetManager.loadPreviousPreset();
    showCurrentPresetName();
}

void TemplateEffectAudioProcessorEditor::showNextPreset()
{
    presetManager.loadNextPreset();
    showCurrentPresetName();
}

void TemplateEffectAudioProcessorEditor::loadPresetFromDialog()
{
    // The dialog returns at once; the name is shown when it has closed and the load has run.
    // The preset manager never calls back after its destruction, and the editor owns it; the
    // safe pointer keeps a late callback harmless all the same.
    juce::Component::SafePointer<TemplateEffectAudioProcessorEditor> safeThis (this);
    presetManager.loadPresetWithDialog (
        [safeThis]
        {
            if (safeThis != nullptr)
                safeThis->showCurrentPresetName();
        });
}

void TemplateEffectAudioProcessorEditor::savePresetFromDialog()
{
    juce::Component::SafePointer<TemplateEffectAudioProcessorEditor> safeThis (this);
    presetManager.savePresetWithDialog (
        [safeThis]
        {
            if (safeThis != nullptr)
                safeThis->showCurrentPresetName();
        });
}
