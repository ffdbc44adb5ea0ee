#include "mainwin/info_ef12.h"

namespace info_ef12 {

QString technical_info_text() {
    return QString();
}

} // namespace info_ef12
