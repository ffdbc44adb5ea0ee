/*
 * Turns plain numbers into plain numbers and keeps no state beyond a few constants computed at
 * first use. The decimal rounding takes an exponent from log10_of and floor_long and builds its
 * step from that. The bit helpers work on unsigned 32-bit words and place a field by the lowest
 * set bit of its mask. The error functions share erf_family, on which both inverses iterate and
 * from which normal_quantile follows. Filter factors come from a fixed table whose bounds are
 * checked before indexing.
 */
#include "common/numz.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace numz {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
// The limits of nice_step: the geometric means of neighbouring steps, sqrt(1 x 2), sqrt(2 x 5) and
// sqrt(5 x 10).
constexpr double kSqrt2 = 1.4142135623730951;
constexpr double kSqrt10 = 3.1622776601683795;
constexpr double kSqrt50 = 7.0710678118654755;

// The bits of a Long as unsigned and back, so that products and shifts wrap
// at 32 bits instead of overflowing.
uint32_t bits_of(Long v) {
    return static_cast<uint32_t>(v);
}
Long long_of(uint32_t u) {
    return static_cast<Long>(u);
}

// 10 to an integer power: exact where the double can hold it, so that steps
// such as 10 and 1000 are whole numbers.
double pow10_of(Long k) {
    return std::pow(10.0, static_cast<double>(k));
}

// W. J. Cody, "Rational Chebyshev approximations for the error function",
// Math. Comp. 23 (1969), as in his routine CALERF.
constexpr double A[5] = {3.16112374387056560e00, 1.13864154151050156e02, 3.77485237685302021e02,
                         3.20937758913846947e03, 1.85777706184603153e-1};
// A/B serve |x| up to 0.46875, C/D up to 4 and P/Q beyond. The leading coefficient of each
// denominator is 1 and not stored; that of each numerator stands last in its array.
constexpr double B[4] = {2.36012909523441209e01, 2.44024637934444173e02, 1.28261652607737228e03,
                         2.84423683343917062e03};
constexpr double C[9] = {5.64188496988670089e-1, 8.88314979438837594e00, 6.61191906371416295e01,
                         2.98635138197400131e02, 8.81952221241769090e02, 1.71204761263407058e03,
                         2.05107837782607147e03, 1.23033935479799725e03, 2.15311535474403846e-8};
constexpr double D[8] = {1.57449261107098347e01, 1.17693950891312499e02, 5.37181101862009858e02,
                         1.62138957456669019e03, 3.29079923573345963e03, 4.36261909014324716e03,
                         3.43936767414372164e03, 1.23033935480374942e03};
constexpr double P[6] = {3.05326634961232344e-1, 3.60344899949804439e-1, 1.25781726111229246e-1,
                         1.60837851487422766e-2, 6.58749161529837803e-4, 1.63153871373020978e-2};
constexpr double Q[5] = {2.56852019228982242e00, 1.87295284992346725e00, 5.27905102951428412e-1,
                         6.05183413124413191e-2, 2.33520497626869185e-3};

constexpr int kFilterSettings = 17;
constexpr int kFilterOrders = 5;
constexpr double kFilterTable[kFilterSettings][kFilterOrders] = {
    {1, 1, 1, 1, 1},
    {8.75664018, 13.72295755, 17.37173781, 20.3878236, 23.01559338},
    {21.74418277, 33.83938971, 42.73609545, 50.09900279, 56.5186269},
    {47.09615109, 73.18281398, 92.3853215, 108.28162825, 122.14337218},
    {97.55325605, 151.53838699, 191.28399554, 224.18834788, 252.88215751},
    {198.3575685, 308.10336456, 388.90510497, 455.79968748, 514.13464355},
    {399.91425188, 621.16437416, 784.06421045, 918.9270663, 1036.53347249},
    {803.00236937, 1247.25288016, 1574.34201644, 1845.13549236, 2081.27953713},
    {1609.16613901, 2499.41335432, 3154.87771808, 3697.52950942, 4170.74621528},
    {3221.48750069, 5003.72613671, 6315.93923478, 7402.30620593, 8349.66697295},
    {6446.12712926, 10012.34749878, 12638.05730898, 14811.8537839, 16707.5021414},
    {12895.40487229, 20029.58840334, 25282.29097067, 29630.94667636, 33423.16957219},
    {25793.95961911, 40064.06905172, 50570.757795, 59269.13086318, 66854.49836446},
    {51591.06828928, 80133.03000155, 101147.68912723, 118545.49900613, 133717.16646729},
    {103185.28839545, 160270.95510986, 202301.54729287, 237098.22433702, 267442.48565129},
    {206373.72529029, 320546.80443102, 404609.28016924, 474203.71217077, 534893.19815476},
    {412750.53067337, 641098.51712798, 809224.7613817, 948414.52431326, 1069794.62735136},
};

} // namespace

// ---- Constants ----------------------------------------------------------------------------

double xbig() {
    // About 26.64; computed once, at the first call.
    static const double v = std::sqrt(std::log(XINF));
    return v;
}

double sqrpi() {
    static const double v = std::sqrt(1.0 / kPi);
    return v;
}

double half_sqrt_pi() {
    static const double v = std::sqrt(kTwoPi / 8.0);
    return v;
}

// ---- Rounding and steps ---------------------------------------------------------------------

double floor_value(double x) {
    return std::floor(x);
}

double ceil_value(double x) {
    return -std::floor(-x);
}

Long floor_long(double x) {
    // NaN and values outside the range must be caught before the cast, because converting them to
    // an integer is undefined in C++.
    if (std::isnan(x)) return 0;
    const double f = std::floor(x);
    if (f <= static_cast<double>(std::numeric_limits<Long>::min()))
        return std::numeric_limits<Long>::min();
    if (f >= static_cast<double>(std::numeric_limits<Long>::max()))
        return std::numeric_limits<Long>::max();
    return static_cast<Long>(f);
}

double trunc_value(double x) {
    return x >= 0 ? std::floor(x) : ceil_value(x);
}

double round_half_up(double x) {
    return std::floor(x + 0.5);
}

double round_to_step(double x, double step) {
    if (step == 0) return x;
    // Counts whole steps: 1.1 with step 0.25 is 4.4 steps, rounded to 4, which gives 1.0.
    return step * round_half_up(x / step);
}

double round_sig_digits(double x, Long n) {
    if (x == 0) return 0;
    const double a = std::fabs(x);
    // n - 1 in double: any Long n is accepted without overflow.
    const double k = log10_of(a) - (static_cast<double>(n) - 1.0);
    // The step is the place value of the last digit kept: 1234 with n = 2 gives k = 2.09, step 100
    // and result 1200. Rounding the magnitude and restoring the sign afterwards is what sends
    // halves away from zero: -1250 becomes -1300.
    return sign_of(x) * round_to_step(a, pow10_of(floor_long(k)));
}

double nice_step(double x) {
    if (x == 0) return 0;
    const double a = std::fabs(x);
    // Splits the magnitude into a power of ten and a factor f from 1 up to 10. For 30 the factor 3
    // lies below sqrt(10), so the step is 20; for 35 it lies above, so the step is 50.
    const double e = pow10_of(floor_long(log10_of(a)));
    const double f = a / e;
    double m;
    if (f < kSqrt2)
        m = 1;
    else if (f < kSqrt10)
        m = 2;
    else if (f < kSqrt50)
        m = 5;
    else
        m = 10;
    return sign_of(x) * e * m;
}

// ---- Arithmetic and comparison ------------------------------------------------------------------

double power_of(double a, double c) {
    return std::exp(c * std::log(a));
}

double log10_of(double x) {
    return std::log(x) / std::log(10.0);
}

double sign_of(double x) {
    if (x < 0) return -1;
    if (x > 0) return 1;
    return 0;
}

double safe_divide(double a, double b, double dflt) {
    // Only an exact zero selects dflt; a tiny divisor still divides.
    return b == 0 ? dflt : a / b;
}

double clamp_value(double x, double lo, double hi) {
    // Written as a negated comparison so that NaN ends up at lo instead of passing through.
    if (!(x > lo)) return lo;
    if (x > hi) return hi;
    return x;
}

double min_of(double a, double b) {
    return a < b ? a : b;
}

double max_of(double a, double b) {
    return a > b ? a : b;
}

bool is_zero(double x) {
    return x == 0;
}

bool same_double(double a, double b) {
    // A relative tolerance would shrink to nothing at a = 0, so an absolute one applies there. The
    // inverse functions rely on this test to end their iterations.
    if (a == 0) return std::fabs(b) <= std::ldexp(1.0, -52);
    return std::fabs(a - b) <= std::fabs(a) * std::ldexp(1.0, -51);
}

bool nearly_equal(double a, double b, double tol) {
    // The tolerance scales with a alone, so swapping a and b can change the answer, and a = 0
    // matches only b = 0.
    return std::fabs(a - b) <= std::fabs(a * tol);
}

bool is_within(double centre, double value, double tol) {
    return centre - tol <= value && value <= centre + tol;
}

// ---- Bit fields
// ----------------------------------------------------------------------------------

Long shift_by(Long a, Long k) {
    if (k == 0) return a;
    if (k > 0) {
        // Shifting a 32-bit word by 32 or more is undefined in C++, hence the explicit 0.
        if (k >= 32) return 0;
        return long_of(bits_of(a) << k);
    }
    // Division, not an arithmetic shift: -3 by -1 gives -1. In 64 bits, so
    // that neither -k nor the quotient can overflow.
    const int64_t m = -static_cast<int64_t>(k);
    if (m >= 32) return 0;
    return static_cast<Long>(static_cast<int64_t>(a) / (int64_t{1} << m));
}

Long lowest_bit(Long mask) {
    const uint32_t u = bits_of(mask);
    if (u == 0) return 0;
    // Adding 1 to the complement negates the word, and only the lowest set bit survives the AND:
    // 12 (binary 1100) gives 4.
    return long_of(u & (~u + 1u));
}

Long get_bit_field(Long value, Long mask) {
    const Long low = lowest_bit(mask);
    if (low == 0) return 0;
    // The masked value has no bits below `low`, so the quotient is exact. In
    // 64 bits because a mask of bit 31 alone makes `low` the most negative Long.
    const int64_t masked = static_cast<Long>(bits_of(value) & bits_of(mask));
    // Dividing by the lowest mask bit moves the field down and keeps the sign: value 0xAB under
    // mask 0xF0 is 0xA0 / 0x10 = 10, while 0x80000000 under mask 0xC0000000 gives -2.
    return static_cast<Long>(masked / static_cast<int64_t>(low));
}

Long put_bit_field(Long field, Long mask) {
    // Multiplying by the lowest mask bit is the shift upward: field 0x1A under mask 0xF0 becomes
    // 0x1A0, cut to 0xA0. The result holds this field alone, so the caller has to merge it with
    // the other bits of the word. A zero mask gives 0.
    return long_of((bits_of(field) * bits_of(lowest_bit(mask))) & bits_of(mask));
}

// ---- Error functions
// ------------------------------------------------------------------------------

double erf_family(double x, Long mode) {
    // Each range of |x| has its own rational approximation. Near zero it yields erf(x) directly
    // and returns at once; further out it yields erfcx(|x|), and the code after the branches
    // applies the scaling and the sign of x.
    const double y = std::fabs(x);
    const double s = x * x;
    double r;
    if (y <= 0.46875) {
        // Horner's scheme from the highest power down; the loop stops one term early because the
        // last coefficients are added without a further factor s.
        double num = A[4] * s;
        double den = s;
        for (int i = 0; i < 3; ++i) {
            num = (num + A[i]) * s;
            den = (den + B[i]) * s;
        }
        r = x * (num + A[3]) / (den + B[3]);
        if (mode == 0) return r;
        if (mode == 1) return 1 - r;
        if (mode == 2) return std::exp(s) * (1 - r);
        return 0;
    }
    if (y <= 4) {
        double num = C[8] * y;
        double den = y;
        for (int i = 0; i < 7; ++i) {
            num = (num + C[i]) * y;
            den = (den + D[i]) * y;
        }
        r = (num + C[7]) / (den + D[7]);
    } else if (mode != 2 && y >= xbig()) {
        r = 0;
    } else if (mode == 2 && y >= XHUGE) {
        // At this size only the leading term 1 / (y sqrt(pi)) matters; the next correction is
        // below the precision of a double.
        r = y < XMAX ? sqrpi() / y : 0;
    } else {
        const double t = 1 / (y * y);
        double num = P[5] * t;
        double den = t;
        for (int i = 0; i < 4; ++i) {
            num = (num + P[i]) * t;
            den = (den + Q[i]) * t;
        }
        r = t * (num + P[4]) / (den + Q[4]);
        r = (sqrpi() - r) / y;
    }
    if (mode == 2) {
        // For negative x, erfcx(x) = 2 exp(x^2) - erfcx(|x|). The limit is tested first because
        // exp(s) would overflow beyond it.
        if (x < -xbig()) return XINF;
        if (x < 0) return 2 * std::exp(s) - r;
        return r;
    }
    // Removes the exp(x^2) scaling, so r is erfc(|x|) from here on. Negative x then follows from
    // erf(-x) = -erf(x) and erfc(-x) = 2 - erfc(x).
    r = std::exp(-s) * r;
    if (mode == 0) {
        r = (0.5 - r) + 0.5;
        return x < 0 ? -r : r;
    }
    if (mode == 1) return x < 0 ? 2 - r : r;
    return 0;
}

double erf_of(double x) {
    return erf_family(x, 0);
}

double erfcx_of(double x) {
    return erf_family(x, 2);
}

double erfc_inverse(double y) {
    // At and beyond the ends of the range the result is a huge but finite value, not an infinity.
    if (y <= 0) return XINF / 2;
    if (y >= 2) return -XINF / 2;
    if (y == 1) return 0;
    // Since erfc(-x) = 2 - erfc(x), only the half with x >= 0 is solved and the sign is set on
    // return: y = 1.5 is solved as 0.5, giving about 0.477, and returns -0.477.
    const double a = y <= 1 ? y : 2 - y;
    // Halley's method on erfc(x) = a, scaled by exp(x^2) so that the tail
    // keeps its precision.
    double x = 0;
    double next = 0;
    for (int i = 0; i < 20; ++i) {
        // t is the plain Newton step, and the divisor 1 + x t adds Halley's second-order
        // correction. The loop ends when a step no longer changes x, or after 20 rounds.
        const double t = -half_sqrt_pi() * (erfcx_of(x) - a * std::exp(x * x));
        next = x - t / (1 + x * t);
        if (same_double(x, next)) break;
        x = next;
    }
    return y <= 1 ? next : -next;
}

double erf_inverse(double y) {
    if (y == 0) return 0;
    // Near 1 and -1 erf is too flat to solve well, so the work moves to the complement: 0.9
    // becomes erfc_inverse(0.1). The subtraction is exact in this range.
    if (y > 0.5) return erfc_inverse(1 - y);
    if (y < -0.5) return -erfc_inverse(1 + y);
    double x = 0;
    double next = 0;
    for (int i = 0; i < 20; ++i) {
        const double t = half_sqrt_pi() * (erf_of(x) - y) * std::exp(x * x);
        next = x - t / (1 + x * t);
        if (same_double(x, next)) break;
        x = next;
    }
    return next;
}

double normal_quantile(double p) {
    // The normal distribution function is (1 + erf(z / sqrt(2))) / 2, solved here for z: p = 0.5
    // gives 0 and p = 0.975 about 1.96.
    return erf_inverse(2 * p - 1) * 1.4142135623730951;
}

double range_factor(double n) {
    // A single sample has no range; the negated test also sends NaN to 0. For n = 10 the formula
    // below gives about 3.076.
    if (!(n > 1)) return 0;
    const double ln = std::log(n);
    return 3 * std::sqrt(ln) - 1.4 - (0.5 * ln - 0.39) / n;
}

double expected_range(double n, double s) {
    if (!(n > 1) || s == 0) return 0;
    return range_factor(n) * s;
}

// ---- Filter table
// -----------------------------------------------------------------------------------

double filter_table(Long setting, Long order) {
    if (order <= 0 || setting < 0) return 0;
    // Tested before the upper limit of order, so a setting past the table gives 1e9 even for an
    // order above 5. Settings index from 0 and orders from 1: setting 1 with order 4 reads
    // 20.3878236.
    if (setting >= kFilterSettings) return 1e9;
    if (order > kFilterOrders) return 0;
    return kFilterTable[setting][order - 1];
}

double filter_factor(Long setting) {
    return filter_table(setting, 4);
}

} // namespace numz
