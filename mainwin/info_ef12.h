#pragma once
// The "Technical Information" report (F12): every parameter of the three
// channels, the two analog outputs and the system settings, read afresh from
// the instrument and laid out as a fixed-pitch text of three columns.
#include <QString>

namespace info_ef12 {

// The report; "" while the report's columns are not built.
QString technical_info_text();

} // namespace info_ef12
