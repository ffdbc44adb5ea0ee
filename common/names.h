#pragma once
// Names and texts that several parts of the suite share.
#include <QString>

namespace names {

// Settings applications.
inline const QString kMZorPlus = QStringLiteral("MZorPlus");
inline const QString kVrkShared = QStringLiteral("VRK-Shared");

// The line end of every written file and of multi-line messages.
inline const QString kCrLf = QStringLiteral("\r\n");

// The instrument family as the user reads it in messages.
inline const QString kModelName = QStringLiteral("Model Zor+");

} // namespace names
