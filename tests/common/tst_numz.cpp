/*
 * Checks a set of numeric helpers against tables of worked cases: rounding, tolerant comparison,
 * shifts and bit fields on 32-bit integers, error functions with their inverses, and small
 * statistical factors. Results that must be exact are compared directly, while calculated ones are
 * held to a relative error, with the input printed when a row fails. Several cases check functions
 * against each other, such as packing and unpacking the same word or inverting a value and
 * evaluating it again. The cases share no state and need no particular order.
 */
#include "tests/support/registry.h"

#include "common/numz.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr Long kMin = std::numeric_limits<Long>::min();
constexpr Long kMax = std::numeric_limits<Long>::max();

// Relative difference, with an absolute floor near zero.
double rel_diff(double got, double want) {
    // The floor keeps the division defined when the wanted value is 0. In that case practically
    // any result other than 0 counts as a huge error.
    const double scale = std::fmax(std::fabs(want), 1e-300);
    return std::fabs(got - want) / scale;
}

QString num(double v) {
    // Seventeen significant digits identify a double exactly, so a failing input can be reproduced
    // from the message.
    return QString::number(v, 'g', 17);
}

} // namespace

class TestNumz : public QObject {
    Q_OBJECT
private slots:
    void rounding_rules() {
        // The inputs sit on and next to the halves, on both sides of zero. Halves go up, not away
        // from zero: 2.5 gives 3, -2.5 gives -2, and -0.51 is already past the half and gives -1.
        struct Case {
            double x, floor, ceil, trunc, half_up;
        } cases[] = {
            {2.5, 2, 3, 2, 3},      {-2.5, -3, -2, -2, -2}, {2.4999, 2, 3, 2, 2},
            {-0.5, -1, 0, 0, 0},    {-0.51, -1, 0, 0, -1},  {0.5, 0, 1, 0, 1},
            {7, 7, 7, 7, 7},        {-7, -7, -7, -7, -7},   {1e300, 1e300, 1e300, 1e300, 1e300},
            {-3.7, -4, -3, -3, -4}, {3.7, 3, 4, 3, 4},      {0, 0, 0, 0, 0},
        };
        for (const auto& c : cases) {
            const QByteArray at = num(c.x).toLatin1();
            QVERIFY2(numz::floor_value(c.x) == c.floor, at);
            QVERIFY2(numz::ceil_value(c.x) == c.ceil, at);
            QVERIFY2(numz::trunc_value(c.x) == c.trunc, at);
            QVERIFY2(numz::round_half_up(c.x) == c.half_up, at);
        }
        // floor as a Long, held at the ends of the range
        QCOMPARE(numz::floor_long(-0.5), Long(-1));
        QCOMPARE(numz::floor_long(2.999), Long(2));
        QCOMPARE(numz::floor_long(-2147483648.0), kMin);
        // The floor of this value is still the largest Long, so the limit has to be tested on the
        // floor and not on the argument.
        QCOMPARE(numz::floor_long(2147483647.9), kMax);
        QCOMPARE(numz::floor_long(1e20), kMax);
        QCOMPARE(numz::floor_long(-1e20), kMin);
        // NaN fails every ordered comparison and would slip through plain range checks, so it
        // needs a result of its own.
        QCOMPARE(numz::floor_long(std::nan("")), Long(0));
    }

    void steps_and_significant_digits() {
        // The quotient is rounded with halves going up: 7 / 2 = 3.5 gives 4 steps, or 8, while -7
        // / 2 = -3.5 gives -3 steps, or -6. A step of 0 returns the value unchanged.
        struct Case {
            double x, step, want;
        } steps[] = {
            {7, 0, 7}, {7, 2, 8}, {-7, 2, -6}, {6.9, 0.5, 7}, {-2.5, 1, -2}, {1234, 100, 1200},
        };
        for (const auto& c : steps)
            QVERIFY2(numz::round_to_step(c.x, c.step) == c.want, qPrintable(num(c.x)));

        // Here halves go away from zero, unlike round_half_up: -2.5 to one digit is -3. A carry
        // may add a digit, as when 9.96 becomes 10.
        struct Sig {
            double x;
            Long n;
            double want;
        } sig[] = {
            {0, 3, 0},           {-2.5, 1, -3},        {2.5, 1, 3},   {1234.5, 3, 1230},
            {-1234.5, 3, -1230}, {1235, 3, 1240},      {9.96, 2, 10}, {1000, 1, 1000},
            {123456, 2, 120000}, {0.012345, 2, 0.012},
        };
        for (const auto& c : sig) {
            const double got = numz::round_sig_digits(c.x, c.n);
            QVERIFY2(rel_diff(got, c.want) < 1e-15, qPrintable(num(c.x) + " -> " + num(got)));
        }

        // The result is 1, 2, 5 or 10 times a power of ten, with the sign kept. The pairs of close
        // inputs straddle the switching points, which are the square roots of 2, 10 and 50: 3.16
        // still gives 2 and 3.17 gives 5.
        struct Nice {
            double x, want;
        } nice[] = {
            {0, 0},      {1000, 1000},     {0.0314, 0.02},   {7.2, 10},  {-3.3, -5},
            {72.1, 100}, {34.8, 50},       {0.53, 0.5},      {1.41, 1},  {1.42, 2},
            {3.16, 2},   {3.17, 5},        {7.07, 5},        {7.08, 10}, {1, 1},
            {9.99, 10},  {-0.001, -0.001}, {150000, 200000},
        };
        for (const auto& c : nice) {
            const double got = numz::nice_step(c.x);
            QVERIFY2(rel_diff(got, c.want) < 1e-15 || got == c.want,
                     qPrintable(num(c.x) + " -> " + num(got)));
        }
        QCOMPARE(numz::nice_step(1000), 1000.0); // a whole number, not 999.99..
    }

    void division_clamps_and_ties() {
        QCOMPARE(numz::safe_divide(1, 0, -7), -7.0);
        // Negative zero equals zero, so the fallback is returned instead of an infinity.
        QCOMPARE(numz::safe_divide(1, -0.0, 5), 5.0);
        QCOMPARE(numz::safe_divide(1, 4, 5), 0.25);
        // A tiny divisor is still divided by: only a true zero selects the fallback.
        QCOMPARE(numz::safe_divide(1, 1e-300, 5), 1e300);

        QCOMPARE(numz::clamp_value(1, 1, 3), 1.0);
        QCOMPARE(numz::clamp_value(0, 1, 3), 1.0);
        QCOMPARE(numz::clamp_value(3, 1, 3), 3.0);
        QCOMPARE(numz::clamp_value(3.5, 1, 3), 3.0);
        QCOMPARE(numz::clamp_value(2, 1, 3), 2.0);
        // lo wins when the bounds are crossed and x is at or below lo
        QCOMPARE(numz::clamp_value(5, 5, 3), 5.0);

        // On a tie the second argument comes back: 0 and -0 tell them apart.
        QVERIFY(std::signbit(numz::min_of(0.0, -0.0)));
        QVERIFY(!std::signbit(numz::min_of(-0.0, 0.0)));
        QVERIFY(std::signbit(numz::max_of(0.0, -0.0)));
        QVERIFY(!std::signbit(numz::max_of(-0.0, 0.0)));
        QCOMPARE(numz::min_of(1, 2), 1.0);
        QCOMPARE(numz::min_of(2, 1), 1.0);
        QCOMPARE(numz::max_of(1, 2), 2.0);
        QCOMPARE(numz::max_of(2, 1), 2.0);

        QCOMPARE(numz::sign_of(-1e-300), -1.0);
        QCOMPARE(numz::sign_of(0), 0.0);
        QCOMPARE(numz::sign_of(42), 1.0);
        QVERIFY(numz::is_zero(-0.0));
        // This is a subnormal number, far below the normal range, but it is not zero. The test has
        // no tolerance.
        QVERIFY(!numz::is_zero(1e-320));
    }

    void tolerance_tests() {
        // This is the distance from 1 to the next larger double, the natural unit for the limits
        // below.
        const double eps52 = std::ldexp(1.0, -52);
        QVERIFY(numz::same_double(0, 1e-17));
        // At zero the tolerance is absolute and includes one unit but not two. Near 1 two units
        // still pass, so it grows with the values.
        QVERIFY(numz::same_double(0, -eps52));
        QVERIFY(!numz::same_double(0, 2 * eps52));
        QVERIFY(!numz::same_double(1, 1 + 1e-15));
        QVERIFY(numz::same_double(1, 1 + 2 * eps52));
        // 1 + 1e-16 rounds to exactly 1, so both arguments are the same number here. The next line
        // has a real difference.
        QVERIFY(numz::same_double(-1e10, -1e10 * (1 + 1e-16)));
        QVERIFY(!numz::same_double(-1e10, -1e10 * (1 + 1e-15)));

        // tolerance relative to the first argument only
        QVERIFY(numz::nearly_equal(100, 101, 0.01));
        QVERIFY(!numz::nearly_equal(100, 101.01, 0.01));
        // The tolerance is a share of the first argument. With 0 there it is 0, however large the
        // factor.
        QVERIFY(!numz::nearly_equal(0, 1e-30, 0.5));
        QVERIFY(numz::nearly_equal(-100, -99, 0.01));
        // The sign of the tolerance is ignored here, whereas is_within below treats a negative one
        // as matching nothing.
        QVERIFY(numz::nearly_equal(-100, -99, -0.01));

        QVERIFY(numz::is_within(10, 9, 1));
        QVERIFY(numz::is_within(10, 11, 1));
        QVERIFY(!numz::is_within(10, 11.0001, 1));
        QVERIFY(!numz::is_within(10, 8.9999, 1));
        // The distance is 0, which is still more than -1, so even equal values fail.
        QVERIFY(!numz::is_within(10, 10, -1));
    }

    void powers_and_logs() {
        QVERIFY(rel_diff(numz::power_of(10, 3), 1000) < 1e-14);
        QVERIFY(rel_diff(numz::power_of(2, 0.5), std::sqrt(2.0)) < 1e-15);
        QCOMPARE(numz::power_of(7, 0), 1.0);
        QVERIFY(rel_diff(numz::log10_of(1e-5), -5) < 1e-15);
        QVERIFY(rel_diff(numz::log10_of(2), std::log10(2.0)) < 1e-15);
    }

    void shifts() {
        // A positive count multiplies by a power of two, and a negative one divides and drops the
        // fraction: -9 by -2 is -9 / 4 = -2.25, so -2.
        struct Case {
            Long a, k, want;
        } cases[] = {
            {-3, -1, -1},
            {3, 2, 12},
            {3, 0, 3},
            {-3, 0, -3},
            {-1, -1, 0}, // toward zero, not -1 as an arithmetic shift gives
            {-8, -2, -2},
            {-9, -2, -2},
            {9, -2, 2},
            {1, 30, 1 << 30},
            {-1, 30, -(1 << 30)},
            {kMin, -31, -1},
            {kMin, -30, -2},
            {kMax, -30, 1},
            // beyond the 32-bit range the result wraps instead of overflowing
            {1, 31, kMin},
            {kMax, 1, -2},
            {0x40000000, 2, 0},
            {5, 40, 0},
            {5, -40, 0},
            {kMin, kMin, 0},
            {kMin, kMax, 0},
        };
        // The extreme counts matter too: the smallest Long has no positive counterpart, so a shift
        // routine cannot simply negate the count. Left shifts keep the low 32 bits, so the largest
        // Long by 1 gives 0xFFFFFFFE, which is -2.
        for (const auto& c : cases)
            QVERIFY2(
                numz::shift_by(c.a, c.k) == c.want,
                qPrintable(
                    QString("%1 by %2 -> %3").arg(c.a).arg(c.k).arg(numz::shift_by(c.a, c.k))));
    }

    void bit_fields() {
        // The result is the value of the bit, not its position: 0x0C is binary 1100, so the answer
        // is 4.
        struct Low {
            Long mask, want;
        } lows[] = {
            {0, 0},
            {1, 1},
            {0x0C, 4},
            {0x70, 16},
            {-1, 1},
            {Long(0xFF000000), 0x01000000},
            {0x40000000, 0x40000000},
            {kMin, kMin}, // bit 31 alone: its value as a signed Long
        };
        for (const auto& c : lows)
            QVERIFY2(numz::lowest_bit(c.mask) == c.want, qPrintable(QString::number(c.mask, 16)));

        // The masked bits move down to bit 0: 0xF0 under 0x70 leaves 0x70, and 0x70 / 16 = 7. A
        // field that reaches bit 31 is read as signed, so 0x80 in the top byte is -128. A field of
        // bit 31 alone is the exception and gives 1, not -1.
        struct Get {
            uint32_t value, mask;
            Long want;
        } gets[] = {
            {0x80000000u, 0xFF000000u, -128}, {0x7F000000u, 0xFF000000u, 127},
            {0xFFFFFFFFu, 0xFF000000u, -1},   {0x81000000u, 0xFF000000u, -127},
            {0x000000F0u, 0x00000070u, 7},    {0x12345678u, 0x0000FF00u, 0x56},
            {0xFFFFFFFFu, 0xFFFFFFFFu, -1},   {0x12345678u, 0u, 0}, // no field under an empty mask
            {0x80000000u, 0x80000000u, 1},                          // a one-bit field at bit 31
            {0x7FFFFFFFu, 0x80000000u, 0},    {0xC0000000u, 0xC0000000u, -1},
        };
        for (const auto& c : gets)
            QVERIFY2(
                numz::get_bit_field(Long(c.value), Long(c.mask)) == c.want,
                qPrintable(QString::number(c.value, 16) + " / " + QString::number(c.mask, 16)));

        // The field is moved up to the mask's lowest bit and then cut to the mask: 5 * 4 = 0x14,
        // and under 0x0C only 0x04 is left.
        struct Put {
            Long field;
            uint32_t mask;
            uint32_t want;
        } puts[] = {
            {5, 0x0Cu, 0x04u},  // wider than the mask: high bits dropped
            {-1, 0x70u, 0x70u}, // no selection: the whole mask
            {3, 0x30u, 0x30u},
            {0x1FF, 0xFF000000u, 0xFF000000u},
            {-128, 0xFF000000u, 0x80000000u},
            {1, 0x80000000u, 0x80000000u},
            {2, 0x80000000u, 0u},
            {kMax, 0xFFFFFFF0u, 0xFFFFFFF0u},
            {7, 0u, 0u},
        };
        for (const auto& c : puts)
            QVERIFY2(uint32_t(numz::put_bit_field(c.field, Long(c.mask))) == c.want,
                     qPrintable(QString::number(c.field) + " / " + QString::number(c.mask, 16)));

        // A word built from disjoint fields reads back field by field.
        const Long masks[] = {0x0000000F, 0x000000F0, 0x00FFFF00, Long(0xFF000000)};
        const Long fields[] = {9, 2, 0xBEEF, -3};
        Long word = 0;
        for (int i = 0; i < 4; ++i)
            word += numz::put_bit_field(fields[i], masks[i]);
        // The masks do not overlap, so adding causes no carries and works like a bitwise or: 0x09
        // + 0x20 + 0xBEEF00 + 0xFD000000.
        QCOMPARE(uint32_t(word), 0xFDBEEF29u);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(numz::get_bit_field(word, masks[i]), fields[i]);
    }

    void error_function_values() {
        QCOMPARE(numz::erf_of(0), 0.0);
        QVERIFY(rel_diff(numz::erf_of(0.5), 0.5204998778130465) < 4e-16);
        // A second argument of 1 selects the complement, 1 - erf. It is checked by itself because
        // subtracting from 1 would lose its digits for large x.
        QVERIFY(rel_diff(numz::erf_family(0.5, 1), 0.4795001221869535) < 4e-16);
        QVERIFY(rel_diff(numz::erf_of(-1), -0.8427007929497149) < 4e-16);
        QVERIFY(rel_diff(numz::erf_family(3, 1), 2.209049699858544e-05) < 1e-15);
        QVERIFY(rel_diff(numz::erfcx_of(1), 0.42758357615580705) < 1e-15);

        // Against the C library over the three intervals and both signs.
        double worst_erf = 0, worst_erfc = 0, worst_erfcx = 0;
        for (int i = -600; i <= 600; ++i) {
            // The offset keeps x away from zero and the round hundredths. The range runs from
            // -5.997 to 6.003.
            const double x = i / 100.0 + 0.003;
            // The plain function is judged by absolute error, as it stays between -1 and 1. The
            // complement shrinks towards zero, where only a relative error means anything.
            worst_erf = std::fmax(worst_erf, std::fabs(numz::erf_of(x) - std::erf(x)));
            worst_erfc = std::fmax(worst_erfc, rel_diff(numz::erf_family(x, 1), std::erfc(x)));
            if (x < 20)
                worst_erfcx = std::fmax(
                    worst_erfcx, rel_diff(numz::erfcx_of(x), std::exp(x * x) * std::erfc(x)));
        }
        // Covers the far tail, ending shortly before xbig, from where on the complement is
        // returned as 0.
        for (double x = 6; x < 26.5; x += 0.37)
            worst_erfc = std::fmax(worst_erfc, rel_diff(numz::erf_family(x, 1), std::erfc(x)));
        QVERIFY2(worst_erf < 5e-16, qPrintable(num(worst_erf)));
        QVERIFY2(worst_erfc < 2e-13, qPrintable(num(worst_erfc)));
        QVERIFY2(worst_erfcx < 2e-14, qPrintable(num(worst_erfcx)));
    }

    void error_function_limits() {
        const double xbig = numz::xbig();
        QVERIFY(std::fabs(xbig - 26.641747557046326) < 1e-14);
        QVERIFY(std::fabs(numz::half_sqrt_pi() - 0.8862269254527579) < 1e-16);
        QCOMPARE(numz::XMAX, numz::XINF / 8);

        for (double x : {xbig, 27.0, 1e10, 1e300, std::numeric_limits<double>::infinity()}) {
            QCOMPARE(numz::erf_of(x), 1.0);
            QCOMPARE(numz::erf_of(-x), -1.0);
            QCOMPARE(numz::erf_family(x, 1), 0.0);
            QCOMPARE(numz::erf_family(-x, 1), 2.0);
        }
        // The complement at 6 is about 2e-17, less than half the spacing of doubles just below 1,
        // so the result rounds to exactly 1.
        QCOMPARE(numz::erf_of(6), 1.0);
        // The scaled value would be about 2 * exp(900), far beyond the range of a double, so the
        // largest value is returned instead.
        QCOMPARE(numz::erfcx_of(-30), numz::XINF);
        QCOMPARE(numz::erfcx_of(-xbig - 1e-9), numz::XINF);
        // Large arguments of erfcx follow its asymptote 1 / (x sqrt pi).
        QCOMPARE(numz::erfcx_of(1e8), numz::sqrpi() / 1e8);
        // At 30 the next term of the series still matters: 1 - 1 / (2 * 30 * 30) = 1 - 1 / 1800.
        QVERIFY(rel_diff(numz::erfcx_of(30), numz::sqrpi() / 30 * (1 - 1 / 1800.0)) < 2e-6);
        // This argument is twice XMAX, and from there on even the scaled function is given as 0.
        QCOMPARE(numz::erfcx_of(numz::XINF / 4), 0.0);
        // An unknown selector gives 0 for small and for larger arguments alike.
        QCOMPARE(numz::erf_family(0.3, 7), 0.0);
        QCOMPARE(numz::erf_family(2, 7), 0.0);
    }

    void inverse_error_functions() {
        QCOMPARE(numz::erfc_inverse(1), 0.0);
        QCOMPARE(numz::erf_inverse(0), 0.0);
        // The true answer at either end of the domain is infinite. Half of XINF stands in for it,
        // and it also covers arguments below 0.
        QCOMPARE(numz::erfc_inverse(0), numz::XINF / 2);
        QCOMPARE(numz::erfc_inverse(-1), numz::XINF / 2);
        QCOMPARE(numz::erfc_inverse(2), -numz::XINF / 2);
        // QCOMPARE allows doubles to differ by about one part in 10^12, so this shortened literal
        // is precise enough.
        QCOMPARE(numz::erfc_inverse(0), 8.98846567431135e307);

        for (double y : {1e-12, 1e-8, 1e-5, 0.001, 0.05, 0.3, 0.5, 0.7, 0.99, 1.01, 1.5, 1.95,
                         1.999, 1.99999}) {
            const double x = numz::erfc_inverse(y);
            // The inverse is checked by putting its result back into the forward function, so an
            // error in either of them shows up here.
            QVERIFY2(rel_diff(numz::erf_family(x, 1), y) < 1e-13, qPrintable(num(y)));
        }
        for (double y :
             {-0.999999, -0.9, -0.6, -0.5, -0.2, -1e-9, 1e-9, 0.1, 0.4, 0.5, 0.51, 0.95, 0.99999}) {
            const double x = numz::erf_inverse(y);
            QVERIFY2(rel_diff(numz::erf_of(x), y) < 1e-13, qPrintable(num(y)));
        }
        QVERIFY(rel_diff(numz::erf_inverse(0.5), 0.4769362762044699) < 1e-14);
    }

    void normal_quantiles() {
        QCOMPARE(numz::normal_quantile(0.5), 0.0);
        QVERIFY(std::fabs(numz::normal_quantile(0.975) - 1.959963984540054) < 1e-12);
        // The quantile is symmetric about 0.5, so the lower tail mirrors the upper one with the
        // opposite sign.
        QVERIFY(std::fabs(numz::normal_quantile(0.025) + 1.959963984540054) < 1e-12);
        QVERIFY(std::fabs(numz::normal_quantile(0.8413447460685429) - 1) < 1e-12);
        QVERIFY(std::fabs(numz::normal_quantile(0.999) - 3.090232306167813) < 1e-11);
    }

    void ranges_of_normal_samples() {
        struct Case {
            // The zeros for n above 1 are placeholders that the loop fills in. For 1 and below
            // they are the expected result, as a single sample has no range.
            double n, want;
        } cases[] = {
            {-5, 0}, {0, 0}, {1, 0}, {1.5, 0}, {2, 0}, {10, 0}, {100, 0},
        };
        for (auto& c : cases) {
            if (c.n > 1) {
                const double ln = std::log(c.n);
                // The comparison below is exact, so even rearranging this formula could change the
                // last bit and fail the test.
                c.want = 3 * std::sqrt(ln) - 1.4 - (0.5 * ln - 0.39) / c.n;
            }
            QVERIFY2(numz::range_factor(c.n) == c.want, qPrintable(num(c.n)));
        }
        // close to the tabulated d2 of quality control: 1.128 for 2, 3.078 for 10
        QVERIFY(std::fabs(numz::range_factor(2) - 1.128) < 0.02);
        QVERIFY(std::fabs(numz::range_factor(10) - 3.078) < 0.02);

        QCOMPARE(numz::expected_range(1, 2.5), 0.0);
        QCOMPARE(numz::expected_range(0, 2.5), 0.0);
        QCOMPARE(numz::expected_range(10, 0), 0.0);
        QCOMPARE(numz::expected_range(10, 2), 2 * numz::range_factor(10));
        // The spread is only a multiplier, and its sign passes through to the result.
        QCOMPARE(numz::expected_range(10, -2), -2 * numz::range_factor(10));
    }

    void filter_table() {
        // Setting 0 gives the factor 1 for each of the five orders.
        for (Long order = 1; order <= 5; ++order)
            QCOMPARE(numz::filter_table(0, order), 1.0);
        // An order below 1 gives 0 even when the setting is above 16, so it is tested first. Then
        // a setting above 16 gives 1e9, even for order 9. Only within the settings' range does an
        // order above 5 give 0.
        struct Case {
            Long setting, order;
            double want;
        } cases[] = {
            {17, 3, 1e9},
            {17, 9, 1e9},
            {1000, 1, 1e9},
            {16, 9, 0},
            {16, 6, 0},
            {-1, 4, 0},
            {5, 0, 0},
            {-1, 0, 0},
            {17, 0, 0},
            {17, -2, 0},
            {1, 1, 8.75664018},
            {1, 5, 23.01559338},
            {8, 3, 3154.87771808},
            {12, 3, 50570.757795},
            {16, 1, 412750.53067337},
            {16, 5, 1069794.62735136},
            {10, 4, 14811.8537839},
        };
        for (const auto& c : cases)
            QVERIFY2(numz::filter_table(c.setting, c.order) == c.want,
                     qPrintable(QString("%1,%2").arg(c.setting).arg(c.order)));

        // The factors for order 4, indexed by setting. filter_factor takes no order and has to
        // return this column: entry 10 is the same number as the row for setting 10, order 4
        // above.
        const double order4[] = {1.0,
                                 20.3878236,
                                 50.09900279,
                                 108.28162825,
                                 224.18834788,
                                 455.79968748,
                                 918.9270663,
                                 1845.13549236,
                                 3697.52950942,
                                 7402.30620593,
                                 14811.8537839,
                                 29630.94667636,
                                 59269.13086318,
                                 118545.49900613,
                                 237098.22433702,
                                 474203.71217077,
                                 948414.52431326};
        for (Long s = 0; s <= 16; ++s)
            QCOMPARE(numz::filter_factor(s), order4[s]);
        QCOMPARE(numz::filter_factor(17), 1e9);
        QCOMPARE(numz::filter_factor(-1), 0.0);
        // Every order's factor rises with the setting, and with the order.
        for (Long s = 1; s <= 16; ++s)
            for (Long o = 1; o <= 5; ++o) {
                // The comparison starts at setting 1 because at 0 the orders are all equal and
                // none could be larger than the one before.
                QVERIFY(numz::filter_table(s, o) > numz::filter_table(s - 1, o));
                if (o > 1) QVERIFY(numz::filter_table(s, o) > numz::filter_table(s, o - 1));
            }
    }
};

VRK_TEST_CLASS(TestNumz)
#include "tst_numz.moc"
