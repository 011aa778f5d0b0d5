// Replays kept inputs through a fuzz target's entry point in an ordinary build (no libFuzzer):
// every regular file in each folder given, in byte order of the names, once. A target's own
// checks abort on a fault, and the sanitizers of the build report theirs; a folder that does
// not exist or holds no inputs replays nothing and passes.
//
//   <Target>Replay FOLDER...

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

#if ORVANTA_FUZZ_HAS_INITIALIZE
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
#endif

namespace
{
/** The regular files in the folder, hidden ones (".gitkeep") left out, sorted by name. */
std::vector<std::filesystem::path> inputsIn (const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> inputs;
    std::error_code error;

    for (std::filesystem::directory_iterator it (folder, error), end; ! error && it != end;
         it.increment (error))
    {
        const auto name = it->path().filename().string();

        if (! name.empty() && name[0] != '.' && it->is_regular_file (error))
            inputs.push_back (it->path());
    }

    std::sort (inputs.begin(), inputs.end());
    return inputs;
}

bool readFile (const std::filesystem::path& file, std::vector<std::uint8_t>& bytes)
{
    std::ifstream in (file, std::ios::binary);

    if (! in)
        return false;

    bytes.assign (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
    return ! in.bad();
}
} // namespace

int main (int argc, char** argv)
{
#if ORVANTA_FUZZ_HAS_INITIALIZE
    LLVMFuzzerInitialize (&argc, &argv);
#endif

    int replayed = 0;

    for (int i = 1; i < argc; ++i)
    {
        const std::filesystem::path folder (argv[i]);
        const auto inputs = inputsIn (folder);

        if (inputs.empty())
            std::printf ("no kept inputs in %s\n", argv[i]);

        for (const auto& input : inputs)
        {
            std::vector<std::uint8_t> bytes;

            if (! readFile (input, bytes))
            {
                std::fprintf (stderr, "cannot read %s\n", input.string().c_str());
                return 1;
            }

            std::printf ("replaying %s (%llu bytes)\n",
                         input.filename().string().c_str(),
                         (unsigned long long)bytes.size());
            std::fflush (stdout);
            // A zero-length input still passes a valid pointer, as libFuzzer does.
            static const std::uint8_t none = 0;
            LLVMFuzzerTestOneInput (bytes.empty() ? &none : bytes.data(), bytes.size());
            ++replayed;
        }
    }

    std::printf ("%d input(s) replayed without a fault\n", replayed);
    return 0;
}
