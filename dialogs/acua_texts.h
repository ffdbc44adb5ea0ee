#pragma once
// The texts of the amplifier calibration dialog that depend only on numbers:
// the captions by calibration type, the field check before a calibration
// step, and the reports after one. Widget-free, so that they are tested as
// tables. The failure text serves the DC current dialog too.
#include "common/types.h"

#include <QString>
#include <vector>

namespace acua {

// A/D counts of the ideal span at a calibration value of 1 (full scale).
inline constexpr double kIdealCounts = 4000000;

// What the selected calibration type shows (words::amp type codes 0 to 7).
struct TypeCaptions {
    QString cal_button;         // btn_acua_cal(0)
    QString zero_row;           // row 1 (never shown)
    QString positive_row;       // row 2
    QString negative_row;       // row 3
    bool mv_per_v = false;      // values in mV/V, not scaled by the full scale
    bool positive_only = false; // row 3 hidden
    bool load = false;          // one step per button; buttons 1 and 2 shown
};
// `prefix` is the module's type prefix ("ACU", "DCS", "DCV").
TypeCaptions type_captions(int type, const QString& prefix);

// A value row as the check sees it.
struct ValueRow {
    QString caption;
    QString text;
};
// The messages that keep a calibration from running, each line ending in
// CR LF; "" when the fields are good. A bad full scale is told alone.
QString check_values(const QString& full_scale_caption, const QString& full_scale_text,
                     const std::vector<ValueRow>& visible_rows, bool mv_per_v);

// CR LF, "Elapsed Time:", the seconds with three decimals and " seconds".
QString elapsed_text(double seconds);
// The box after a step that did not answer "OK".
QString failure_text(const QString& step, const QString& reply, const QString& elapsed);

// The instrument's values after a successful step.
struct Results {
    Long gna = 0, gnb = 0, gnc = 0;
    Single ccb = 0, ccc = 0, ccd = 0, cce = 0, ccf = 0;
};
// Which adjustment the report is about: a load type's button, or a whole
// sequence.
enum class Adjustment { Zero, Positive, Negative, Channel };
struct Report {
    QString text;
    Long style = 0; // 48 when the gain moved too far
};
// `details` adds the technician's figures; `module` and `slot` name the
// channel; `elapsed` is elapsed_text's.
Report adjustment_report(Adjustment which, const Results& r, bool details, const QString& module,
                         Integer slot, const QString& elapsed);

} // namespace acua
