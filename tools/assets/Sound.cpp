// The nine waves, synthesized from seeded noise, oscillators, envelopes and filters, and written
// as a C++ source that the executable links.
#include "Sound.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <fstream>

#include "platform/Types.h"

namespace assets {

namespace {

constexpr int kRate = 22050;
constexpr double kTau = 6.283185307179586;

class TRandom {
public:
    explicit TRandom(uint32_t seed) : State(seed * 2654435761u + 1) {}
    double Next()   // -1 .. 1
    {
        State = State * 1664525u + 1013904223u;
        return double(State >> 8) / 8388608.0 - 1.0;
    }
    double Unit() { return (Next() + 1) / 2; }

private:
    uint32_t State;
};

struct TLowPass {
    double Y = 0;
    double Step(double x, double cutoff)
    {
        const double a = 1 - std::exp(-kTau * cutoff / kRate);
        Y += a * (x - Y);
        return Y;
    }
};

struct THighPass {
    TLowPass L;
    double Step(double x, double cutoff) { return x - L.Step(x, cutoff); }
};

// Band-pass biquad (constant peak gain), retuned every sample where the centre moves.
struct TBandPass {
    double X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;
    double Step(double x, double centre, double q)
    {
        const double w = kTau * centre / kRate, alpha = std::sin(w) / (2 * q), cw = std::cos(w);
        const double a0 = 1 + alpha;
        const double b0 = alpha / a0, b2 = -alpha / a0, a1 = -2 * cw / a0, a2 = (1 - alpha) / a0;
        const double y = b0 * x + b2 * X2 - a1 * Y1 - a2 * Y2;
        X2 = X1;
        X1 = x;
        Y2 = Y1;
        Y1 = y;
        return y;
    }
};

using TSamples = std::vector<double>;

double Env(double t, double attack, double tau) { return (t < attack ? t / attack : std::exp(-(t - attack) / tau)); }

TSamples Make(double seconds) { return TSamples(size_t(seconds * kRate)); }

// A blast: a falling thump, a noise burst closing down, and a rumble.
TSamples Blast(double seconds, uint32_t seed, double thumpHz, double burstTau, double rumbleTau, double crackle, double rumbleLevel)
{
    TSamples s = Make(seconds);
    TRandom rnd(seed);
    TLowPass burstLp, rumbleLp, rumbleLp2, crackLp;
    THighPass crackHp;
    double phase = 0, brown = 0, crack = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        const double f = thumpHz * (0.45 + 0.55 * std::exp(-t / 0.12));
        phase += kTau * f / kRate;
        const double thump = std::sin(phase) * Env(t, 0.004, 0.16);
        const double n = rnd.Next();
        const double burst = burstLp.Step(n, 200 + 3200 * std::exp(-t / 0.09)) * Env(t, 0.002, burstTau) * 2.2;
        brown = 0.995 * brown + 0.05 * n;
        const double rumble = rumbleLp2.Step(rumbleLp.Step(brown, 140), 90) * Env(t, 0.03, rumbleTau) * rumbleLevel * 6 *
                              (0.75 + 0.25 * std::sin(kTau * 3.1 * t + 1.3 * std::sin(kTau * 0.7 * t)));
        // Crackles: sparse short clicks, fewer as the blast dies.
        if (rnd.Unit() < crackle * std::exp(-t / 0.5) * 0.004) crack = rnd.Next() * 1.6;
        crack *= 0.86;
        const double cr = crackHp.Step(crackLp.Step(crack, 5000), 600);
        s[i] = 0.9 * thump + burst + rumble + cr;
    }
    return s;
}

TSamples Gun(double seconds, uint32_t seed, double bodyHz, double bodyTau, double noiseCut, double crackTau)
{
    TSamples s = Make(seconds);
    TRandom rnd(seed);
    TLowPass lp;
    THighPass hp;
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        const double n = hp.Step(lp.Step(rnd.Next(), noiseCut), 250);
        const double crack = n * Env(t, 0.0006, crackTau) * 2.4;
        phase += kTau * bodyHz * (1 + 0.6 * std::exp(-t / 0.01)) / kRate;
        const double body = std::sin(phase) * Env(t, 0.001, bodyTau);
        s[i] = crack + 0.8 * body;
    }
    return s;
}

TSamples Ping(double seconds)
{
    TSamples s = Make(seconds);
    TRandom rnd(7);
    const double partial[][3] = {{1870, 0.11, 1.0}, {2790, 0.08, 0.7}, {4130, 0.05, 0.45}, {5390, 0.035, 0.3}, {930, 0.05, 0.35}};
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        double v = 0;
        for (const auto& p : partial) v += p[2] * std::sin(kTau * p[0] * t) * Env(t, 0.0008, p[1]);
        v += rnd.Next() * Env(t, 0.0005, 0.003) * 0.8;
        s[i] = v;
    }
    return s;
}

TSamples Whoosh(double seconds)
{
    TSamples s = Make(seconds);
    TRandom rnd(8);
    TBandPass bp;
    TLowPass lp;
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        const double rise = std::min(1.0, t / seconds);
        const double centre = 350 + 2600 * rise * rise;
        const double env = std::min(1.0, t / 0.05) * (1 - std::pow(rise, 3));
        const double hiss = bp.Step(rnd.Next(), centre, 1.6) * env * 3.0;
        phase += kTau * 90 / kRate;
        const double launch = std::sin(phase) * Env(t, 0.003, 0.05) + lp.Step(rnd.Next(), 900) * Env(t, 0.002, 0.03) * 2;
        s[i] = hiss + 0.8 * launch;
    }
    return s;
}

TSamples BombDrop(double seconds)
{
    TSamples s = Make(seconds);
    TRandom rnd(9);
    TLowPass lp;
    double whistle = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        // The clunk of the rack releasing.
        double v = std::sin(kTau * 120 * t) * Env(t, 0.001, 0.03) * 0.9;
        v += (0.6 * std::sin(kTau * 1460 * t) + 0.4 * std::sin(kTau * 2230 * t)) * Env(t, 0.0005, 0.018);
        v += lp.Step(rnd.Next(), 1800) * Env(t, 0.0005, 0.01) * 1.5;
        // And a short whistle falling away.
        if (t > 0.1) {
            const double u = t - 0.1;
            whistle += kTau * (1900 - 600 * u / (seconds - 0.1)) / kRate;
            const double env = std::sin(std::min(1.0, u / (seconds - 0.1)) * kTau / 2);
            v += 0.32 * std::sin(whistle + 0.3 * std::sin(kTau * 6 * u)) * env;
        }
        s[i] = v;
    }
    return s;
}

TSamples Destroyed(double seconds)
{
    TSamples s = Blast(seconds, 11, 55, 0.22, 0.45, 0.6, 0.6);
    TRandom rnd(12);
    TBandPass bp;
    double grain = 0;
    const double ring[][2] = {{410, 0.5}, {655, 0.35}, {1130, 0.25}, {1720, 0.16}};
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        // Crunching metal: rough grains of filtered noise, and the ring of torn plates.
        if (rnd.Unit() < 0.02) grain = rnd.Unit();
        grain *= 0.999;
        double v = bp.Step(rnd.Next(), 900 + 500 * std::sin(kTau * 7 * t), 3) * grain * Env(t, 0.003, 0.3) * 3.5;
        for (const auto& r : ring) v += 0.35 * std::sin(kTau * r[0] * t + 2 * std::sin(kTau * 3 * t)) * Env(t, 0.004, r[1]);
        s[i] += v;
    }
    return s;
}

TSamples TankGun(double seconds)
{
    TSamples s = Make(seconds);
    TRandom rnd(13);
    TLowPass lp, lp2;
    THighPass hp;
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        const double crack = hp.Step(rnd.Next(), 1200) * Env(t, 0.0004, 0.006) * 3.0;
        phase += kTau * 62 * (0.6 + 0.4 * std::exp(-t / 0.08)) / kRate;
        const double boom = std::sin(phase) * Env(t, 0.003, 0.2);
        const double body = lp2.Step(lp.Step(rnd.Next(), 400), 300) * Env(t, 0.004, 0.3) * 6;
        s[i] = crack + boom + body;
    }
    return s;
}

// Peak level, fades at both ends (no clicks), and 16-bit PCM.
std::vector<int16_t> Finish(TSamples s, double peak)
{
    double m = 1e-9;
    for (double v : s) m = std::max(m, std::abs(v));
    const size_t fadeIn = size_t(0.0015 * kRate), fadeOut = size_t(0.012 * kRate);
    std::vector<int16_t> out(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        double g = peak / m;
        if (i < fadeIn) g *= double(i) / double(fadeIn);
        if (i + fadeOut > s.size()) g *= double(s.size() - i) / double(fadeOut);
        out[i] = int16_t(std::lround(std::clamp(s[i] * g, -1.0, 1.0) * 32767));
    }
    out.front() = 0;
    out.back() = 0;
    return out;
}

std::vector<uint8_t> Riff(const std::vector<int16_t>& pcm)
{
    std::vector<uint8_t> b;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
    auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
    const uint32_t data = uint32_t(pcm.size() * 2);
    tag("RIFF");
    u32(36 + data);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);   // PCM
    u16(1);   // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(data);
    for (int16_t v : pcm) u16(uint16_t(v));
    return b;
}

}  // namespace

std::vector<TWave> SynthesizeWaves()
{
    struct TSpec {
        const char* Name;
        int Limit;
        TSamples Samples;
        double Peak;
    };
    std::vector<TSpec> designs;
    designs.push_back({"baku", 1, Blast(2.4, 1, 48, 0.35, 0.75, 0.5, 1.0), 0.95});
    designs.push_back({"Explosion", 2, Blast(1.3, 2, 75, 0.2, 0.35, 1.0, 0.45), 0.85});
    designs.push_back({"30cal", 2, Gun(0.085, 3, 520, 0.012, 7000, 0.010), 0.5});
    designs.push_back({"50cal", 2, Gun(0.110, 4, 190, 0.028, 4200, 0.016), 0.58});
    designs.push_back({"kan", 2, Ping(0.36), 0.45});
    designs.push_back({"bazooka", 1, Whoosh(0.8), 0.6});
    designs.push_back({"bomb_drop", 0, BombDrop(0.7), 0.5});
    designs.push_back({"destroyed", 0, Destroyed(1.6), 0.85});
    designs.push_back({"tank_hou", 2, TankGun(1.1), 0.8});
    std::vector<TWave> out;
    for (TSpec& s : designs) {
        TWave w;
        w.Name = s.Name;
        w.Limit = s.Limit;
        const std::vector<int16_t> pcm = Finish(std::move(s.Samples), s.Peak);
        w.DurationMs = int(pcm.size() * 1000 / kRate);
        w.Riff = Riff(pcm);
        out.push_back(std::move(w));
    }
    return out;
}

void WriteWavesSource(const std::string& path, const std::vector<TWave>& waves)
{
    std::string src =
        "// Generated by movrak-assets (tools/assets/Sound.cpp): the nine waves kept with the executable.\n"
        "// Do not edit; change the synthesis and rebuild.\n"
        "#include \"platform/WaveData.h\"\n\nnamespace {\n\n";
    for (size_t w = 0; w < waves.size(); ++w) {
        src += "const uint8_t kWave" + std::to_string(w) + "[] =\n\"";
        int col = 0;
        for (uint8_t b : waves[w].Riff) {
            char buf[8];
            if (b >= 0x20 && b < 0x7f && b != '\\' && b != '"' && b != '?') {
                buf[0] = char(b);
                buf[1] = 0;
            } else {
                std::snprintf(buf, sizeof buf, "\\%03o", b);
            }
            src += buf;
            col += int(std::strlen(buf));
            if (col >= 110) {
                src += "\"\n\"";
                col = 0;
            }
        }
        src += "\";\n\n";
    }
    src += "}  // namespace\n\nconst TWaveData kWaves[] = {\n";
    for (size_t w = 0; w < waves.size(); ++w)
        src += "    {\"" + waves[w].Name + "\", " + std::to_string(waves[w].Limit) + ", kWave" + std::to_string(w) + ", sizeof(kWave" +
               std::to_string(w) + ") - 1, " + std::to_string(waves[w].DurationMs) + "},\n";
    src += "};\n\nconst int kWaveCount = " + std::to_string(waves.size()) + ";\n";
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << src;
    if (!f) throw EGameError(path + ": cannot write");
}

}  // namespace assets
