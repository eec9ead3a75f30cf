// Writes the chat's notification sound, a short two-note chime, as a 16-bit mono PCM wave file.
// Usage: velmora-sound-render <output.wav>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Samples per second; each time in seconds is multiplied by it, so the first note's 0.30 s covers
// about 6615 samples.
constexpr int SampleRate = 22050;
constexpr double Pi = 3.14159265358979323846;

// Low byte first, the little-endian order of RIFF files.
void put16(std::vector<unsigned char>& out, std::uint16_t value)
{
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

void put32(std::vector<unsigned char>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<unsigned char>((value >> shift) & 0xFF));
}

void put4(std::vector<unsigned char>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

// One note: a sine with a soft attack and an exponential fade.
void note(std::vector<double>& samples, double start, double length, double frequency, double level)
{
    // Adds into samples, which grows with zeros to fit, so overlapping notes sum; e.g. the second
    // note spans about samples 2425 to 9922.
    const int first = static_cast<int>(start * SampleRate);
    const int count = static_cast<int>(length * SampleRate);
    if (samples.size() < static_cast<size_t>(first + count))
        samples.resize(first + count, 0.0);
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / SampleRate;
        // Rises linearly over the first 4 ms, about 88 samples, so the note does not start with a
        // jump.
        const double attack = std::fmin(1.0, t / 0.004);
        // Falls to about 7 percent by 0.3 s, since exp(-2.7) is about 0.067.
        const double fade = std::exp(-t * 9.0);
        samples[first + i] +=
            level * attack * fade * (std::sin(2 * Pi * frequency * t) + 0.25 * std::sin(4 * Pi * frequency * t));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.wav>\n", argv[0]);
        return 2;
    }
    std::vector<double> samples;
    note(samples, 0.0, 0.30, 880.0, 0.32);
    note(samples, 0.11, 0.34, 1318.5, 0.28);

    std::vector<unsigned char> data;
    for (double sample : samples) {
        // Clamped to -1 to 1 and scaled to plus or minus 32767; the int16 then uint16 casts keep
        // the two's-complement bits, e.g. -1.0 gives -32767, written as 0x8001.
        const double clipped = std::fmax(-1.0, std::fmin(1.0, sample));
        put16(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(clipped * 32767.0))));
    }

    std::vector<unsigned char> file;
    put4(file, "RIFF");
    // Counts everything after this field: 4 bytes for WAVE, 24 for the fmt chunk, 8 for the data
    // header, plus the samples.
    put32(file, static_cast<std::uint32_t>(36 + data.size()));
    put4(file, "WAVE");
    put4(file, "fmt ");
    put32(file, 16);
    put16(file, 1); // PCM
    put16(file, 1); // mono
    put32(file, SampleRate);
    // Byte rate: 2 bytes per mono 16-bit sample, so 44100 per second; the next field is the 2-byte
    // block size.
    put32(file, SampleRate * 2);
    put16(file, 2);
    put16(file, 16);
    put4(file, "data");
    put32(file, static_cast<std::uint32_t>(data.size()));
    file.insert(file.end(), data.begin(), data.end());

    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // fclose is checked too, since buffered bytes are only flushed there; either failure prints
    // the errno text and exits with 1.
    if (std::fclose(out) != 0 || !written) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
