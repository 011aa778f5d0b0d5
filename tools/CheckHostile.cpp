// The hostile-host command: what a hostile or careless host can hand the plug-in (states it
// never wrote, non-finite parameter values, sample rates no device has), each followed by
// what a host does next (a clean state, a valid prepare). Nothing may crash the host, put
// non-finite or runaway samples out, linger into the clean session or be saved in a form the
// plug-in cannot read back.

#include "AllocationCounter.h"
#include "CheckHost.h"
#include "CheckHostileWrapper.h"
#include "CheckHostileCalls.h"
#include "CheckScenario.h"
#include "IdentityChecks.h"

#include <cmath>
#include <functional>
#include <limits>

namespace CheckHost
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int comparisonBlocks = 480;          // 5 s: whole cycles of the slowest sweep
constexpr juce::uint32 blobMagic = 0x21324356; // "VC2!" read as a little-endian number
constexpr size_t bankHeaderSize = 160;         // the VST2 bank record before its chunk
constexpr size_t largestSavedState = 64 * 1024;
constexpr double largestPrepareAllocation = 64.0 * 1024.0 * 1024.0;
constexpr float largestPeak = 32.0f; // the input peaks near 0.5; the effect adds at most +24 dB
constexpr int settleBlocks = 16;
constexpr float levelTolerance = 1.0f; // dB

const juce::String stateRoot ("Wyvern_1");

juce::File pluginArgument (const Arguments& args)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
}

//==============================================================================
/** A saved state split around the plug-in's blob: the host's framing before it (for a VST3
    the component's header, then the VST2 bank record), the blob, and what follows it in the
    chunk (the framework's private data). */
struct SplitState
{
    juce::MemoryBlock whole;
    size_t blobStart = 0;
    size_t blobSize = 0;

    juce::String xmlText() const
    {
        const auto* text = static_cast<const char*> (whole.getData()) + blobStart + 8;
        return juce::String::fromUTF8 (text, (int)(blobSize - 9));
    }
};

bool readState (juce::AudioPluginInstance& instance, Format format, SplitState& result)
{
    result = {};

    if (format == Format::vst3)
    {
        if (! getVst3ComponentState (instance, result.whole))
            return false;

        result.blobStart = 16 + bankHeaderSize; // after the "VstW" header
    }
    else
    {
        instance.getStateInformation (result.whole);
        result.blobStart = bankHeaderSize;
    }

    const auto* bytes = static_cast<const char*> (result.whole.getData());

    if (result.whole.getSize() < result.blobStart + 9
        || juce::ByteOrder::bigEndianInt (bytes + result.blobStart - bankHeaderSize)
               != juce::ByteOrder::bigEndianInt ("CcnK")
        || juce::ByteOrder::littleEndianInt (bytes + result.blobStart) != blobMagic)
        return false;

    const auto xmlBytes = (size_t)juce::ByteOrder::littleEndianInt (bytes + result.blobStart + 4);
    result.blobSize = 8 + xmlBytes + 1;
    return result.blobStart + result.blobSize <= result.whole.getSize();
}

/** The same framing around another blob text, the bank's sizes adjusted. */
juce::MemoryBlock withBlobText (const SplitState& state, const juce::MemoryBlock& xmlText)
{
    const auto* bytes = static_cast<const char*> (state.whole.getData());
    const auto tailStart = state.blobStart + state.blobSize;

    juce::MemoryBlock blob;
    const auto length = (juce::uint32)xmlText.getSize();
    blob.append (&blobMagic, 4); // little-endian machines only, as the plug-in's own writer
    blob.append (&length, 4);
    blob.append (xmlText.getData(), xmlText.getSize());
    blob.append ("", 1);

    juce::MemoryBlock result;
    result.append (bytes, state.blobStart);
    result.append (blob.getData(), blob.getSize());
    result.append (bytes + tailStart, state.whole.getSize() - tailStart);

    const auto delta = (juce::int64)blob.getSize() - (juce::int64)state.blobSize;
    auto* bank = static_cast<char*> (result.getData()) + state.blobStart - bankHeaderSize;

    for (const size_t field : {(size_t)4, (size_t)156}) // the bank's byte size, the chunk's size
    {
        const auto value = (juce::int64)juce::ByteOrder::bigEndianInt (bank + field) + delta;
        const auto bytes = (juce::uint32)value;

        for (int i = 0; i < 4; ++i)
            bank[field + (size_t)i] = (char)((bytes >> (8 * (3 - i))) & 0xffu);
    }

    return result;
}

bool applyState (juce::AudioPluginInstance& instance, Format format, const juce::MemoryBlock& state)
{
    if (format == Format::vst3)
        return setVst3ComponentState (instance, state);

    instance.setStateInformation (state.getData(), (int)state.getSize());
    return true;
}

juce::MemoryBlock textBlock (const juce::String& text)
{
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

/** The parameter values the plug-in's state holds, by id. */
juce::StringPairArray stateValues (const juce::XmlElement& xml)
{
    juce::StringPairArray values;

    for (auto* child : xml.getChildIterator())
        if (child->hasAttribute ("id"))
            values.set (child->getStringAttribute ("id"), child->getStringAttribute ("value"));

    return values;
}

//==============================================================================
/** One hostile state: its XML text made from the plug-in's own default text. */
struct HostileState
{
    const char* name;
    std::function<juce::MemoryBlock (const juce::String& defaultText)> make;
};

/** The default text with one parameter's child turned into an element of another type that
    carries the parameter's id and a non-finite value. */
juce::MemoryBlock foreignChild (const juce::String& defaultText, const char* id, const char* value)
{
    auto xml = juce::parseXML (defaultText);

    if (xml == nullptr)
        return {};

    for (auto* child : xml->getChildIterator())
    {
        if (child->getStringAttribute ("id") == id)
        {
            child->setTagName ("Setting");
            child->setAttribute ("value", value);
        }
    }

    return textBlock (xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
}

/** The default text with more inside its root, before the closing tag. */
juce::MemoryBlock insideRoot (const juce::String& defaultText, const juce::MemoryBlock& extra)
{
    const auto end = defaultText.lastIndexOf ("</" + stateRoot + ">");
    auto text = textBlock (defaultText.substring (0, end));
    text.append (extra.getData(), extra.getSize());
    const auto rest = textBlock (defaultText.substring (end));
    text.append (rest.getData(), rest.getSize());
    return text;
}

/** The default text with the given attributes: on the root when the id is null, otherwise in
    place of those of the parameter's child (which keeps its id). */
juce::MemoryBlock
withAttributes (const juce::String& defaultText, const char* id, const juce::String& attributes)
{
    if (id == nullptr)
        return textBlock (defaultText.replaceFirstOccurrenceOf (
            "<" + stateRoot + ">", "<" + stateRoot + attributes + ">"));

    const auto idAttribute = juce::String ("id=\"") + id + "\"";
    const auto start = defaultText.indexOf (idAttribute);
    const auto end = start < 0 ? -1 : defaultText.indexOf (start, "/>");

    if (end < 0)
        return {};

    return textBlock (defaultText.substring (0, start) + idAttribute + attributes
                      + defaultText.substring (end));
}

/** Mix at 33 %: a setting that a state keeps and a lost state loses. */
juce::String withMixAt33 (const juce::String& defaultText)
{
    auto xml = juce::parseXML (defaultText);

    if (xml == nullptr)
        return defaultText;

    if (auto* mix = xml->getChildByAttribute ("id", "mixId"))
        mix->setAttribute ("value", 33.0);

    return xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

std::vector<HostileState> hostileStates()
{
    return {
        {"foreign-element-mix-nan",
         [] (const juce::String& text) { return foreignChild (text, "mixId", "nan"); }},
        {"foreign-element-drive-minus-inf",
         [] (const juce::String& text) { return foreignChild (text, "driveId", "-inf"); }},
        {"entities",
         [] (const juce::String& text)
         {
             // Five levels of ten references: a megabyte of text if expanded.
             juce::String doctype = "<!DOCTYPE " + stateRoot + " [<!ENTITY e0 \"0123456789\">";

             for (int level = 1; level <= 5; ++level)
             {
                 doctype << "<!ENTITY e" << level << " \"";

                 for (int i = 0; i < 10; ++i)
                     doctype << "&e" << (level - 1) << ";";

                 doctype << "\">";
             }

             doctype << "]>";
             auto body = withMixAt33 (text);
             body = body.replaceFirstOccurrenceOf ("<" + stateRoot,
                                                   "<" + stateRoot + " note=\"&e5;\"");
             return textBlock (doctype + body);
         }},
        {"overlong-utf8-name",
         [] (const juce::String& text)
         {
             const char name[] = {'<', 'A', '\xc1', '\xb2', '/', '>'};
             return insideRoot (withMixAt33 (text), juce::MemoryBlock (name, sizeof (name)));
         }},
        // Attributes that the framework's tree reads as binary data of the size the value
        // gives: SIZE_MAX bytes (an exception out of the restore), 2 GB (minutes and
        // gigabytes), 100 MB (kept, and saved again with every later save).
        {"binary-attribute-minus-one",
         [] (const juce::String& text)
         { return withAttributes (withMixAt33 (text), nullptr, " base64:x=\"-1.\""); }},
        {"binary-attribute-largest-int",
         [] (const juce::String& text)
         { return withAttributes (withMixAt33 (text), nullptr, " base64:x=\"2147483647.\""); }},
        {"binary-attribute-100-mb",
         [] (const juce::String& text)
         {
             return withAttributes (
                 withMixAt33 (text), "mixId", " value=\"33.0\" base64:x=\"100000000.\"");
         }},
        // One name twice on a parameter: one value would be played and the other saved.
        {"repeated-value",
         [] (const juce::String& text) {
             return withAttributes (withMixAt33 (text), "mixId", " value=\"10.0\" value=\"90.0\"");
         }},
        {"repeated-value-nan",
         [] (const juce::String& text) {
             return withAttributes (withMixAt33 (text), "driveId", " value=\"75.0\" value=\"nan\"");
         }},
        {"deep-nesting",
         [] (const juce::String& text)
         {
             constexpr int depth = 30000;
             juce::MemoryOutputStream nested;

             for (int i = 0; i < depth; ++i)
                 nested << "<n>";

             for (int i = 0; i < depth; ++i)
                 nested << "</n>";

             return insideRoot (text, nested.getMemoryBlock());
         }},
    };
}

//==============================================================================
/** A host session on one instance: prepared stereo at 48 kHz. */
struct Session
{
    Session (Host& host, Report& reportIn, const juce::File& pluginIn)
        : report (reportIn), plugin (pluginIn), format (formatOf (pluginIn))
    {
        juce::String error;
        instance = host.load (plugin, sampleRate, blockSize, error);
        report.check (instance != nullptr, "load " + plugin.getFullPathName() + ": " + error);

        if (instance != nullptr)
            prepare (sampleRate);
    }

    ~Session()
    {
        if (instance != nullptr)
            instance->releaseResources();
    }

    /** False (and the failure reported) when prepareToPlay let an exception out. */
    bool prepare (double rate)
    {
        instance->releaseResources();
        instance->setRateAndBufferSizeDetails (rate, blockSize);

        try
        {
            instance->prepareToPlay (rate, blockSize);
            return true;
        }
        catch (const std::exception& e)
        {
            report.check (false,
                          "prepareToPlay at " + juce::String (rate) + " Hz threw: " + e.what());
        }
        catch (...)
        {
            report.check (false, "prepareToPlay at " + juce::String (rate) + " Hz threw");
        }

        return false;
    }

    /** Runs the generated signal through the given number of blocks; the whole output. */
    juce::AudioBuffer<float> process (int numBlocks)
    {
        return CheckScenario::processSignal (*instance, numBlocks, blockSize, 777u);
    }

    Report& report;
    juce::File plugin;
    Format format;
    // A second VST3 edit controller, made on demand. It outlives the instance: the framework's
    // controller leaves listeners on the wrapper's own parameters when it is destroyed, so it
    // must not go while the component can still send them changes.
    std::unique_ptr<Vst3EditController> controller;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

juce::String describeOutput (const juce::AudioBuffer<float>& buffer)
{
    return "peak " + juce::String (buffer.getMagnitude (0, buffer.getNumSamples()))
           + (allFinite (buffer) ? juce::String() : juce::String (", not finite"));
}

/** The output is finite and no louder than the effect can make the signal. */
void checkSane (Report& report, const juce::AudioBuffer<float>& output, const juce::String& when)
{
    report.check (allFinite (output)
                      && output.getMagnitude (0, output.getNumSamples()) <= largestPeak,
                  "finite output of sane level " + when + ": " + describeOutput (output));
}

/** What the instance saves now reads back in a fresh instance with the same values, is of
    bounded size and holds finite values only. */
void checkSavedState (Report& report, Host& host, Session& session, const juce::String& when)
{
    SplitState saved;

    if (! report.check (readState (*session.instance, session.format, saved),
                        "the plug-in saves a state of its own form " + when))
        return;

    report.check (saved.whole.getSize() <= largestSavedState,
                  "the saved state stays small " + when + ": "
                      + juce::String (saved.whole.getSize()) + " bytes");

    const auto xml = juce::parseXML (saved.xmlText());

    if (! report.check (xml != nullptr, "the saved state's XML reads " + when))
        return;

    const auto values = stateValues (*xml);

    for (const auto& id : values.getAllKeys())
        report.check (std::isfinite (values[id].getDoubleValue())
                          && values[id].trim().containsOnly ("0123456789.-+eE"),
                      "saved value of " + id + " is a finite number " + when + ": \"" + values[id]
                          + "\"");

    Session fresh (host, report, session.plugin);

    if (fresh.instance == nullptr)
        return;

    report.check (applyState (*fresh.instance, fresh.format, saved.whole),
                  "a fresh instance takes the saved state " + when);
    SplitState reread;

    if (! report.check (readState (*fresh.instance, fresh.format, reread),
                        "the fresh instance saves a state " + when))
        return;

    const auto rereadXml = juce::parseXML (reread.xmlText());
    report.check (rereadXml != nullptr && stateValues (*rereadXml) == values,
                  "the saved state reads back with every setting " + when);
}

/** After a clean state (the plug-in's own default) and a valid prepare, the instance puts out
    what a fresh instance puts out. */
void checkRecovers (Report& report,
                    Session& session,
                    const juce::MemoryBlock& cleanState,
                    const juce::AudioBuffer<float>& freshOutput,
                    const juce::String& after)
{
    report.check (applyState (*session.instance, session.format, cleanState),
                  "the clean state is taken after " + after);

    if (! session.prepare (sampleRate))
        return;

    // The level after the first blocks: a fresh instance's sweep and smoothing need not be in
    // the same phase after a session's history, but its sound must be at the same level.
    const auto output = session.process (comparisonBlocks);
    const auto start = settleBlocks * blockSize;
    const auto length = output.getNumSamples() - start;
    bool sameLevel = allFinite (output);
    juce::String levels;

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto level = output.getRMSLevel (channel, start, length);
        const auto freshLevel = freshOutput.getRMSLevel (channel, start, length);
        const auto difference = juce::Decibels::gainToDecibels (level, -200.0f)
                                - juce::Decibels::gainToDecibels (freshLevel, -200.0f);
        sameLevel = sameLevel && std::isfinite (level) && std::abs (difference) <= levelTolerance;
        levels << (channel == 0 ? "" : ", ") << juce::String (difference, 2) << " dB";
    }

    report.check (sameLevel,
                  "after " + after
                      + ", a clean state and a valid prepare, the output is at a fresh "
                        "instance's level ("
                      + levels + " from it, " + describeOutput (output) + ")");
}

/** Every value a host can send that is not a number in [0, 1]. */
const float hostileValues[] = {std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity()};

void runHostileValues (Report& report, Session& session)
{
    auto& instance = *session.instance;
    const auto before = readPluginStateXml (instance, session.format);

    if (session.format == Format::vst3 && session.controller == nullptr)
    {
        session.controller = std::make_unique<Vst3EditController> (instance, session.plugin);
        report.check (session.controller->isValid(),
                      "VST3 edit controller: " + session.controller->getError());
    }

    auto* controller = session.controller.get();

    for (auto* parameter : instance.getParameters())
    {
        for (const auto value : hostileValues)
        {
            parameter->setValue (value);
            checkSane (report,
                       session.process (2),
                       "after the host set " + parameter->getName (100) + " to "
                           + juce::String (value));
        }
    }

    if (controller != nullptr && controller->isValid())
    {
        for (int index = 0; index < controller->getNumParameters(); ++index)
        {
            for (const auto value : hostileValues)
            {
                controller->setNormalized (index, (double)value);
                checkSane (report,
                           session.process (2),
                           "after the edit controller set parameter " + juce::String (index)
                               + " to " + juce::String (value));
            }
        }
    }

    const auto after = readPluginStateXml (instance, session.format);

    if (report.check (before != nullptr && after != nullptr, "the state reads around the values"))
        report.check (stateValues (*before) == stateValues (*after),
                      "non-finite values from the host leave every parameter as it was");
}

void runBadSampleRates (Report& report, Session& session)
{
    const double rates[] = {0.0,
                            -48000.0,
                            std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity(),
                            1.0e9};

    for (const auto rate : rates)
    {
        const auto what = juce::String (rate) + " Hz";
        const auto before = AllocationCounter::get();
        bool prepared = false;

        {
            const AllocationCounter::Scope counted;
            prepared = session.prepare (rate);
        }

        const auto allocated = (double)(AllocationCounter::get().bytes - before.bytes);
        report.check (allocated <= largestPrepareAllocation,
                      "prepareToPlay at " + what + " allocates a bounded amount: "
                          + juce::String (allocated / (1024.0 * 1024.0), 1) + " MB");

        if (prepared)
        {
            // The plug-in keeps the rate it was prepared with. The host's own record goes back
            // to a valid rate: the framework's VST3 host asserts on an invalid rate in the
            // timing information it builds for every block, which is the host's fault, not the
            // plug-in's.
            session.instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
            checkSane (report, session.process (16), "at " + what);
        }
    }
}
} // namespace

std::unique_ptr<juce::XmlElement> readPluginStateXml (juce::AudioPluginInstance& instance,
                                                      Format format)
{
    SplitState state;

    if (! readState (instance, format, state))
        return {};

    return juce::parseXML (state.xmlText());
}

//==============================================================================
int runHostile (const Arguments& args)
{
    Report report;
    Host host;
    const auto plugin = pluginArgument (args);
    const auto format = formatOf (plugin);

    // Cases to run, by name; all when none is given.
    juce::StringArray only;

    for (int i = 1; i < args.size(); ++i)
        only.add (args[i]);

    const auto wanted = [&only] (const juce::String& name)
    { return only.isEmpty() || only.contains (name); };

    juce::DynamicLibrary watchedModule;
    report.check (watchAllocations (plugin, watchedModule),
                  juce::String ("allocations counted through ")
                      + AllocationCounter::describeMechanism());

    // A fresh instance: its own default state and its output for the comparisons.
    Session fresh (host, report, plugin);
    Session session (host, report, plugin);

    if (fresh.instance == nullptr || session.instance == nullptr)
        return report.finish ("hostile");

    SplitState defaultState;

    if (! report.check (readState (*fresh.instance, format, defaultState),
                        "the plug-in's default state"))
        return report.finish ("hostile");

    const auto defaultText = defaultState.xmlText();
    const auto freshOutput = fresh.process (comparisonBlocks);
    report.check (allFinite (freshOutput)
                      && freshOutput.getMagnitude (0, freshOutput.getNumSamples()) > 0.01f,
                  "a fresh instance's output: " + describeOutput (freshOutput));

    // Ordinary use first: shows that the comparison itself holds for a well-behaved host.
    if (wanted ("ordinary"))
    {
        const float settings[] = {1.0f, 0.4f, 0.9f, 0.7f, 0.3f, 0.6f, 1.0f, 0.8f, 1.0f};
        auto parameters = session.instance->getParameters();

        for (int i = 0; i < (int)std::size (settings) && i < parameters.size(); ++i)
            parameters[i]->setValue (settings[i]);

        session.process (8);
        session.prepare (44100.0);
        session.process (8);
        checkRecovers (report, session, defaultState.whole, freshOutput, "ordinary use");
    }

    for (const auto& hostile : hostileStates())
    {
        if (! wanted (hostile.name))
            continue;

        const auto when = juce::String ("after the state \"") + hostile.name + "\"";
        const auto text = hostile.make (defaultText);

        if (! report.check (text.getSize() > 0, juce::String ("made the state ") + hostile.name))
            continue;

        report.note (juce::String ("state ") + hostile.name + ": " + juce::String (text.getSize())
                     + " bytes of XML");
        applyState (*session.instance, format, withBlobText (defaultState, text));
        checkSane (report, session.process (8), when);
        checkSavedState (report, host, session, when);
        checkRecovers (report, session, defaultState.whole, freshOutput, hostile.name);
    }

    if (wanted ("values"))
    {
        runHostileValues (report, session);
        checkRecovers (report, session, defaultState.whole, freshOutput, "non-finite values");
    }

    if (wanted ("sample-rates"))
    {
        runBadSampleRates (report, session);
        checkRecovers (report, session, defaultState.whole, freshOutput, "bad sample rates");
    }

    runHostileWrapperCases (report, host, plugin, defaultState.whole, freshOutput, wanted);
    runHostileCalls (report,
                     *session.instance,
                     plugin,
                     session.controller,
                     wanted,
                     [&] (auto& what)
                     {
                         checkSane (report, session.process (8), "after " + what);
                         checkSavedState (report, host, session, "after " + what);
                         checkRecovers (report, session, defaultState.whole, freshOutput, what);
                     });

    return report.finish ("hostile " + formatName (format));
}
} // namespace CheckHost
