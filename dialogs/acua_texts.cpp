/*
 * Builds the captions, input checks and result texts of a calibration dialog from plain values,
 * without touching a window or the instrument. The calibration type decides the captions and which
 * size limit applies to the entered values. After an adjustment, the measured results become a
 * report whose warnings depend on the gain change and the balance of the two spans. Texts carry
 * their own line breaks, so callers can join them directly.
 */
#include "dialogs/acua_texts.h"

#include "common/names.h"
#include "common/tolz_text.h"
#include "words/cf.h"

#include <cmath>
#include <cstdlib>

namespace acua {

namespace amp = words::amp;
using names::kCrLf;

namespace {

// The largest calibration value: mV/V, and times the full scale for the others.
constexpr double kMaxMvPerV = 6;
constexpr double kMaxFullScales = 3;
// A gain more than this fraction away from the gain of the last zero
// adjustment asks for the zero again.
constexpr Long kGainChangeParts = 10; // one tenth
// The bounds of the negative span over the positive one, both per unit value.
constexpr double kSymmetryLow = 0.9;
constexpr double kSymmetryHigh = 1.1;
// The gain and null settings' unity.
constexpr Long kGainFull = 4096;
constexpr Long kNullCentre = 2048;

// A fraction as a percentage with two decimals and the sign.
QString percent(double fraction) {
    return tolz::format_pattern(fraction * 100, QStringLiteral("0.00")) + u'%';
}

// The span measured over the ideal one. A calibration value of 0 has no
// ideal span: a placeholder, never inf or nan.
QString span_line(Single span, Single value) {
    // The span per unit of value is set against kIdealCounts: for a value of 2, a span of 1.96 *
    // kIdealCounts shows as 98.00%.
    const QString figure =
        value == 0 ? QStringLiteral("---") : percent(double(span) / double(value) / kIdealCounts);
    return QStringLiteral("Span=") + figure + QStringLiteral(" of ideal");
}

bool large_gain_change(Long gna, Long gnc) {
    // |GNC / GNA - 1| > 0.1 in whole numbers, so that exactly a tenth is no
    // warning; a gain of 0 always is.
    if (gna == 0) return true;
    // With gna = 2000, a gnc of 2200 gives 200 * 10 = 2000, which is not above 2000, while 2201
    // gives 2010 and warns. Widening before the subtraction keeps the difference from overflowing
    // 32 bits.
    return std::llabs(static_cast<long long>(gnc) - gna) * kGainChangeParts > std::llabs(gna);
}

bool asymmetric(const Results& r) {
    const double across = double(r.ccf) * double(r.ccc);
    if (across == 0) return true; // no negative span, or no positive value
    // This equals (ccd / ccc) / (ccf / cce), the positive span per unit value over the negative
    // one, in a single division. Signs cancel: ccd = 1000, ccc = 2, ccf = -900 and cce = -2 give
    // -2000 / -1800 = 1.11, which is out of bounds. A cce of 0 gives 0 and counts as asymmetric
    // too.
    const double q = double(r.cce) * double(r.ccd) / across;
    return q < kSymmetryLow || q > kSymmetryHigh;
}

} // namespace

TypeCaptions type_captions(int type, const QString& prefix) {
    TypeCaptions c;
    c.mv_per_v = amp::is_mv_per_v(type);
    c.positive_only = amp::is_positive_only(type);
    c.load = amp::is_load(type);
    // Load is tested first, so a load type gets these captions whatever the other flags say. The
    // flags are filled in for every type, and negative_row is set even when positive_only is true.
    if (c.load) {
        c.cal_button = QStringLiteral("Zero Calibration");
        c.zero_row = QStringLiteral("Zero Load Value");
        c.positive_row = QStringLiteral("Positive Load Value");
        c.negative_row = QStringLiteral("Negative Load Value");
        return c;
    }
    c.zero_row = QStringLiteral("Zero CAL Value");
    if (c.mv_per_v) {
        c.cal_button = QStringLiteral("Calibration");
        c.positive_row = QStringLiteral("mV/V at Positive FS");
        c.negative_row = QStringLiteral("mV/V at Negative FS");
        return c;
    }
    // The prefix matters only here, for types that are neither load nor mV/V.
    c.cal_button = prefix == QLatin1String("DCV") ? QStringLiteral("Remote Calibration")
                                                  : QStringLiteral("Shunt Calibration");
    c.positive_row = QStringLiteral("Positive CAL Value");
    c.negative_row = QStringLiteral("Negative CAL Value");
    return c;
}

QString check_values(const QString& full_scale_caption, const QString& full_scale_text,
                     const std::vector<ValueRow>& visible_rows, bool mv_per_v) {
    Single full_scale = 0;
    const QString fs_message = tolz::check_single_text(full_scale_text, full_scale, tolz::kPositive,
                                                       full_scale_caption + u':');
    // A bad full scale is reported alone, since the rows below are divided by it. It has to be
    // valid for mV/V types as well, although their limit does not use it.
    if (!fs_message.isEmpty()) return fs_message;
    QString out;
    bool wrong_type_asked = false;
    for (const ValueRow& row : visible_rows) {
        Single v = 0;
        const QString m = tolz::check_single_text(row.text, v, tolz::kAnySign, row.caption + u':');
        out += m;
        // A row that is no valid number has its message already; its v must not go into the size
        // test.
        if (!m.isEmpty()) continue;
        if (mv_per_v) {
            // The limit itself is accepted: 6 passes and 6.01 does not, with either sign.
            if (std::fabs(v) > kMaxMvPerV) {
                out +=
                    row.caption + QStringLiteral(" too large for this type of calibration") + kCrLf;
                // The question follows the first row that is too large and is not repeated for
                // later ones.
                if (!wrong_type_asked)
                    out += QStringLiteral("   Wrong type of calibration?") + kCrLf;
                wrong_type_asked = true;
            }
        } else if (std::fabs(v) / full_scale > kMaxFullScales) {
            out += row.caption + QStringLiteral(" too large") + kCrLf;
        }
    }
    return out;
}

QString elapsed_text(double seconds) {
    // Starts with a line break because it is appended straight to the end of a report or failure
    // text.
    return kCrLf + QStringLiteral("Elapsed Time:") +
           tolz::format_pattern(seconds, QStringLiteral("0.000")) + QStringLiteral(" seconds");
}

QString failure_text(const QString& step, const QString& reply, const QString& elapsed) {
    return step + QStringLiteral(" failed with message:") + kCrLf + reply + elapsed;
}

Report adjustment_report(Adjustment which, const Results& r, bool details, const QString& module,
                         Integer slot, const QString& elapsed) {
    const QString paragraph = kCrLf + kCrLf;
    QString heading;
    QString figures;
    // Each case prepares its figures whether or not they are wanted; details decides further down.
    // Channel has none, so details makes no difference there.
    switch (which) {
    case Adjustment::Zero:
        heading = QStringLiteral("Zero");
        figures = paragraph + QStringLiteral("Cal-zero-offset=") +
                  tolz::format_pattern(r.ccb, QStringLiteral("0.00")) + QStringLiteral(" A/D") +
                  kCrLf + QStringLiteral("   (about ") + percent(double(r.ccb) / kIdealCounts) +
                  QStringLiteral(" Full Scale)");
        break;
    case Adjustment::Positive:
        heading = QStringLiteral("Positive");
        // The gain is shown as stored, over 4096. The null is shown as its distance from the
        // centre: a gnb of 2000 reads "-48 / 2048".
        figures = paragraph + QStringLiteral("Gain  =") + QString::number(r.gna) +
                  QStringLiteral(" / ") + QString::number(kGainFull) + kCrLf +
                  QStringLiteral("Null-c=") + QString::number(r.gnb - kNullCentre) +
                  QStringLiteral(" / ") + QString::number(kNullCentre) + kCrLf +
                  span_line(r.ccd, r.ccc);
        break;
    case Adjustment::Negative:
        heading = QStringLiteral("Negative");
        figures = paragraph + span_line(r.ccf, r.cce);
        break;
    case Adjustment::Channel:
        heading = QStringLiteral("Channel");
        break;
    }
    Report out;
    out.text = heading + QStringLiteral(" Calibration Adjustment Done on the transducer ") + kCrLf +
               QStringLiteral("   connected to the ") + module + QStringLiteral(" in slot ") +
               QString::number(slot) + u'.';
    if (details) out.text += figures;
    // This applies to all four adjustments and does not depend on details. It is the only place
    // that sets style; otherwise the default of Report stays.
    if (large_gain_change(r.gna, r.gnc)) {
        out.text += paragraph + QStringLiteral("The Zero Calibration should be checked ") + kCrLf +
                    QStringLiteral("   and (possibly) redone due to large gain change.");
        out.style = 48;
    }
    // Only the negative adjustment is judged for symmetry, from the positive results held in the
    // same r. The warning adds text and leaves style alone.
    if (which == Adjustment::Negative && asymmetric(r))
        out.text += paragraph + QStringLiteral("Assymmetric calbration!! Proceed with caution!");
    out.text += elapsed;
    return out;
}

} // namespace acua
