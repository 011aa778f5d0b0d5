#pragma once

#include <memory>

#include "EditorTestAccess.h"
#include "EditorTestSupport.h"

/** A processor with an editor whose preset manager works in a temporary folder, and helpers to
    act as the host. */
class EditorFixture : public ::testing::Test
{
protected:
    using A = EditorTestAccess;

    EditorFixture()
    {
        // A folder of its own per test: ctest runs the tests in parallel processes, which would
        // all pick the same "nonexistent" name.
        presetFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("OrvantaEditorTest-" + juce::Uuid().toString());
        presetFolder.createDirectory();
    }

    ~EditorFixture() override
    {
        editor.reset();
        presetFolder.deleteRecursively();
    }

    TemplateEffectAudioProcessorEditor& openEditor()
    {
        editor = std::make_unique<TemplateEffectAudioProcessorEditor> (
            processor, presetFolder.getFullPathName().toStdString());
        return *editor;
    }

    /** Sets a parameter the way a host does: through the framework's parameter, normalised. */
    void hostSet (const juce::String& id, float realValue)
    {
        auto* parameter = processor.parameters.treeState.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        const auto range = processor.parameters.getParameterRange (id);
        parameter->setValueNotifyingHost (range.convertTo0to1 (realValue));
    }

    float value (const juce::String& id) { return processor.parameters.getValue (id); }

    /** Writes a preset file of this plug-in with every parameter at its default except Mix
        (normalised); values are normalised, as in the files the preset manager writes. */
    juce::File writePreset (const juce::String& fileName,
                            float mixNormalised,
                            const juce::String& productLine = "Orvanta Dravel")
    {
        juce::String text;
        text << productLine << "\r\n9\r\n";
        const std::pair<const char*, float> entries[] = {
            {"powerId", 1.0f},
            {"mixId", mixNormalised},
            {"speedId", 0.5f},
            {"depthId", 0.5f},
            {"freqLoId", 0.200687f},
            {"freqHiId", 0.799313f},
            {"freqModeId", 0.0f},
            {"driveId", 0.25f},
            {"muteSourceId", 0.0f},
        };
        for (auto& [id, v] : entries)
            text << id << "\r\n" << juce::String (v) << "\r\n";
        const auto file = presetFolder.getChildFile (fileName);
        file.replaceWithText (text, false, false, nullptr);
        return file;
    }

    TemplateEffectAudioProcessor processor;
    juce::File presetFolder;
    std::unique_ptr<TemplateEffectAudioProcessorEditor> editor;
};

/** The editor's own tests use the fixture under a shorter suite name. */
using Editor = EditorFixture;
