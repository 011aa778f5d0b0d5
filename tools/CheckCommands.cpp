/*
 * Runs the check host's commands against one plug-in binary: identity, bus layouts, parameters,
 * sample-exact audio, saved state, a stress run with heap counting, and a render to a WAV file. A
 * command resolves its path arguments, loads the plug-in through loadOrReport, records each result
 * in a Report and returns what report.finish gives. A failed check is recorded and the command
 * carries on, unless later steps need what failed; then it finishes early or skips to the next
 * case. VST2 and VST3 take separate paths wherever the framework's host would answer in place of
 * the plug-in. The tables of names, labels, defaults and settings all share one parameter order.
 */
#include "AllocationCounter.h"
#include "CheckHost.h"
#include "CheckScenario.h"
#include "IdentityChecks.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <cmath>
#include <iostream>
#include <thread>

namespace CheckHost
{
namespace
{
// Length of every per-parameter table here and the bound of the loops over them. Index i means the
// same parameter in each table, so a new parameter has to be added to the names, labels, defaults
// and settings together; a table left one short still compiles and gets a zero or empty last
// entry.
constexpr int numOwnParameters = 9;

// Relative paths are resolved against the working directory, and an absolute path is taken as it
// is. The result is a full path, which the child process in runAudio and the messages rely on.
juce::File pluginArgument (const Arguments& args, int index = 0)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (args[index]);
}

// Turns a failed load into a failed check that carries the host's error text, and hands back null.
// Callers must test the pointer before use; they do so and finish the command or skip the case.
// The rate and block size are only what the plug-in is loaded with: runStress sets others later on
// the same instance.
std::unique_ptr<juce::AudioPluginInstance> loadOrReport (Host& host,
                                                         Report& report,
                                                         const juce::File& plugin,
                                                         double sampleRate = 48000.0,
                                                         int blockSize = 512)
{
    juce::String error;
    auto instance = host.load (plugin, sampleRate, blockSize, error);
    report.check (instance != nullptr, "load " + plugin.getFullPathName() + ": " + error);
    return instance;
}

// Position in this table is the parameter's index in the plug-in: 1 is Mix, 4 and 5 are the two
// frequencies, 8 is Mute source. The index columns of the case tables below refer to it.
const juce::String parameterNames[numOwnParameters] = {"Power",
                                                       "Mix",
                                                       "Speed",
                                                       "Depth",
                                                       "Low frequency",
                                                       "Hi frequency",
                                                       "Mode frequency",
                                                       "Drive",
                                                       "Mute source"};

// Maps a frequency to its 0 to 1 position on a logarithmic scale from 20 Hz to 20 kHz. 20 Hz gives
// 0, 20000 Hz gives 1, and 80 Hz gives log2(4) / log2(1000) = 2 / 9.966, about 0.2007. The input
// must be above zero, as the logarithm has no finite value there.
float logProportion (float hz)
{
    return std::log2 (hz / 20.0f) / std::log2 (20000.0f / 20.0f);
}
} // namespace

//==============================================================================
int runIdentity (const Arguments& args)
{
    // The description read from the file and the loaded instance are checked separately: a failed
    // describe does not stop the load, and a failed load does not stop the VST3 factory check at
    // the end.
    Report report;
    // Declared ahead of any instance, so that the instance, destroyed in reverse order, goes
    // before the host that loaded it. The other commands keep the same order.
    Host host;
    const auto plugin = pluginArgument (args);
    const auto format = formatOf (plugin);

    juce::PluginDescription description;
    juce::String error;

    if (report.check (host.describe (plugin, description, error), "describe: " + error))
    {
        if (format == Format::vst3)
        {
            // Only the VST3 description is held to an exact name and version; for VST2 the same
            // two fields are just noted.
            report.expectEqual (description.name, juce::String ("Orvanta Dravel"), "name");
            report.expectEqual (description.version, juce::String ("1.0.1"), "version");
        }
        else
        {
            // The framework's VST2 host names a plug-in after its file and writes the effect's
            // version number in four parts; the effect's own answers are checked below.
            report.note ("VST2 host's description: name \"" + description.name + "\", version \""
                         + description.version + "\"");
        }

        report.expectEqual (description.manufacturerName, juce::String ("Quintal"), "manufacturer");
        report.check (! description.isInstrument, "not an instrument");
        report.expectEqual (description.numInputChannels, 2, "input channels");
        report.expectEqual (description.numOutputChannels, 2, "output channels");

        if (format == Format::vst3)
            report.expectEqual (description.category, juce::String ("Fx"), "VST3 category");
        else
            report.note ("category as the VST2 host names it: " + description.category);
    }

    // The instance lives only inside this block, so it has been destroyed by the time
    // checkVst3Factory below works on the plug-in file.
    if (auto instance = loadOrReport (host, report, plugin))
    {
        report.expectEqual (instance->getName(), juce::String ("Orvanta Dravel"), "instance name");
        report.expectEqual (instance->getLatencySamples(), 0, "latency");
        report.check (instance->getTailLengthSeconds() == 0.0, "tail 0 s");
        report.check (! instance->acceptsMidi(), "no MIDI input");
        report.check (! instance->producesMidi(), "no MIDI output");
        report.check (instance->hasEditor(), "has an editor");
        // The VST2 client reports the one program; the VST3 client publishes a program list
        // only for more than one program.
        if (format == Format::vst2)
            report.expectEqual (instance->getNumPrograms(), 1, "programs");
        else
            report.note ("VST3 programs seen by the host: "
                         + juce::String (instance->getNumPrograms()));

        // Noted rather than checked, so that the report shows the name without a particular text
        // being required.
        report.note ("program 0 name \"" + instance->getProgramName (0) + "\"");

        if (format == Format::vst2)
            checkVst2Effect (report, *instance);
    }

    // The second and third command arguments are used by this check alone, and so matter only for
    // a VST3 plug-in.
    if (format == Format::vst3)
        checkVst3Factory (report, plugin, args[1], args[2]);

    return report.finish ("identity " + formatName (format));
}

//==============================================================================
int runBuses (const Arguments& args)
{
    Report report;
    Host host;
    const auto plugin = pluginArgument (args);
    const auto format = formatOf (plugin);
    auto instance = loadOrReport (host, report, plugin);

    if (instance == nullptr)
        return report.finish ("buses");

    using Set = juce::AudioChannelSet;

    // One layout question and the answer expected of the plug-in. The question is only asked; no
    // layout is applied by it.
    struct Case
    {
        const char* what;
        Set in, out;
        bool accepted;
    };

    // The accepted layouts are those with the same set on both sides, and of these only mono and
    // stereo. 5.1 to 5.1 is there to show that equal sides alone are not enough, and the mixed
    // pairs that one supported side is not enough.
    const Case cases[] = {
        {"stereo to stereo", Set::stereo(), Set::stereo(), true},
        {"mono to mono", Set::mono(), Set::mono(), true},
        {"mono to stereo", Set::mono(), Set::stereo(), false},
        {"stereo to mono", Set::stereo(), Set::mono(), false},
        {"5.1 to 5.1", Set::create5point1(), Set::create5point1(), false},
        {"stereo to 5.1", Set::stereo(), Set::create5point1(), false},
    };

    for (const auto& c : cases)
    {
        // The framework's VST2 host decides by channel counts alone; ask the plug-in itself.
        const auto accepted = format == Format::vst2
                                  ? vst2AcceptsArrangement (*instance, c.in, c.out)
                                  : instance->checkBusesLayoutSupported (makeLayout (c.in, c.out));
        // The message states the expected answer, not the one received: a failed check named "mono
        // to stereo refused" means that the plug-in accepted that layout.
        report.check (accepted == c.accepted,
                      juce::String (c.what) + (c.accepted ? " accepted" : " refused"));
    }

    // Leave it in a state hosts use: mono, then back to the default stereo.
    for (const auto& set : {Set::mono(), Set::stereo()})
    {
        // The order matters: stereo comes last, so the instance ends in its default layout. Going
        // through mono first makes the stereo step a real change, not a request for the layout
        // already set.
        const auto layout = makeLayout (set, set);

        report.check (instance->setBusesLayout (layout), "set " + set.getDescription());

        // A layout call that reports success is not taken at its word; the channel counts of both
        // main buses are read back as well.
        report.expectEqual (instance->getMainBusNumInputChannels(),
                            set.size(),
                            "input channels after setting " + set.getDescription());
        report.expectEqual (instance->getMainBusNumOutputChannels(),
                            set.size(),
                            "output channels after setting " + set.getDescription());
    }

    return report.finish ("buses " + formatName (format));
}

//==============================================================================
int runParameters (const Arguments& args)
{
    Report report;
    Host host;
    const auto plugin = pluginArgument (args);
    const auto format = formatOf (plugin);
    auto instance = loadOrReport (host, report, plugin);

    if (instance == nullptr)
        return report.finish ("parameters");

    instance->prepareToPlay (48000.0, 512);
    // Copies the list of parameter pointers; the parameters themselves still belong to the
    // instance, so the list is of use only while the instance lives.
    const auto parameters = instance->getParameters();

    // The loops below index the first nine entries without testing them, so a shorter list has to
    // end the command here. More than nine is allowed, since a format may append parameters of its
    // own.
    if (! report.check (parameters.size() >= numOwnParameters, "at least nine parameters"))
        return report.finish ("parameters");

    for (int i = numOwnParameters; i < parameters.size(); ++i)
        report.note ("parameter added by the format: \"" + parameters[i]->getName (100) + "\"");

    // The unit is kept apart from the value text: at 20 kHz the text is "20k" and the label still
    // "hz". The on/off parameters and Mode frequency have no unit.
    const juce::String labels[numOwnParameters] = {"", "%", "%", "%", "hz", "hz", "", "%", ""};

    for (int i = 0; i < numOwnParameters; ++i)
    {
        report.expectEqual (parameters[i]->getName (100),
                            parameterNames[i],
                            "name of parameter " + juce::String (i));
        report.expectEqual (parameters[i]->getLabel(), labels[i], "label of " + parameterNames[i]);
        report.check (parameters[i]->isAutomatable(), parameterNames[i] + " is automatable");
    }

    // A value put in through setValue and the text expected back, for the parameter at index.
    struct TextCase
    {
        int index;
        float normalised;
        const char* text;
    };

    // Values set through the host's normalised form, and the display text the host gets back.
    const TextCase texts[] = {
        {0, 0.0f, "off"},
        {0, 1.0f, "on"},
        {1, 0.424f, "42.00"}, // snapped to the whole-percent interval
        {1, 1.0f, "100.00"},
        {2, 0.5f, "50.00"},
        {3, 0.0f, "0.00"},
        {4, 0.0f, "20"},
        {4, 0.5f, "632"},
        {4, 1.0f, "20k"},
        {5, logProportion (5000.0f), "5.0k"},
        {5, logProportion (1500.0f), "1.5k"},
        {6, 0.25f, "0.00"},
        {6, 0.75f, "1.00"},
        {7, 0.25f, "25.00"},
        {8, 1.0f, "on"},
        {8, 0.0f, "off"},
    };

    // The cases run in order on one live instance, each overwriting the value of the one before.
    // The text is read straight after setValue with no block processed in between, so it must
    // follow the set value at once. For example, 0.5 on Low frequency is 20 * 1000^0.5 = 632.5 Hz,
    // shown as "632", and 0.424 on Mix is 42.4, snapped to 42 and shown as "42.00".
    for (const auto& t : texts)
    {
        auto* parameter = parameters[t.index];
        parameter->setValue (t.normalised);
        report.expectEqual (parameter->getCurrentValueAsText(),
                            juce::String (t.text),
                            parameterNames[t.index] + " at " + juce::String (t.normalised));
    }

    if (format == Format::vst3)
    {
        // Defaults and text entry travel through the VST3 controller.
        const float defaults[numOwnParameters] = {1.0f,
                                                  0.75f,
                                                  0.5f,
                                                  0.5f,
                                                  logProportion (80.0f),
                                                  logProportion (5000.0f),
                                                  0.0f,
                                                  0.25f,
                                                  0.0f};

        // Compared with a tolerance, because the frequency defaults come from a logarithm in
        // float. 0.0001 of the scale is about 0.07 percent of a frequency, roughly 0.06 Hz at 80
        // Hz, and 0.01 percent points of Mix.
        for (int i = 0; i < numOwnParameters; ++i)
            report.check (std::abs (parameters[i]->getDefaultValue() - defaults[i]) < 1.0e-4f,
                          "default of " + parameterNames[i] + ": "
                              + juce::String (parameters[i]->getDefaultValue()));

        // Typed text and the normalised value it has to give: the way opposite to TextCase.
        struct EntryCase
        {
            int index;
            const char* text;
            float normalised;
        };

        // Covers the edges of text entry besides ordinary numbers. "150" is limited to 100 percent
        // and gives 1, while "inf" is not treated as a large number and gives 0. Switch text is
        // case-sensitive: "on" gives 1, "ON" gives 0.
        const EntryCase entries[] = {
            {5, "1.5k", logProportion (1500.0f)},
            {4, "80", logProportion (80.0f)},
            {4, "nan", 0.0f}, // no number: the lowest frequency
            {1, "150", 1.0f}, // limited to the range
            {1, "inf", 0.0f},
            {0, "on", 1.0f},
            {0, "ON", 0.0f},
        };

        for (const auto& e : entries)
        {
            // getValueForText only converts. The value is not set on the parameter, so the entries
            // do not affect one another.
            const auto value = parameters[e.index]->getValueForText (e.text);
            report.check (std::abs (value - e.normalised) < 1.0e-4f,
                          parameterNames[e.index] + " from text \"" + e.text
                              + "\": " + juce::String (value));
        }
    }

    instance->releaseResources();
    return report.finish ("parameters " + formatName (format));
}

//==============================================================================
int runAudio (const Arguments& args)
{
    Report report;
    Host host;
    const auto plugin = pluginArgument (args);
    const auto format = formatOf (plugin);
    const auto renderer = pluginArgument (args, 1);

    // Without the renderer there is nothing to compare with, so the command ends before the
    // plug-in is loaded.
    if (! report.check (renderer.existsAsFile(),
                        "reference renderer " + renderer.getFullPathName()))
        return report.finish ("audio");

    // Each channel count gets its own reference file, child process and plug-in instance, so no
    // processing state passes from mono to stereo. Failures inside use continue, which lets the
    // stereo pass run even when the mono one could not.
    for (int channels = 1; channels <= 2; ++channels)
    {
        const auto what = juce::String (channels == 1 ? "mono" : "stereo");
        // Deletes its file when it goes out of scope at the end of this pass, so the reference has
        // to be read into memory before then.
        const juce::TemporaryFile referenceFile (".raw");

        juce::ChildProcess child;
        const auto started =
            child.start (juce::StringArray{renderer.getFullPathName(),
                                           referenceFile.getFile().getFullPathName(),
                                           juce::String (channels)},
                         juce::ChildProcess::wantStdErr | juce::ChildProcess::wantStdOut);
        // Reading to the end waits until the child closes its output, and only then is the exit
        // code asked for, as it has a meaning only once the process has ended. If the child never
        // started, 1 stands in for the code and the check below fails.
        const auto output = started ? child.readAllProcessOutput() : juce::String();
        const auto exitCode = started ? child.getExitCode() : 1u;

        if (! report.check (started && exitCode == 0, what + " reference render: " + output))
            continue;

        // Sized from the scenario's own constants, so the file is expected to hold exactly one
        // full run of it at this channel count.
        juce::AudioBuffer<float> reference (channels,
                                            CheckScenario::blockSize * CheckScenario::numBlocks);

        if (! report.check (CheckScenario::readRaw (reference, referenceFile.getFile()),
                            what + " reference read"))
            continue;

        // Loaded with the scenario's rate and block size, not loadOrReport's defaults, so that the
        // plug-in and the reference work under the same conditions.
        auto instance = loadOrReport (
            host, report, plugin, CheckScenario::sampleRate, CheckScenario::blockSize);

        if (instance == nullptr)
            continue;

        const auto result = CheckScenario::run (*instance, channels);

        // Has to pass before the comparison, which reads the result by channel index up to this
        // count.
        if (! report.check (result.getNumChannels() == channels, what + " scenario runs"))
            continue;

        // Needed besides the difference below: a comparison with NaN is false, so jmax would keep
        // the old maximum and a NaN sample would leave maxDifference unchanged.
        report.check (allFinite (result), what + " output finite");

        double maxDifference = 0.0;
        double outputPeak = 0.0;

        for (int channel = 0; channel < channels; ++channel)
        {
            for (int i = 0; i < result.getNumSamples(); ++i)
            {
                const auto a = (double)result.getSample (channel, i);
                // The samples are widened to double before subtracting, so that a difference in
                // the last bit of a float is kept and not rounded away.
                maxDifference = juce::jmax (
                    maxDifference, std::abs (a - (double)reference.getSample (channel, i)));
                outputPeak = juce::jmax (outputPeak, std::abs (a));
            }
        }

        // Guards the equality check against passing for nothing: two silent buffers would also
        // differ by 0. The limit of 0.01 is a peak of -40 dB.
        report.check (outputPeak > 0.01,
                      what + " output is not silent (peak " + juce::String (outputPeak) + ")");
        // Exact equality is meant, with no tolerance: a single sample off by one float step fails
        // the check.
        report.check (maxDifference == 0.0,
                      what + " output equals the in-process processor's (largest difference "
                          + juce::String (maxDifference) + ")");
    }

    return report.finish ("audio " + formatName (format));
}

//==============================================================================
namespace
{
// Reads four bytes from offset with no bounds check; the caller must know that offset + 4 lies
// within the block. The fields of the VST2 bank record are in this byte order.
juce::uint32 bigEndianAt (const juce::MemoryBlock& block, size_t offset)
{
    return juce::ByteOrder::bigEndianInt (static_cast<const char*> (block.getData()) + offset);
}

// The same for little-endian fields, and with the same duty on the caller. The processor's blob
// uses this order for its magic number and its XML length, unlike the bank record around it.
juce::uint32 littleEndianAt (const juce::MemoryBlock& block, size_t offset)
{
    return juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + offset);
}

/** The VST3 component state: a "VstW" header, then the VST2 bank record around the
    processor's blob, then the framework's private data. */
void checkVst3StateLayout (Report& report, const juce::MemoryBlock& state)
{
    constexpr size_t bank = 16; // after the "VstW" header
    // With bank at 16 the blob starts at byte 176. The four bytes just before it, at bank + 156,
    // hold the chunk's size.
    constexpr size_t blob = bank + 160;

    // Everything read at a fixed offset below ends at byte 183, so a state of more than 185 bytes
    // covers those reads. The 9 is the blob's size beyond its text: 4 bytes of magic, 4 of length
    // and 1 closing zero.
    if (! report.check (state.getSize() > blob + 9, "VST3 state holds a bank and a blob"))
        return;

    report.expectEqual (
        (int)bigEndianAt (state, 0), (int)juce::ByteOrder::bigEndianInt ("VstW"), "VstW header");
    report.expectEqual (
        (int)bigEndianAt (state, bank), (int)juce::ByteOrder::bigEndianInt ("CcnK"), "bank magic");
    report.expectEqual ((int)bigEndianAt (state, bank + 8),
                        (int)juce::ByteOrder::bigEndianInt ("FBCh"),
                        "bank kind");
    report.note ("bank version " + juce::String (bigEndianAt (state, bank + 12)));
    report.expectEqual ((int)bigEndianAt (state, bank + 16),
                        (int)juce::ByteOrder::bigEndianInt ("Od4v"),
                        "bank plug-in ID");
    report.expectEqual ((int)bigEndianAt (state, bank + 20), 0x10001, "bank plug-in version");

    // Counts the bytes from the blob's start, so a chunk of 1000 bytes must belong to a state of
    // 176 + 1000 = 1176 bytes.
    const auto chunkSize = bigEndianAt (state, bank + 156);
    report.expectEqual (
        (size_t)(blob + chunkSize), state.getSize(), "the chunk runs to the end of the state");
    // Read in little-endian order, the bytes 56 43 32 21 in the file are the characters V, C, 2
    // and !.
    report.expectEqual ((int)littleEndianAt (state, blob), 0x21324356, "blob magic VC2!");

    // The chunk holds the processor's blob, then the framework's private data.
    const auto xmlBytes = littleEndianAt (state, blob + 4);
    // The length comes from the state itself and is checked against the chunk. The comparison is
    // strict, so at least one byte must follow the blob inside the chunk. A length of 600 puts the
    // text at bytes 184 to 783, the zero at 784 and the private data from 785.
    report.check (xmlBytes + 9 < chunkSize, "the blob lies inside the chunk");

    // Guards the reads of the text and of the byte after it. The last one read is text[xmlBytes],
    // at blob + 8 + xmlBytes, which is exactly the offset tested here. The check above only
    // records a failure and does not stop the function, so this test is needed too.
    if (blob + 8 + xmlBytes < state.getSize())
    {
        const auto* text = static_cast<const char*> (state.getData()) + blob + 8;
        const auto xml = juce::String::fromUTF8 (text, (int)xmlBytes);
        // Two spellings are accepted because the root tag may close at once or go on with
        // attributes. Testing the very start of the text also rules out an XML declaration ahead
        // of it.
        report.check (xml.startsWith ("<Wyvern_1>") || xml.startsWith ("<Wyvern_1 "),
                      "blob XML root, no declaration");
        report.check (! xml.containsChar ('\n'), "blob XML on one line");
        report.expectEqual ((int)text[xmlBytes], 0, "blob ends in a zero byte");
    }

    // The framework's private data (the bypass state) ends with its own identifier.
    const juce::String identifier ("JUCEPrivateData");
    const auto identifierSize = (size_t)identifier.length();

    // Demands at least one byte between the blob and the 15-byte identifier, and also makes sure
    // that stepping back from the end stays inside the state.
    if (report.check (state.getSize() > blob + 9 + xmlBytes + identifierSize,
                      "private data after the blob"))
    {
        const auto* end = static_cast<const char*> (state.getData()) + state.getSize();
        report.expectEqual (juce::String (end - identifierSize, identifierSize),
                            identifier,
                            "the framework's private data follows the blob");
    }
}

// Takes the normalised values of the plug-in's own parameters and leaves out any the format added,
// so that two instances can be compared index by index. The result is shorter than nine if the
// instance has fewer parameters.
std::vector<float> ownValues (juce::AudioPluginInstance& instance)
{
    std::vector<float> values;

    for (int i = 0; i < numOwnParameters && i < instance.getParameters().size(); ++i)
        values.push_back (instance.getParameters()[i]->getValue());

    return values;
}

// Drives the instance only for its side effects, such as delivering queued parameter changes; the
// output is thrown away. Position and noise seed start afresh on every call, so each call begins
// with the same signal. The instance must have been prepared for at least this block size.
void processBlocks (juce::AudioPluginInstance& instance, int numBlocks, int blockSize, int channels)
{
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    std::uint32_t noise = 1u;

    for (int i = 0; i < numBlocks; ++i)
    {
        CheckScenario::fillSignal (buffer, (std::int64_t)i * blockSize, noise);
        instance.processBlock (buffer, midi);
    }
}
} // namespace

int runState (const Arguments& args)
{
    Report report;
    Host host;
    const auto plugin = pluginArgument (args);
    const auto format = formatOf (plugin);

    // Two instances are alive at once, so a restored value in the second can only have come
    // through the saved state, not from the first one's own memory of it.
    auto first = loadOrReport (host, report, plugin);
    auto second = loadOrReport (host, report, plugin);

    if (first == nullptr || second == nullptr)
        return report.finish ("state");

    first->prepareToPlay (48000.0, 512);
    // Every value differs from the default listed in runParameters, Power 0 against 1 or Mix 0.33
    // against 0.75 for example. A restore that did nothing would therefore show up in all nine
    // checks.
    const float settings[numOwnParameters] = {
        0.0f, 0.33f, 0.9f, 0.12f, 0.25f, 0.6f, 1.0f, 0.8f, 1.0f};

    for (int i = 0; i < numOwnParameters; ++i)
        first->getParameters()[i]->setValue (settings[i]);

    // One block carries the changes to a VST3 processor.
    processBlocks (*first, 1, 512, 2);

    juce::MemoryBlock saved;
    first->getStateInformation (saved);
    report.check (saved.getSize() > 0, "state saved");

    // The state goes in before prepareToPlay, so the values also have to survive the preparation
    // that follows.
    second->setStateInformation (saved.getData(), (int)saved.getSize());
    second->prepareToPlay (48000.0, 512);
    processBlocks (*second, 1, 512, 2);

    // The restored values are compared with what the first instance reports after its block, not
    // with the settings table, so any snapping of a set value affects both sides alike.
    const auto expected = ownValues (*first);
    const auto restored = ownValues (*second);

    for (int i = 0; i < numOwnParameters && i < (int)restored.size(); ++i)
        report.check (std::abs (restored[(size_t)i] - expected[(size_t)i]) < 1.0e-5f,
                      "restored " + parameterNames[i] + ": " + juce::String (restored[(size_t)i])
                          + ", saved " + juce::String (expected[(size_t)i]));

    // Saving again from the restored instance tests the round trip byte for byte, which goes
    // further than the parameter values compared above.
    juce::MemoryBlock savedAgain;
    second->getStateInformation (savedAgain);

    if (format == Format::vst3)
    {
        // The host's wrapper adds its own framing; compare the plug-in's component states.
        juce::MemoryBlock firstComponent, secondComponent;
        report.check (getVst3ComponentState (*first, firstComponent),
                      "VST3 component state of the first instance");
        report.check (getVst3ComponentState (*second, secondComponent),
                      "VST3 component state of the second instance");
        report.check (firstComponent == secondComponent,
                      "the restored instance saves the same component state");
        // Checking one state is enough for both, provided that the comparison above found them
        // equal.
        checkVst3StateLayout (report, firstComponent);
    }
    else
    {
        report.check (saved == savedAgain, "the restored instance saves the same state");
    }

    // A foreign state changes nothing.
    const char garbage[] = "not a state of this plug-in";
    second->setStateInformation (garbage, (int)sizeof (garbage));
    // Gives a change that is only delivered with a block the chance to appear before the values
    // are read again.
    processBlocks (*second, 1, 512, 2);
    const auto afterGarbage = ownValues (*second);
    // An exact comparison of all the values: nothing should have been written, so no rounding has
    // to be allowed for.
    report.check (afterGarbage == restored, "a foreign state leaves the values as they were");

    first->releaseResources();
    second->releaseResources();
    return report.finish ("state " + formatName (format));
}

//==============================================================================
namespace
{
/** A value set through the edit controller from a thread other than the audio thread reaches
    the processor with no block in between: the component's state holds it at once. */
void checkControllerReachesProcessor (Report& report,
                                      juce::AudioPluginInstance& instance,
                                      Vst3EditController& controller)
{
    constexpr int mixIndex = 1;
    // Joined before the state is read, so the value must have arrived within the call itself, and
    // nothing runs alongside the read. The join also keeps the captured reference valid for the
    // thread's whole life.
    std::thread other ([&controller] { controller.setNormalized (mixIndex, 0.33); });
    other.join();

    const auto xml = readPluginStateXml (instance, Format::vst3);
    // Points into the tree that xml owns, so it must not be used after xml has gone.
    const auto* mix = xml != nullptr ? xml->getChildByAttribute ("id", "mixId") : nullptr;
    // -1 lies outside Mix's 0 to 100 range, so a missing state, element or attribute fails the
    // check below like a wrong value. The state holds percent, not the normalised form: 0.33 is
    // expected as 33.
    const auto value = mix != nullptr ? mix->getDoubleAttribute ("value", -1.0) : -1.0;
    report.check (std::abs (value - 33.0) < 1.0e-3,
                  "Mix set through the edit controller from another thread reaches the "
                  "processor before any block: the state holds "
                      + juce::String (value));
}
} // namespace

int runStress (const Arguments& args)
{
    Report report;
    Host host;
    const auto plugin = pluginArgument (args);
    const auto format = formatOf (plugin);
    auto instance = loadOrReport (host, report, plugin);

    if (instance == nullptr)
        return report.finish ("stress");

    // Seven rates, five block sizes and two channel counts make 70 runs on one instance, which is
    // prepared again for each.
    const double sampleRates[] = {8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0};
    const int blockSizes[] = {1, 7, 64, 512, 4096};
    constexpr int framesPerRun = 8192;

    // Every heap call made while a block is processed is counted, in the host and in the
    // plug-in alike: none is allowed on the audio thread.
    juce::DynamicLibrary watchedModule;
    report.check (watchAllocations (plugin, watchedModule),
                  juce::String ("allocations counted through ")
                      + AllocationCounter::describeMechanism());

    // Host automation from a second thread while blocks run. A VST2 host's setParameter calls
    // reach the effect on the calling thread; a VST3 host sets values through its edit
    // controller, which the framework's host would only queue to the audio thread, so the
    // VST3 values go through an edit controller of the check host's own.
    std::unique_ptr<Vst3EditController> controller;

    if (format == Format::vst3)
    {
        // Built from the live instance, so it must be released before the instance is.
        controller = std::make_unique<Vst3EditController> (*instance, plugin);

        if (report.check (controller->isValid(), "VST3 edit controller: " + controller->getError()))
            checkControllerReachesProcessor (report, *instance, *controller);
    }

    // Both are shared with the automation thread and therefore atomic. They are declared before
    // the thread starts and outlive it through the join below.
    std::atomic<bool> running{true};
    std::atomic<int> changes{0};
    auto* target = instance.get();
    // Null for VST2 and also when the VST3 controller could not be set up; the thread then falls
    // back to the host's setValue. The unique_ptr keeps ownership, so the thread must be joined
    // before it is reset.
    auto* editController =
        controller != nullptr && controller->isValid() ? controller.get() : nullptr;

    // From here to the join no path may leave the function, because destroying a thread that is
    // still joinable ends the program. The loops below therefore use continue and never return.
    std::thread automation (
        [&running, &changes, target, editController]
        {
            // A fixed seed repeats the same sequence of indices and values in every run of the
            // command; how they fall between the blocks still depends on thread timing.
            juce::Random random (4711);
            // The thread's own copy of the pointer list, taken once, so that the loop does not go
            // back to the instance for it.
            const auto parameters = target->getParameters();

            while (running.load())
            {
                // Limited to the plug-in's own parameters: nextInt gives 0 to 8 when there are
                // nine or more, so those added by the format are never moved.
                const auto index =
                    random.nextInt (juce::jmin (numOwnParameters, parameters.size()));
                const auto value = random.nextFloat();

                if (editController != nullptr)
                    editController->setNormalized (index, value);
                else
                    parameters[index]->setValue (value);

                changes.fetch_add (1);
                std::this_thread::yield();
            }
        });

    int runs = 0;
    bool everythingFinite = true;
    // Adds up the affected blocks over all runs for the closing check, while each run also reports
    // its own count.
    std::int64_t allocatingBlocks = 0;

    for (const auto sampleRate : sampleRates)
    {
        for (const auto blockSize : blockSizes)
        {
            for (int channels = 1; channels <= 2; ++channels)
            {
                const auto set =
                    channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
                // The layout may only change while the instance is not prepared, so each run goes
                // through release, layout, rate and block size, and prepare, in that order. If the
                // layout is refused, continue leaves the instance released and the next run starts
                // the sequence again.
                instance->releaseResources();

                if (! report.check (instance->setBusesLayout (makeLayout (set, set)),
                                    "layout " + set.getDescription()))
                    continue;

                instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
                instance->prepareToPlay (sampleRate, blockSize);

                juce::AudioBuffer<float> buffer (channels, blockSize);
                juce::MidiBuffer midi;
                std::uint32_t noise = 99u;
                // Keeps the runs near 8192 frames whatever the block size: 8192 blocks of 1, 1170
                // of 7, 16 of 512. For 4096 the division gives 2, and the lower limit raises it to
                // 4.
                const auto numBlocks = juce::jmax (4, framesPerRun / blockSize);
                bool finite = true;

                // One block first, not counted: the framework's VST3 host (the check host's
                // side) sizes its own bus mapping in its first block for a channel count. Every
                // later block is counted.
                CheckScenario::fillSignal (buffer, 0, noise);
                instance->processBlock (buffer, midi);

                // Taken after the uncounted first block, to give the run's totals as a difference,
                // since the counter itself is never reset.
                const auto countsBefore = AllocationCounter::get();
                int blocksWithHeapCalls = 0;

                for (int block = 0; block < numBlocks; ++block)
                {
                    // Done before the scope opens, and on a buffer allocated ahead of the loop, so
                    // the host's own preparation is kept out of the count.
                    CheckScenario::fillSignal (buffer, (std::int64_t)block * blockSize, noise);
                    const auto before = AllocationCounter::get();

                    {
                        // Covers processBlock and nothing else. Counting belongs to the calling
                        // thread, so heap calls of the automation thread are not charged to the
                        // block, and neither are the state calls below.
                        const AllocationCounter::Scope audioThread;
                        instance->processBlock (buffer, midi);
                    }

                    const auto after = AllocationCounter::get();

                    // Frees are compared as well as allocations, so a block that only releases
                    // memory counts too.
                    if (after.allocations != before.allocations || after.frees != before.frees)
                        ++blocksWithHeapCalls;

                    // Once a run has turned non-finite, the short circuit skips the scan for its
                    // remaining blocks and the result stays false.
                    finite = finite && allFinite (buffer);

                    // Save and restore the state between blocks, as a host does on a project save
                    // or an undo.
                    if (block % juce::jmax (1, numBlocks / 4) == 0)
                    {
                        juce::MemoryBlock state;
                        instance->getStateInformation (state);
                        instance->setStateInformation (state.getData(), (int)state.getSize());
                    }
                }

                if (! finite)
                    everythingFinite = false;

                const auto runName = juce::String (sampleRate) + " Hz, block "
                                     + juce::String (blockSize) + ", " + set.getDescription();
                report.check (finite, "finite output at " + runName);

                const auto countsAfter = AllocationCounter::get();
                report.check (
                    blocksWithHeapCalls == 0,
                    "no heap call in any process call at " + runName + ": "
                        + juce::String (countsAfter.allocations - countsBefore.allocations)
                        + " allocations (" + juce::String (countsAfter.bytes - countsBefore.bytes)
                        + " bytes) and " + juce::String (countsAfter.frees - countsBefore.frees)
                        + " frees in " + juce::String (blocksWithHeapCalls) + " of "
                        + juce::String (numBlocks) + " blocks");
                allocatingBlocks += blocksWithHeapCalls;
                ++runs;
            }
        }
    }

    // Must come before the join, as the thread's loop ends only when it sees this flag.
    running = false;
    automation.join();
    instance->releaseResources();

    // Only now is nobody using the raw pointer given to the thread, and the instance the
    // controller was built from still exists.
    controller.reset();

    report.note (juce::String (runs) + " runs, " + juce::String (changes.load())
                 + " parameter changes from a second thread"
                 + (format == Format::vst3 ? " (through the VST3 edit controller)" : ""));
    report.check (everythingFinite, "nothing non-finite in any run");
    report.check (allocatingBlocks == 0,
                  "no heap call on the audio thread in any run (" + juce::String (allocatingBlocks)
                      + " blocks with heap calls)");
    return report.finish ("stress " + formatName (format));
}

//==============================================================================
namespace
{
// Levels below -150 dB are shown as -150.0, which gives silence a finite number: a gain of 0
// prints "-150.0 dBFS" and a gain of 0.5 prints "-6.0 dBFS".
juce::String decibels (float gain)
{
    return juce::String (juce::Decibels::gainToDecibels (gain, -150.0f), 1) + " dBFS";
}

void printLevels (const juce::String& what, const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        std::cout << what << " channel " << channel + 1 << ": peak "
                  << decibels (buffer.getMagnitude (channel, 0, buffer.getNumSamples())) << ", RMS "
                  << decibels (buffer.getRMSLevel (channel, 0, buffer.getNumSamples()))
                  << std::endl;
}
} // namespace

int runRender (const Arguments& args)
{
    Report report;
    Host host;
    const auto plugin = pluginArgument (args);
    const auto outputFile = pluginArgument (args, 1);
    // Defaults to 5 seconds and is held between 0.1 and 60. Text that is not a number reads as 0
    // and so gives 0.1 s. The upper limit also bounds memory, since input and output are held
    // whole: 60 s of stereo float takes about 23 MB for each.
    const auto seconds = args.size() > 2 ? juce::jlimit (0.1, 60.0, args[2].getDoubleValue()) : 5.0;

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    auto instance = loadOrReport (host, report, plugin, sampleRate, blockSize);

    // The test of the output argument returns before anything is rendered and, above all, before
    // the output file is deleted further down. With no instance it is not reached.
    if (instance == nullptr || ! report.check (args[1].isNotEmpty(), "an output file is given"))
        return report.finish ("render");

    report.check (instance->setBusesLayout (makeLayout (juce::AudioChannelSet::stereo(),
                                                        juce::AudioChannelSet::stereo())),
                  "stereo layout");
    instance->prepareToPlay (sampleRate, blockSize);

    const auto totalFrames = (int)(seconds * sampleRate);
    juce::AudioBuffer<float> input (2, totalFrames), output (2, totalFrames), block (2, blockSize);
    juce::MidiBuffer midi;
    std::uint32_t noise = 2024u;

    // The last pass may be shorter: 5 s is 240000 frames, which is 468 full blocks and one of 384.
    for (int start = 0; start < totalFrames; start += blockSize)
    {
        const auto frames = juce::jmin (blockSize, totalFrames - start);
        // Shrinks the block to the frames left, so that the plug-in processes no samples beyond
        // the end. The last argument reuses the memory already held instead of allocating again.
        block.setSize (2, frames, false, false, true);
        CheckScenario::fillSignal (block, start, noise);
        // The input has to be kept before processBlock, which overwrites the block with the
        // output.
        input.copyFrom (0, start, block, 0, 0, frames);
        input.copyFrom (1, start, block, 1, 0, frames);
        instance->processBlock (block, midi);
        output.copyFrom (0, start, block, 0, 0, frames);
        output.copyFrom (1, start, block, 1, 0, frames);
    }

    instance->releaseResources();
    report.check (allFinite (output), "finite output");

    // FileOutputStream appends to a file that already exists, so an old render has to go first.
    // The parent folder is created because the stream cannot open a file in a missing one.
    outputFile.deleteFile();
    outputFile.getParentDirectory().createDirectory();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        // 32-bit float samples: the effect adds up to +24 dB of the band, so the output may
        // rise above full scale, which integer samples would clip.
        wav.createWriterFor (new juce::FileOutputStream (outputFile), sampleRate, 2, 32, {}, 0));

    if (report.check (writer != nullptr, "open " + outputFile.getFullPathName()))
        report.check (writer->writeFromAudioSampleBuffer (output, 0, totalFrames),
                      "write the WAV file");

    // Destroying the writer completes the WAV header and closes the stream it owns, so the file is
    // finished before the line below reports it.
    writer.reset();

    std::cout << "rendered " << juce::String (seconds, 1) << " s through " << plugin.getFileName()
              << " into " << outputFile.getFullPathName() << std::endl;
    // Levels of the input and output are printed for the reader to compare; they are not checked
    // and do not affect the result.
    printLevels ("input ", input);
    printLevels ("output", output);
    return report.finish ("render");
}
} // namespace CheckHost
