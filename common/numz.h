#pragma once
// Stateless numeric helpers: rounding and "nice" steps for displays and graph
// scales, safe division and clamping, tolerance tests, bit fields inside
// 32-bit setting words, the error function family with its inverses and the
// noise statistics built on it, and the instrument's filter table.
#include "common/types.h"

namespace numz {

// ---- Constants of the error function family -----------------------------------

// Written with 15 significant digits, a little below the largest double.
constexpr double XINF = 1.79769313486227e308;
double xbig(); // sqrt(ln XINF): beyond it erfc(x) underflows
constexpr double XHUGE = 6.71e7;
constexpr double XMAX = XINF / 8;
double sqrpi();        // sqrt(1 / pi)
double half_sqrt_pi(); // sqrt(2 pi / 8) = sqrt(pi) / 2

// ---- Rounding and steps ---------------------------------------------------------

double floor_value(double x);
double ceil_value(double x);
// floor(x) as a Long; values beyond the Long range are held at its ends, NaN gives 0.
Long floor_long(double x);
double trunc_value(double x);                // toward zero
double round_half_up(double x);              // floor(x + 0.5): -2.5 gives -2
double round_to_step(double x, double step); // x when step is 0
double round_sig_digits(double x, Long n);   // halves away from zero
double nice_step(double x); // nearest of 1, 2, 5, 10 times a power of ten, on a log scale

// ---- Arithmetic and comparison ------------------------------------------------------

double power_of(double a, double c); // exp(c ln a), a > 0
double log10_of(double x);           // ln x / ln 10, x > 0
double sign_of(double x);            // -1, 0 or 1
double safe_divide(double a, double b, double dflt);
double clamp_value(double x, double lo, double hi);
double min_of(double a, double b); // b on a tie
double max_of(double a, double b); // b on a tie
bool is_zero(double x);
bool same_double(double a, double b);
bool nearly_equal(double a, double b, double tol); // tolerance relative to a
bool is_within(double centre, double value, double tol);

// ---- Bit fields in 32-bit words ---------------------------------------------------------
// Arithmetic wraps at 32 bits; it never overflows.

Long shift_by(Long a, Long k); // a x 2^k, or a / 2^-k truncated toward zero
Long lowest_bit(Long mask);    // value of the lowest set bit, 0 for 0
// The field under the mask moved down to bit 0; a field that includes bit 31
// comes back negative when bit 31 is set. 0 for a zero mask.
Long get_bit_field(Long value, Long mask);
// The field moved up under the mask; bits outside the mask are dropped.
Long put_bit_field(Long field, Long mask);

// ---- Error functions and statistics ------------------------------------------------------

// Mode 0: erf(x); 1: erfc(x); 2: erfcx(x) = exp(x^2) erfc(x); any other mode: 0.
double erf_family(double x, Long mode);
double erf_of(double x);
double erfcx_of(double x);
double erfc_inverse(double y); // 0 < y < 2
double erf_inverse(double y);  // -1 < y < 1
double normal_quantile(double p);
double range_factor(double n);             // d2(n) of n normal samples
double expected_range(double n, double s); // range_factor(n) x s

// ---- Filter table -------------------------------------------------------------------------

// The bandwidth factor of filter setting 0 to 16 for filter order 1 to 5.
double filter_table(Long setting, Long order);
double filter_factor(Long setting); // order 4

} // namespace numz
