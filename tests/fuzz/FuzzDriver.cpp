// Runs a fuzz target without libFuzzer (GCC builds): every file of the
// given corpus folders once, then -runs=N inputs made by seeded mutations
// of them. The options are libFuzzer's, so one test command serves both:
//   fuzz_x [-runs=N] [-seed=S] [-max_len=L] [CORPUS_DIR...]
// The same seed gives the same inputs; a crash writes the input to
// "fuzz-crash.bin" in the working folder, to be made a regression test.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) __attribute__((weak));

namespace {

using Bytes = std::vector<uint8_t>;

Bytes readAll(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Byte flips, runs of interesting bytes, insertions, deletions, repeats
// and splices of two inputs: the usual small steps.
Bytes mutate(const std::vector<Bytes> &corpus, std::mt19937_64 &rng, size_t maxLen)
{
    std::uniform_int_distribution<size_t> pick(0, corpus.empty() ? 0 : corpus.size() - 1);
    Bytes b = corpus.empty() ? Bytes{} : corpus[pick(rng)];
    static const uint8_t interesting[] = {0, 1, 0x7F, 0x80, 0xFF, '\n', '\r', '#', '%', '*', '-', '0', '9', ' ', '=', '[', ']'};
    const int steps = 1 + int(rng() % 8);
    for (int s = 0; s < steps; ++s) {
        const size_t at = b.empty() ? 0 : rng() % (b.size() + 1);
        switch (rng() % 7) {
        case 0:
            if (!b.empty())
                b[at % b.size()] ^= uint8_t(1u << (rng() % 8));
            break;
        case 1:
            b.insert(b.begin() + at, interesting[rng() % sizeof interesting]);
            break;
        case 2:
            if (!b.empty())
                b.erase(b.begin() + at % b.size(), b.begin() + std::min(b.size(), at % b.size() + 1 + rng() % 8));
            break;
        case 3:
            b.insert(b.begin() + at, uint8_t(rng()));
            break;
        case 4: {
            if (b.empty())
                break;
            const size_t from = rng() % b.size();
            const size_t len = std::min<size_t>(b.size() - from, 1 + rng() % 32);
            const Bytes piece(b.begin() + from, b.begin() + from + len);
            b.insert(b.begin() + at, piece.begin(), piece.end());
            break;
        }
        case 5:
            if (!corpus.empty()) {
                const Bytes &other = corpus[pick(rng)];
                const size_t from = other.empty() ? 0 : rng() % other.size();
                b.insert(b.begin() + at, other.begin() + from, other.end());
            }
            break;
        default:
            if (!b.empty())
                b[at % b.size()] = "0123456789"[rng() % 10];
            break;
        }
    }
    if (b.size() > maxLen)
        b.resize(maxLen);
    return b;
}

const Bytes *g_current = nullptr;
long g_number = -1;

void keepCrashingInput(int)
{
    // Only async-signal-safe calls here.
    if (g_current) {
        const int fd = ::open("fuzz-crash.bin", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            [[maybe_unused]] const ssize_t w = ::write(fd, g_current->data(), g_current->size());
            ::close(fd);
        }
        static const char note[] = "fuzz: the failing input is in fuzz-crash.bin\n";
        [[maybe_unused]] const ssize_t w = ::write(2, note, sizeof note - 1);
    }
}

void onSignal(int sig)
{
    keepCrashingInput(sig);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

} // namespace

extern "C" void __sanitizer_set_death_callback(void (*)(void)) __attribute__((weak));

int main(int argc, char **argv)
{
    for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL})
        std::signal(sig, onSignal);
    if (__sanitizer_set_death_callback)
        __sanitizer_set_death_callback([] { keepCrashingInput(0); });
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    long runs = 1000;
    unsigned long long seed = 1;
    size_t maxLen = 4096;
    std::vector<Bytes> corpus;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("-runs=", 0) == 0)
            runs = std::atol(a.c_str() + 6);
        else if (a.rfind("-seed=", 0) == 0)
            seed = std::strtoull(a.c_str() + 6, nullptr, 10);
        else if (a.rfind("-max_len=", 0) == 0)
            maxLen = size_t(std::atol(a.c_str() + 9));
        else if (a.rfind("-", 0) == 0)
            continue; // other libFuzzer options mean nothing here
        else if (std::filesystem::is_directory(a))
            for (const auto &entry : std::filesystem::directory_iterator(a))
                if (entry.is_regular_file())
                    corpus.push_back(readAll(entry.path()));
    }
    for (const Bytes &b : corpus)
        LLVMFuzzerTestOneInput(b.data(), b.size());
    std::mt19937_64 rng(seed);
    for (long n = 0; n < runs; ++n) {
        const Bytes b = mutate(corpus, rng, maxLen);
        g_current = &b;
        g_number = n;
        LLVMFuzzerTestOneInput(b.data(), b.size());
    }
    std::printf("fuzz: %zu corpus inputs, %ld generated (seed %llu), no failure\n", corpus.size(), runs, seed);
    return 0;
}
