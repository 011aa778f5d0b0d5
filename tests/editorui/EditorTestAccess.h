/*
 * Gives tests direct references to the editor's child components and preset manager, and lets them
 * run its timer callback by hand. A typical test changes a parameter, calls tick() and then
 * inspects a component, with no need to wait for the real timer or pump messages.
 */
#pragma once

#include "TemplateEffectAudioProcessor.h"
#include "TemplateEffectAudioProcessorEditor.h"

/** Reaches the editor's private members from the tests (the editor declares it a friend). */
struct EditorTestAccess
{
    using Editor = TemplateEffectAudioProcessorEditor;

    /* The accessors return the live members, not copies: setting a field or sending a mouse event
       through them acts on the editor itself. The references dangle once the editor is destroyed. */
    static Background& background (Editor& e) { return e.background; }
    static QNTCompanyLogo& companyLogo (Editor& e) { return e.companyLogo; }
    static QNTPluginName& pluginName (Editor& e) { return e.pluginName; }
    static PresetManager& presetManager (Editor& e) { return e.presetManager; }
    static QNTPresetButton& previousPresetButton (Editor& e) { return e.previousPresetButton; }
    static QNTPresetButton& nextPresetButton (Editor& e) { return e.nextPresetButton; }
    static QNTPresetButton& loadPresetButton (Editor& e) { return e.loadPresetButton; }
    static QNTPresetButton& savePresetButton (Editor& e) { return e.savePresetButton; }
    static QNTPresetLabel& presetLabel (Editor& e) { return e.presetLabel; }
    static QNTRotaryControl& mixControl (Editor& e) { return e.mixControl; }
    static QNTRotaryControl& speedControl (Editor& e) { return e.speedControl; }
    static QNTRotaryControl& depthControl (Editor& e) { return e.depthControl; }
    static QNTFrequencyControl& frequencyControl (Editor& e) { return e.frequencyControl; }
    static QNTRotaryControl& driveControl (Editor& e) { return e.driveControl; }
    static QNTMuteToggleButton& muteSourceButton (Editor& e) { return e.muteSourceButton; }

    /** One tick of the editor's timer, as the framework would run it. */
    static void tick (Editor& e) { e.timerCallback(); }
};
