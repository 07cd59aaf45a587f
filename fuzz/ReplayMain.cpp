// The driver of a fuzz target in the test build: every file named on the
// command line, and every file under a folder named there (in name order),
// goes once to the target's LLVMFuzzerTestOneInput, after its
// LLVMFuzzerInitialize where it has one, as libFuzzer would hand it over.
// So each change compiles the targets with the test build's compiler and
// sanitizers and replays their corpora and the inputs fuzzing found. A
// crash, a failed check of the target or a sanitizer's report ends the
// program; so does a missing input, and a run that found no input at all,
// which would show nothing.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Defined by the targets that set something up once; null in the others.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fs = std::filesystem;

namespace {

bool CollectInputs(const fs::path& given, std::vector<fs::path>& inputs)
{
    std::error_code error;
    if (fs::is_regular_file(given, error)) {
        inputs.push_back(given);
        return true;
    }
    if (!fs::is_directory(given, error))
        return false;
    std::vector<fs::path> found;
    for (fs::recursive_directory_iterator it(given, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error))
            found.push_back(it->path());
    }
    if (error)
        return false;
    std::sort(found.begin(), found.end());
    inputs.insert(inputs.end(), found.begin(), found.end());
    return true;
}

// The input in a block of exactly its size, as libFuzzer hands it over: a
// read one byte past its end is the sanitizer's finding.
bool ReadInput(const fs::path& path, std::unique_ptr<std::uint8_t[]>& data, std::size_t& size)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    if (length < 0)
        return false;
    in.seekg(0, std::ios::beg);
    size = std::size_t(length);
    data.reset(new std::uint8_t[size]);
    return size == 0 || bool(in.read(reinterpret_cast<char*>(data.get()), std::streamsize(size)));
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        if (!CollectInputs(argv[i], inputs)) {
            std::fprintf(stderr, "no such input file or folder: %s\n", argv[i]);
            return 1;
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "usage: %s FILE|FOLDER...  (no input found)\n", argv[0]);
        return 1;
    }
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    for (const fs::path& path : inputs) {
        std::unique_ptr<std::uint8_t[]> data;
        std::size_t size = 0;
        if (!ReadInput(path, data, size)) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
        // Named before the run, so that a crash shows whose input it was.
        std::fprintf(stderr, "%s (%zu bytes)\n", path.c_str(), size);
        LLVMFuzzerTestOneInput(data.get(), size);
    }
    std::fprintf(stderr, "replayed %zu inputs\n", inputs.size());
    return 0;
}
