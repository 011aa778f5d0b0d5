// The editor's texts with the typefaces users see: the system's default sans-serif typeface (and,
// where installed, each of the common Linux ones the framework may pick), besides the embedded
// one that the pixel tests pin. Every text must be drawn whole (not cut short with an ellipsis
// or scrolled out of view) and no glyph may reach outside its box or the area it is clipped to.
//
// The components are painted into a context that records each glyph drawn with its outline's
// bounds and the clip in force, in the painted component's coordinates.

#include <map>
#include <vector>

#include "EditorFixture.h"

using namespace EditorTestSupport;

namespace
{
/** One glyph as drawn: its number, font, ink bounds and the clip, in the painted component's
    coordinates. */
struct DrawnGlyph
{
    int glyph;
    juce::Font font;
    juce::Rectangle<float> ink;
    juce::Rectangle<float> clip;
};

/** A software renderer that also records the glyphs drawn through it. */
class GlyphRecorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit GlyphRecorder (const juce::Image& image)
        : juce::LowLevelGraphicsSoftwareRenderer (image)
    {
    }

    void setOrigin (juce::Point<int> o) override
    {
        transform = juce::AffineTransform::translation (o.toFloat()).followedBy (transform);
        LowLevelGraphicsSoftwareRenderer::setOrigin (o);
    }

    void addTransform (const juce::AffineTransform& t) override
    {
        transform = t.followedBy (transform);
        LowLevelGraphicsSoftwareRenderer::addTransform (t);
    }

    void saveState() override
    {
        saved.push_back (transform);
        LowLevelGraphicsSoftwareRenderer::saveState();
    }

    void restoreState() override
    {
        if (! saved.empty())
        {
            transform = saved.back();
            saved.pop_back();
        }
        LowLevelGraphicsSoftwareRenderer::restoreState();
    }

    void beginTransparencyLayer (float opacity) override
    {
        saved.push_back (transform);
        LowLevelGraphicsSoftwareRenderer::beginTransparencyLayer (opacity);
    }

    void endTransparencyLayer() override
    {
        if (! saved.empty())
        {
            transform = saved.back();
            saved.pop_back();
        }
        LowLevelGraphicsSoftwareRenderer::endTransparencyLayer();
    }

    void drawGlyph (int glyphNumber, const juce::AffineTransform& t) override
    {
        const auto& font = getFont();
        const auto placement = juce::AffineTransform::scale (
                                   font.getHeight() * font.getHorizontalScale(), font.getHeight())
                                   .followedBy (t)
                                   .followedBy (transform);
        glyphs.push_back ({glyphNumber,
                           font,
                           outline (font, glyphNumber).getBoundsTransformed (placement),
                           getClipBounds().toFloat().transformedBy (transform)});
        LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, t);
    }

    std::vector<DrawnGlyph> glyphs;

private:
    /** The glyph's outline at height 1 (kept: a system typeface may build it slowly). */
    const juce::Path& outline (const juce::Font& font, int glyphNumber)
    {
        auto typeface = font.getTypefacePtr();
        auto& path = outlines[{typeface.get(), glyphNumber}];
        if (path.isEmpty() && typeface != nullptr)
            typeface->getOutlineForGlyph (glyphNumber, path);
        return path;
    }

    juce::AffineTransform transform;
    std::vector<juce::AffineTransform> saved;
    std::map<std::pair<const juce::Typeface*, int>, juce::Path> outlines;
};

/** Paints the component and its children as its parent would and returns what was drawn. */
std::vector<DrawnGlyph> drawnGlyphs (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    GlyphRecorder recorder (image);
    {
        juce::Graphics g (recorder);
        c.paintEntireComponent (g, true);
    }
    return recorder.glyphs;
}

/** The glyphs that drawText lays out for the text in the default typeface at the height, without
    the blanks (which draw nothing). */
juce::Array<int> glyphsOf (const juce::String& text, float height)
{
    juce::Array<int> glyphs, result;
    juce::Array<float> offsets;
    juce::Font (height).getGlyphPositions (text, glyphs, offsets);
    for (int i = 0; i < glyphs.size() && i < text.length(); ++i)
        if (! juce::CharacterFunctions::isWhitespace (text[i]))
            result.add (glyphs[i]);
    return result;
}

bool sameTypeface (const juce::Font& font, const juce::Typeface::Ptr& typeface)
{
    const auto t = font.getTypefacePtr();
    return t != nullptr && t->getName() == typeface->getName();
}

juce::Rectangle<float> inkOf (const std::vector<DrawnGlyph>& drawn, size_t from, size_t count)
{
    auto ink = drawn[from].ink;
    for (size_t i = from + 1; i < from + count; ++i)
        ink = ink.getUnion (drawn[i].ink);
    return ink;
}

// A text justified against a box's edge may ink a little past it (antialiasing, side bearings);
// nothing clips there, so up to this much is allowed.
constexpr float edgeTolerance = 1.0f;
// Ink this little past a clip edge covers too small a part of a pixel to be seen as cut.
constexpr float clipTolerance = 0.25f;

/** The text is drawn whole, at the height, in the default typeface, within box horizontally
    (its ink may reach over the box vertically where the design makes a text taller than its box)
    and inside the clip in force. */
::testing::AssertionResult drawnWholeInside (const std::vector<DrawnGlyph>& drawn,
                                             const juce::String& text,
                                             float height,
                                             juce::Rectangle<float> box)
{
    const auto expected = glyphsOf (text, height);
    const auto defaultTypeface = juce::Font (height).getTypefacePtr();

    if (expected.isEmpty())
        return ::testing::AssertionSuccess();

    bool foundElsewhere = false;
    for (size_t start = 0; start + (size_t)expected.size() <= drawn.size(); ++start)
    {
        bool same = true;
        for (int i = 0; i < expected.size() && same; ++i)
        {
            const auto& d = drawn[start + (size_t)i];
            same = d.glyph == expected[i] && sameTypeface (d.font, defaultTypeface)
                   && std::abs (d.font.getHeight() - height) < 0.01f;
        }
        if (! same)
            continue;

        const auto ink = inkOf (drawn, start, (size_t)expected.size());
        if (! box.contains (ink.getCentre()))
        {
            foundElsewhere = true;
            continue;
        }

        if (ink.getX() < box.getX() - edgeTolerance
            || ink.getRight() > box.getRight() + edgeTolerance)
            return ::testing::AssertionFailure() << "\"" << text << "\" inks " << ink.toString()
                                                 << ", wider than its box " << box.toString();

        for (size_t i = start; i < start + (size_t)expected.size(); ++i)
            if (! drawn[i].clip.expanded (clipTolerance).contains (drawn[i].ink))
                return ::testing::AssertionFailure()
                       << "a glyph of \"" << text << "\" at " << drawn[i].ink.toString()
                       << " is clipped by " << drawn[i].clip.toString();

        return ::testing::AssertionSuccess();
    }

    return ::testing::AssertionFailure()
           << "\"" << text << "\" is not drawn whole in " << defaultTypeface->getName()
           << " at height " << height << (foundElsewhere ? " inside its box " : " ")
           << box.toString() << " (cut short?)"
           << (drawn.empty() ? juce::String()
                             : ", first drawn in " + drawn[0].font.getTypefacePtr()->getName());
}

/** Which typeface the framework takes as its default sans-serif one for a case. */
struct TypefaceChoice
{
    const char* name;
    const char* family; // a system family; empty for the system's own default
    bool embedded;      // the embedded font that the pixel tests pin (the test program's own)
};

std::ostream& operator<< (std::ostream& os, const TypefaceChoice& c)
{
    return os << c.name;
}

const TypefaceChoice typefaceChoices[] = {
    {"SystemDefault", "", false},
    {"DejaVuSans", "DejaVu Sans", false},
    {"LiberationSans", "Liberation Sans", false},
    {"EmbeddedLatoBlack", "", true},
};

/** The editor with the default sans-serif typeface of the case; the pinned one is put back
    afterwards. */
class SystemTypeface : public EditorFixture, public ::testing::WithParamInterface<TypefaceChoice>
{
protected:
    void SetUp() override
    {
        auto& lf = juce::LookAndFeel::getDefaultLookAndFeel();
        pinned = lf.getTypefaceForFont (juce::Font());

        const auto& choice = GetParam();
        if (juce::String (choice.family).isNotEmpty()
            && ! juce::Font::findAllTypefaceNames().contains (choice.family))
            GTEST_SKIP() << choice.family << " is not installed here";

        if (choice.embedded)
            lf.setDefaultSansSerifTypeface (pinned);
        else
        {
            lf.setDefaultSansSerifTypeface (nullptr);
            lf.setDefaultSansSerifTypefaceName (choice.family);
        }
        juce::Typeface::clearTypefaceCache();

        const auto name = juce::Font (12.0f).getTypefacePtr()->getName();
        std::cout << "default sans-serif typeface: " << name << "\n";
        if (! choice.embedded)
        {
            ASSERT_FALSE (name.startsWith ("Lato")) << "the pinned typeface is still in use";
        }

        openEditor();
    }

    void TearDown() override
    {
        editor.reset();
        auto& lf = juce::LookAndFeel::getDefaultLookAndFeel();
        lf.setDefaultSansSerifTypefaceName ({});
        lf.setDefaultSansSerifTypeface (pinned);
        juce::Typeface::clearTypefaceCache();
    }

    /** The rotary and frequency controls, by name. */
    struct Dial
    {
        const char* name;
        QNTRotaryControl& control;
        bool large;
    };

    std::vector<Dial> knobs()
    {
        return {{"mix", A::mixControl (*editor), true},
                {"speed", A::speedControl (*editor), false},
                {"depth", A::depthControl (*editor), false},
                {"drive", A::driveControl (*editor), false}};
    }

    static juce::TextEditor* entryOf (juce::Component& c)
    {
        for (auto* child : c.getChildren())
            if (auto* entry = dynamic_cast<juce::TextEditor*> (child))
                return entry;
        return nullptr;
    }

    juce::Typeface::Ptr pinned;
};
} // namespace

TEST_P (SystemTypeface, LabelsAndCaptionsAreDrawnWholeInsideTheirBoxes)
{
    struct Text
    {
        juce::Component& component;
        juce::String text;
        float height;
        juce::Rectangle<float> box; // in the component
    };

    // The scale labels' boxes around a small and a large knob (the frequency ring has the small
    // ones), at the 0, 25, 50, 75 and 100 % positions.
    const juce::Rectangle<float> smallScale[] = {
        {2, 77, 25, 10}, {0, 33, 25, 10}, {44, 11, 25, 10}, {90, 33, 25, 10}, {88, 77, 25, 10}};
    const juce::Rectangle<float> largeScale[] = {
        {8, 107, 25, 10}, {1, 46, 25, 10}, {62, 12, 25, 10}, {124, 46, 25, 10}, {117, 107, 25, 10}};
    const char* scale[] = {"0", "25", "50", "75", "100"};

    auto& mix = A::mixControl (*editor);
    auto& frequency = A::frequencyControl (*editor);
    std::vector<Text> texts = {
        {mix, "MIX", 16.0f, {40, 120, 70, 10}},
        {A::speedControl (*editor), "SPEED", 14.0f, {23, 95, 70, 10}},
        {A::depthControl (*editor), "DEPTH", 14.0f, {23, 95, 70, 10}},
        {A::driveControl (*editor), "DRIVE", 14.0f, {23, 95, 70, 10}},
        {frequency, "HPF", 16.0f, {10, 95, 47.5f, 10}},
        {frequency, "LPF", 16.0f, {57.5f, 95, 47.5f, 10}},
        {frequency, "20", 10.0f, smallScale[0]},
        {frequency, "20k", 10.0f, smallScale[4]},
        {A::muteSourceButton (*editor), "MUTE SOURCE", 9.0f, {0, 0, 66, 18}},
        {A::presetLabel (*editor), "Default", 14.0f, {0, 0, 115, 17}},
    };
    for (auto& knob : knobs())
        for (int i = 0; i < 5; ++i)
            texts.push_back (
                {knob.control, scale[i], 10.0f, knob.large ? largeScale[i] : smallScale[i]});

    for (auto& t : texts)
        EXPECT_TRUE (drawnWholeInside (drawnGlyphs (t.component), t.text, t.height, t.box))
            << t.component.getName() << " " << t.text;
}

TEST_P (SystemTypeface, KnobReadoutsShowEveryValueWhole)
{
    for (auto& knob : knobs())
    {
        const auto id = knob.control.getParameterID();
        // The value text's box: the entry's area less its top row or two.
        const auto box = knob.large ? juce::Rectangle<float> (50, 96, 50, 16)
                                    : juce::Rectangle<float> (38, 73, 40, 13);
        for (int v = 0; v <= 100; ++v)
        {
            processor.parameters.setValue (id, (float)v);
            EXPECT_TRUE (drawnWholeInside (drawnGlyphs (knob.control),
                                           juce::String (v) + processor.parameters.getLabel (id),
                                           12.0f,
                                           box))
                << knob.name;
        }
    }
}

TEST_P (SystemTypeface, FrequencyReadoutShowsEveryTextWhole)
{
    auto& control = A::frequencyControl (*editor);
    const auto& spec = processor.freqLoSpec;
    const juce::Rectangle<float> box (38, 74, 40, 12);

    // Every text the readout can show: whole hertz up to 999, tenths of kilohertz up to 19.9k,
    // and the values that round up to the next form ("1000", "20.0k") or are the end ("20k").
    std::vector<float> values;
    for (int hz = 20; hz < 1000; ++hz)
        values.push_back ((float)hz);
    for (int tenths = 10; tenths < 200; ++tenths)
        values.push_back ((float)tenths * 100.0f);
    values.insert (values.end(), {999.6f, 19960.0f, 19999.0f, 20000.0f});

    processor.parameters.setValue (processor.freqModeSpec.paramID, 0.0f); // high-pass shown
    for (auto v : values)
    {
        processor.parameters.setValue (spec.paramID, v);
        const auto shown = processor.parameters.getValue (spec.paramID);
        EXPECT_TRUE (drawnWholeInside (
            drawnGlyphs (control), spec.valueToText (shown) + spec.label, 10.0f, box));
    }
}

// The value entries take the keyboard focus when they open, which needs the editor in a real
// window: this suite runs under the virtual X server with the window tests.
class WindowSystemTypeface : public SystemTypeface
{
protected:
    void SetUp() override
    {
        SystemTypeface::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        editor->addToDesktop (0);
        editor->setVisible (true);
        auto& e = *editor;
        ASSERT_TRUE (pumpUntil ([&e] { return e.isShowing(); }));
    }

    void TearDown() override
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
        SystemTypeface::TearDown();
    }
};

// A single-line entry keeps 10 pixels to the right of its caret: the longest texts of the
// 40-pixel entries (the frequency entry's "1234.57", or six typed digits) must still show their
// first glyph.
TEST_P (WindowSystemTypeface, ValueEntriesShowTheirTextUnclipped)
{
    struct Entry
    {
        const char* name;
        juce::Component& control;
        juce::Point<float> valueArea; // where a double-click opens the entry
        juce::String parameterID;
        float value; // shown when it opens
        juce::String text;
    };

    auto& frequency = A::frequencyControl (*editor);
    const auto lowID = processor.freqLoSpec.paramID;
    const std::vector<Entry> entries = {
        {"mix", A::mixControl (*editor), {75, 100}, "mixId", 100.0f, "100"},
        {"speed", A::speedControl (*editor), {57, 78}, "speedId", 100.0f, "100"},
        // The frequency entry shows up to six significant digits.
        {"frequency", frequency, {57, 78}, lowID, 1234.5677f, "1234.57"},
        {"frequency", frequency, {57, 78}, lowID, 12345.677f, "12345.7"},
        {"frequency", frequency, {57, 78}, lowID, 632.4561f, "632.456"},
    };

    processor.parameters.setValue (processor.freqModeSpec.paramID, 0.0f);
    for (auto& e : entries)
    {
        SCOPED_TRACE (e.name);
        processor.parameters.setValue (e.parameterID, e.value);
        e.control.mouseDoubleClick (mouseEventAt (e.control, e.valueArea, {}, 2));
        auto* found = entryOf (e.control);
        ASSERT_NE (found, nullptr);
        auto& entry = *found;
        ASSERT_TRUE (entry.isVisible());
        ASSERT_EQ (entry.getText(), e.text);

        const auto height = entry.getFont().getHeight();
        const auto area = entry.getBounds().toFloat();
        EXPECT_TRUE (drawnWholeInside (drawnGlyphs (e.control), e.text, height, area));

        // The longest text a user can type: six of the widest allowed characters.
        juce::String widest;
        float widestWidth = 0.0f;
        for (auto c : juce::String ("-.0987654321"))
        {
            const auto w = juce::Font (height).getStringWidthFloat (juce::String::charToString (c));
            if (w > widestWidth)
            {
                widestWidth = w;
                widest = juce::String::charToString (c);
            }
        }
        const auto typed = juce::String::repeatedString (widest, 6);
        entry.setHighlightedRegion ({0, entry.getTotalNumChars()});
        entry.insertTextAtCaret (typed);
        ASSERT_EQ (entry.getText(), typed);
        EXPECT_TRUE (drawnWholeInside (drawnGlyphs (e.control), typed, height, area));

        entry.setText (e.text, false);
        if (auto* rotary = dynamic_cast<QNTRotaryControl*> (&e.control))
            rotary->commitTextEntry();
        else
            frequency.commitTextEntry (processor.freqLoSpec);
    }
}

TEST_P (SystemTypeface, PresetNamesFitOrEndInAnEllipsisInsideTheTextArea)
{
    auto& label = A::presetLabel (*editor);
    const juce::Rectangle<float> textArea (0, 0, 115, 17);

    for (auto name : {"Default", "Wide Stereo", "Slow Deep Chorus"})
    {
        label.setText (name);
        EXPECT_TRUE (drawnWholeInside (drawnGlyphs (label), name, 14.0f, textArea));
    }

    // Too long for the area in any typeface: the start of the name, then the ellipsis, all
    // inside the area.
    const juce::String longName = "Very Slow And Very Deep Chorus With Drive";
    label.setText (longName);
    const auto drawn = drawnGlyphs (label);
    ASSERT_GT (drawn.size(), 4u);
    const auto dot = glyphsOf (".", 14.0f)[0];
    for (size_t i = drawn.size() - 3; i < drawn.size(); ++i)
        EXPECT_EQ (drawn[i].glyph, dot);
    const auto start = glyphsOf (longName.substring (0, 3), 14.0f);
    for (int i = 0; i < start.size(); ++i)
        EXPECT_EQ (drawn[(size_t)i].glyph, start[i]);
    for (auto& d : drawn)
    {
        EXPECT_GE (d.ink.getX(), textArea.getX() - edgeTolerance);
        EXPECT_LE (d.ink.getRight(), textArea.getRight() + edgeTolerance);
        EXPECT_TRUE (d.clip.expanded (clipTolerance).contains (d.ink));
    }
}

/** The number of pixels of the area that differ between the two images. */
int pixelsDiffering (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++count;
    return count;
}

// The editor as users see it, with Power on and off: turning Power off changes the Power switch
// (the product's name) and dims every control, leaves the preset bar and the logo as they were,
// and turning it on again gives back exactly the editor it was. The
// images drawn with the system's own default typeface are kept for inspection
// (ORVANTA_TEST_ARTIFACTS).
TEST_P (SystemTypeface, PowerChangesTheControlsAndComesBackExactly)
{
    auto& e = *editor;
    const bool keep = ! GetParam().embedded && juce::String (GetParam().family).isEmpty();

    const auto on = render (e);
    ASSERT_EQ (on.getBounds(), e.getLocalBounds());
    int seeThrough = 0;
    for (int y = 0; y < on.getHeight(); ++y)
        for (int x = 0; x < on.getWidth(); ++x)
            if (on.getPixelAt (x, y).getAlpha() != 255)
                ++seeThrough;
    EXPECT_EQ (seeThrough, 0) << "the editor paints its whole area opaquely";

    hostSet ("powerId", 0.0f);
    A::tick (e);
    const auto off = render (e);

    juce::Component* const dimmed[] = {&A::pluginName (e),
                                       &A::mixControl (e),
                                       &A::speedControl (e),
                                       &A::depthControl (e),
                                       &A::frequencyControl (e),
                                       &A::driveControl (e),
                                       &A::muteSourceButton (e)};
    for (auto* control : dimmed)
    {
        const auto area = control->getBoundsInParent();
        EXPECT_GT (pixelsDiffering (on, off, area), area.getWidth() * area.getHeight() / 50)
            << control->getName() << " does not change with Power";
    }

    // The preset bar and the maker's logo work with Power off and are drawn as before.
    juce::Component* const unchanged[] = {&A::presetLabel (e), &A::companyLogo (e)};
    for (auto* component : unchanged)
        EXPECT_EQ (pixelsDiffering (on, off, component->getBoundsInParent()), 0)
            << component->getName() << " changed with Power";

    hostSet ("powerId", 1.0f);
    A::tick (e);
    EXPECT_EQ (pixelsDiffering (on, render (e), on.getBounds()), 0)
        << "Power on again draws the editor as before";

    if (keep)
    {
        keepArtifact (on, "editor-power-on");
        keepArtifact (off, "editor-power-off");
    }
}

INSTANTIATE_TEST_SUITE_P (Typefaces,
                          SystemTypeface,
                          ::testing::ValuesIn (typefaceChoices),
                          [] (const auto& info) { return std::string (info.param.name); });
// Named with the window tests' prefix, so they run under the virtual X server.
INSTANTIATE_TEST_SUITE_P (WindowTypefaces,
                          WindowSystemTypeface,
                          ::testing::ValuesIn (typefaceChoices),
                          [] (const auto& info) { return std::string (info.param.name); });
