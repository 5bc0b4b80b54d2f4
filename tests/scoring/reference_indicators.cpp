/*
 * Computes indicator values directly from a list of bars with the newest at index 0, using plain
 * loops and keeping no state between calls. The public functions take a position p and look from
 * there towards higher indexes, that is, older bars. They rest on the small helpers in the unnamed
 * namespace, which treat the end of history in two ways: at and close repeat the oldest bar, while
 * the averaging helpers shorten their window and divide by the bars actually taken. The order of
 * the floating-point operations is part of the result wherever values are compared exactly.
 */
#include "tests/scoring/reference_indicators.h"

#include <algorithm>
#include <cmath>

namespace vt::reference {

namespace {

// Signed, so that count(b) - 1 is -1 for an empty list and comparisons with int positions work as
// written.
int count(const Bars& b) { return static_cast<int>(b.size()); }

// bar(q): beyond the oldest bar, the oldest bar.
const Bar& at(const Bars& b, int q) {
    // Needs at least one bar, since the fallback index is count - 1.
    if (q >= count(b)) return b[count(b) - 1];
    return b[q];
}

double close(const Bars& b, int q) { return at(b, q).close; }

// Percentage by which a exceeds b: 110 against 100 gives 10. A zero base gives 0 instead of a
// division by zero.
double pct(double a, double b) {
    if (b == 0) return 0;
    return a / b * 100 - 100;
}

// Past the oldest bar the result is the oldest close, not 0. emaStep relies on this when it asks
// for p + 1 at the oldest bar.
double averageClose(const Bars& b, int n, int p) {
    if (p >= count(b)) return count(b) == 0 ? 0 : b[count(b) - 1].close;
    double sum = 0;
    int taken = 0;
    for (int q = p; q < p + n && q < count(b); q++) {
        sum = sum + b[q].close;
        taken = taken + 1;
    }
    return sum / taken;
}

double emaStep(const Bars& b, int n, int p, double previous) {
    // A previous value of 0 means not started yet, and the mean of up to n older bars becomes the
    // seed. At the oldest bar the seed is that bar's own close, so the first step returns the
    // close unchanged.
    if (previous == 0) previous = averageClose(b, n, p + 1);
    if (p < count(b)) return previous + (b[p].close - previous) * 2 / (n + 1);
    return previous;
}

int averageVolume(const Bars& b, int n, int p) {
    if (p >= count(b)) return 0;
    // The volume at p alone picks the scale for the whole window. Above 20 million, volumes are
    // summed in tenths and the mean is multiplied back, so integer division drops the last digit:
    // 25000009 on its own averages to 25000000.
    bool down = b[p].volume > 20000000;
    long long sum = 0;
    int k = 0;
    while (k < n && p + k < count(b)) {
        if (down) sum = sum + b[p + k].volume / 10;
        else sum = sum + b[p + k].volume;
        k++;
    }
    if (k == 0) return 0;
    long long r = sum / k;
    if (down) r = r * 10;
    return static_cast<int>(r);
}

struct Thirds {
    double s1 = 0, s2 = 0, s3 = 0;
};

// Sums, not means, of three consecutive parts, s1 the newest. Ten bars split 3, 3, 4; one bar
// falls entirely into s3. With p at or past the end no loop runs and the sums stay 0.
Thirds thirds(const Bars& b, int n, int p) {
    int end = std::min(p + n, count(b));
    int L = end - p;
    int t = L / 3;
    int u = (2 * L) / 3;
    Thirds r;
    for (int q = p; q <= p + t - 1; q++) r.s1 = r.s1 + b[q].close;
    for (int q = p + t; q <= p + u - 1; q++) r.s2 = r.s2 + b[q].close;
    for (int q = p + u; q <= end - 1; q++) r.s3 = r.s3 + b[q].close;
    return r;
}

// Averages the open-to-close moves. Both totals are divided by the number of bars taken, whichever
// way they moved; an unchanged bar adds 0 to the gain but still counts.
void gainsLosses(const Bars& b, int n, int p, double& gain, double& loss) {
    gain = 0;
    loss = 0;
    if (p >= count(b)) return;
    int taken = 0;
    for (int q = p; q < count(b) && taken < n; q++) {
        if (b[q].close >= b[q].open) gain = gain + (b[q].close - b[q].open);
        else loss = loss + (b[q].open - b[q].close);
        taken++;
    }
    gain = gain / taken;
    loss = loss / taken;
}

double percentK(const Bars& b, int n, int p) {
    if (p >= count(b)) return 0;
    double lowest = close(b, p), highest = close(b, p);
    for (int q = p; q < p + n && q < count(b); q++) {
        if (b[q].close < lowest) lowest = b[q].close;
        if (b[q].close > highest) highest = b[q].close;
    }
    // A window without movement would divide by zero, so it counts as 0. Otherwise the result runs
    // from 0 at the lowest close to 1 at the highest.
    if (highest == lowest) return 0;
    return (close(b, p) - lowest) / (highest - lowest);
}

double fastStoch(const Bars& b, int n, int m, int p) {
    if (p >= count(b)) return 0;
    double sum = 0;
    int taken = 0;
    for (int q = p; q < p + m && q < count(b); q++) {
        sum = sum + percentK(b, n, q);
        taken++;
    }
    return sum / taken;
}

// A second averaging on top of fastStoch, whose own windows start at later indexes. With n = 5 and
// m = 10 it can reach 22 bars beyond p.
double slowStoch(const Bars& b, int n, int m, int p) {
    if (p >= count(b)) return 0;
    double sum = 0;
    int taken = 0;
    for (int q = p; q < p + m && q < count(b); q++) {
        sum = sum + fastStoch(b, n, m, q);
        taken++;
    }
    return sum / taken;
}

// Rotates within three bits, for r from 0 to 3: 011 turned right by 1 is 101. A left turn by r is
// a right turn by 3 - r.
unsigned rotr(unsigned v, unsigned r) { return ((v & ((1u << r) - 1)) << (3 - r)) | (v >> r); }
unsigned rotl(unsigned v, unsigned r) { return rotr(v, 3 - r); }

} // namespace

// Compares the mean of closes p to p+8 with that of p+10 to p+18; p+9 is in neither. Short
// histories are filled with the oldest close.
double trend(const Bars& b, int p) {
    double recent = 0, older = 0;
    for (int i = 0; i < 9; i++) recent = recent + close(b, p + i);
    recent = recent / 9;
    for (int i = 0; i < 9; i++) older = older + close(b, p + 10 + i);
    older = older / 9;
    return pct(recent, older);
}

double slope(const Bars& b, int p) {
    Thirds s = thirds(b, 10, p);
    // An empty middle third sums to 0, so the division gives way to a factor of 100, the same as
    // dividing by 0.01. One bar of 5 gives (0 - 5) * 100 = -500.
    if (s.s2 > 0.01) return (s.s1 - s.s3) / s.s2;
    return (s.s1 - s.s3) * 100;
}

double curvature(const Bars& b, int n, int p) {
    Thirds s = thirds(b, n, p);
    if (s.s2 > 0.01) return (s.s1 + s.s3) / s.s2 - 2;
    return (s.s1 + s.s3) * 100 - 2;
}

// Runs from the oldest bar to p twice. The first pass finds the extremes of the line; the second
// repeats the same averages, adds the signal and scales both to that range, which is known only
// after the first pass.
double macdX(const Bars& b, int p) {
    if (count(b) == 0) return 0;
    const int N = 26;
    const int fastN = N / 2 - 1;
    // Works out to 2 / (13 - 3) = 0.2, and fastN to 12.
    const double k = 2.0 / (N / 2 - 3);
    double slow = 0, fast = 0, lowest = 9999999, highest = -9999999, d = 0;
    int q = count(b) - 1;
    while (true) {
        slow = emaStep(b, N, q, slow);
        fast = emaStep(b, fastN, q, fast);
        d = fast - slow;
        if (d < lowest) lowest = d;
        if (d > highest) highest = d;
        // Tested after the step, so a position past the oldest bar still gets one step. The line
        // is 0 there, and so is the result.
        if (q <= p || q == 0) break;
        q--;
    }
    double range = highest - lowest;
    // Keeps a line that never moves, as with a constant price, from dividing 0 by 0.
    if (range == 0) range = 0.0001;
    slow = 0;
    fast = 0;
    double signal = 0;
    q = count(b) - 1;
    while (true) {
        slow = emaStep(b, N, q, slow);
        fast = emaStep(b, fastN, q, fast);
        d = fast - slow;
        // Zero marks an unset signal, so leading zeros of the line are skipped and the first other
        // value becomes the seed.
        if (signal == 0) signal = d;
        signal = signal + (d - signal) * k;
        if (q <= p || q == 0) break;
        q--;
    }
    return (d - lowest) / range - (signal - lowest) / range;
}

double relativeStrength(const Bars& b, const Bars* ref, int p) {
    double value = 0;
    if (ref == nullptr) return value;
    // Index of the oldest bar that both series have. A pair needs bars d and d + 1, so five bars
    // allow four pairs; with none the value stays 0.
    int limit = std::min(count(b) - 1, count(*ref) - 1);
    int pairs = 0;
    for (int i = 0; i <= 9 && p + i < limit; i++) {
        int d = p + i;
        value = value + ((close(b, d) / close(b, d + 1) * 100 - 100) -
                         (close(*ref, d) / close(*ref, d + 1) * 100 - 100));
        pairs++;
    }
    if (pairs >= 1) value = value / pairs;
    return value;
}

// Performs a single smoothing step: the mean of n bars starting at p + 1 has weight n - 1, and bar
// p has weight 1.
double rsiIndex(const Bars& b, int n, int p) {
    double og, ol, ng, nl;
    gainsLosses(b, n, p + 1, og, ol);
    gainsLosses(b, 1, p, ng, nl);
    double ag = ((n - 1) * og + ng) / n;
    double al = ((n - 1) * ol + nl) / n;
    // Without losses the ratio is set to 0, not to infinity, so a window of gains alone has index
    // 0 just like one of losses alone, and rsi returns -1 for both.
    double rs = al == 0 ? 0 : ag / al;
    return 100 - 100 / (rs + 1);
}

double rsi(const Bars& b, int p) { return (rsiIndex(b, 14, p) - 50) * 0.02; }

double stochastic(const Bars& b, int p) { return pct(fastStoch(b, 5, 10, p), slowStoch(b, 5, 10, p)); }

// The balance starts at bar p and is carried towards older bars; the sum of all its stages is
// divided by the mean volume. The 64-bit balance holds ten volumes of two billion.
double onBalanceVolume(const Bars& b, int p) {
    long long running = 0;
    double total = 0;
    int k = 0;
    for (int q = p; q < count(b) && k < 10; q++) {
        if (b[q].close > b[q].open) running = running + b[q].volume;
        if (b[q].close < b[q].open) running = running - b[q].volume;
        total = total + running;
        k++;
    }
    // k is the number of bars visited. Past the oldest bar it is 0, the average is 0 too, and the
    // function returns 0.
    int average = averageVolume(b, k, p);
    if (average != 0) return total / average;
    return 0;
}

// Turns three 16-bit coordinates into a position from 0 to just below 1 on a Hilbert curve. Each
// round takes one bit per coordinate, highest first, and yields one base-8 digit; q and rot carry
// the reflection and rotation of the earlier rounds into the next.
double hilbert(unsigned x0, unsigned x1, unsigned x2) {
    unsigned q[16], e[16], g[16], x[16];
    unsigned rot = 0;
    double result = 0, weight = 1.0 / 8;
    for (int i = 0; i <= 15; i++) {
        int b = 15 - i;
        unsigned a = (((x0 >> b) & 1) << 2) + (((x1 >> b) & 1) << 1) + ((x2 >> b) & 1);
        if (i == 0) {
            q[0] = 0;
            e[0] = a;
        } else {
            rot = rot + g[i - 1] - 1;
            // Both terms are at most 2, so one subtraction is enough to bring rot back to 0 to 2.
            if (rot >= 3) rot = rot - 3;
            q[i] = x[i - 1] ^ q[i - 1];
            e[i] = rotl(q[i] ^ a, rot);
        }
        // Decodes e from Gray code, top bit first, because a lower bit depends on the decoded bit
        // above it: 110 becomes 100.
        unsigned w = (e[i] >> 2) & 1;
        w = w << 2;
        if ((e[i] ^ (w >> 1)) & 2) w = w | 2;
        if ((e[i] ^ (w >> 1)) & 1) w = w | 1;
        // Looks for the lowest bit of w that differs from bit 0. For 100 that is j = 2, so g is 1;
        // for 000 and 111 there is none and g is 3.
        unsigned j = 1;
        while (j <= 2 && ((w >> j) & 1) == (w & 1)) j++;
        g[i] = j <= 2 ? 3 - j : 3;
        unsigned z = e[i] ^ 1;
        if (w % 2 == 0) z = z ^ (1u << (3 - g[i]));
        x[i] = rotr(z, rot);
        result = result + w * weight;
        weight = weight / 8;
    }
    return result;
}

double fractal(const Bars& b, int p) {
    std::vector<double> c;
    for (int q = p; q < count(b) && c.size() < 10; q++) c.push_back(b[q].close);
    int k = static_cast<int>(c.size());
    if (k <= 2) return 0;
    // The bounds are cut to whole numbers, so closes that stay within one unit have range 0, scale
    // to 0 throughout and give a result of 0.
    int lo = static_cast<int>(c[0]), hi = static_cast<int>(c[0]);
    for (int i = 1; i < k; i++) {
        if (hi < c[i]) hi = static_cast<int>(c[i]);
        else if (lo > c[i]) lo = static_cast<int>(c[i]);
    }
    int range = hi - lo;
    std::vector<int> s(k);
    for (int i = 0; i < k; i++) s[i] = range == 0 ? 0 : static_cast<int>((c[i] - lo) / range * 65536);
    std::vector<double> h;
    for (int i = 0; i <= k - 3; i++) h.push_back(hilbert(s[i] & 0xFFFF, s[i + 1] & 0xFFFF, s[i + 2] & 0xFFFF));
    // Sorting puts points of the same cell next to each other, so counting changes of f counts the
    // distinct cells.
    std::sort(h.begin(), h.end());
    double D[4];
    int zs[4] = {32, 64, 128, 256};
    for (int zi = 0; zi < 4; zi++) {
        int cnt = 0;
        double prev = -1;
        for (size_t i = 0; i < h.size(); i++) {
            double f = std::floor(zs[zi] * h[i]);
            if (i == 0 || f != prev) cnt++;
            prev = f;
        }
        D[zi] = cnt == 0 ? 0 : 3 * std::log(static_cast<double>(cnt)) / std::log(2.0);
    }
    // Least-squares slope through four equally spaced points; the spacing is equal because the
    // cell counts in zs double.
    return ((D[3] - D[0]) * 3 + (D[2] - D[1])) * 0.1;
}

double matrix(const Bars& b, int p) {
    int n = 10;
    if (count(b) + p <= 10) n = count(b) - p;
    // Depth of the tree that holds n - 1 leaves: ten bars give d = 4 and 15 nodes, six bars give 3
    // and 7. At least two bars are needed for a first leaf.
    int d = static_cast<int>(std::ceil(std::log(static_cast<double>(n)) / std::log(2.0)));
    int size = (1 << d) - 1;
    std::vector<double> node(size);
    // The floor keeps the divisor 2M above zero when nothing was traded. As M is also the largest
    // volume, the volume ratio in x does not exceed 1.
    int M = 500;
    for (int q = p; q <= p + n - 1; q++) M = std::max(M, at(b, q).volume);
    for (int j = 0; j <= n - 2; j++) {
        int q = p + j;
        double sign = close(b, q + 1) > close(b, q) ? -1 : 1;
        double x = 1 + sign * (static_cast<double>(at(b, q).volume) + at(b, q + 1).volume) / (2.0 * M);
        node[j] = std::log(3 + (close(b, q) / close(b, q + 1)) * x);
    }
    // Fills the unused places with the last leaf: with ten bars, nodes 9 to 14 copy node 8.
    for (int j = n - 1; j <= size - 1; j++) node[j] = node[n - 2];
    // Goes from the last parent down to the root, so both children are finished before they are
    // read. For 15 nodes it starts at node 6, whose children are 13 and 14.
    for (int i = (size - 3) / 2; i >= 0; i--) node[i] = node[i] + std::log(node[2 * i + 1]) + std::log(node[2 * i + 2]);
    return node[0];
}

Bars mergeThree(const Bars& daily) {
    Bars merged;
    // Groups are formed from the newest bar, and one or two leftover oldest bars are dropped:
    // seven bars become two.
    for (size_t g = 0; g + 2 < daily.size(); g += 3) {
        Bar m = daily[g];
        for (int j = 1; j <= 2; j++) {
            m.volume += daily[g + j].volume;
            if (daily[g + j].high > m.high) m.high = daily[g + j].high;
            if (daily[g + j].low < m.low) m.low = daily[g + j].low;
        }
        // The copy of daily[g], the newest of the three, already supplies the close; the open has
        // to come from the oldest.
        m.open = daily[g + 2].open;
        merged.push_back(m);
    }
    return merged;
}

} // namespace vt::reference
